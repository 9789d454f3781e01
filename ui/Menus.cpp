#include "ui/Menus.h"

#include "ui/Tutorial.h"

void ScrPressMenu(Game& g) {
    (void)g;
}

void ScrPressBack(Game& g) {
    if (ScrTutorialBack(g)) return;
    if (g.Room() == RoomTable)
        g.GotoRoom(RoomTitle);
    else if (g.Room() == RoomTitle)
        g.End();
}

void ScrMenuFeedback(Game& g) {
    g.ViewFeedback = 0;
}
