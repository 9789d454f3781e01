#include "ui/Menus.h"

#include "input/Release.h"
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
    if (ScrPopupBack(g)) {
        // One pop-up answered per press, settled as an answer by touch is.
        ScrMouseReleaseEnd(g, 1);
        return;
    }
    if (g.Room() == RoomTable) {
        ScrMsgQueueClear(g);  // waiting messages do not outlive the table
        g.GotoRoom(RoomTitle);
    } else if (g.Room() == RoomTitle)
        g.End();
}

void ScrMenuFeedback(Game& g) {
    g.ViewFeedback = 0;
}
