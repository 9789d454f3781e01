#pragma once
// The device's menu and back keys, and the menus they open.

#include "game/Game.h"

// The menu key. The main menu is still to be built; the key does nothing yet.
void ScrPressMenu(Game& g);
// The back key: from the table to the title screen, from the title screen out of the app.
// (Closing an open menu or pop-up first, and ending a game first, come with those parts.)
void ScrPressBack(Game& g);
// Opens the feedback menu once the table room has started. Still to be built: it only
// clears the request.
void ScrMenuFeedback(Game& g);
