#pragma once
// The screen layer's part of the pointer: which of its things a press lands on, and what the
// pointer does while the text input is open. The pointer (input/) reaches these through
// game/Calls.h; the releases of the screen's own kinds are here too.

#include "game/Game.h"

// A press at (RawX, RawY) in window pixels, after the table, the hands and the icons had
// their turn: a screen button takes it, an open menu takes every press (a button of it, else
// its backdrop), and while a pop-up or the waiting card is shown only a pop-up can be
// pressed. True when the back button took it, which is pressed whatever is open.
bool ScrScreenPress(Game& g, double RawX, double RawY);

// While the text input is open only the back button can be touched: its press and release
// cancel the input, and every other pointer event is ignored. False when no text input is
// open (the event is the pointer's to handle).
bool ScrTypingEvent(Game& g, int Code, double TableX, double TableY, double RawX, double RawY);
