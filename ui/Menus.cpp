#include "ui/Menus.h"

#include "ui/Input.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

void ScrPressMenu(Game& g) {
    (void)g;
}

void ScrPressBack(Game& g) {
    g.P.PlaySound("SndButton");
    if (ScrTutorialBack(g)) return;  // one overlay, the setting unchanged
    if (ScrInputBack(g)) return;     // the caller receives ""
    if (ScrPopupBack(g)) return;     // one pop-up answered per press
    if (g.Room() == RoomTable) {
        ScrMsgQueueClear(g);  // waiting messages do not outlive the table
        g.GotoRoom(RoomTitle);
    } else if (g.Room() == RoomTitle)
        g.End();
}

void ScrMenuFeedback(Game& g) {
    g.ViewFeedback = 0;
}
