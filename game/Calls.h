#pragma once
// What a lower layer asks of a higher one. The layers stand on each other (game, table,
// storage, net, input, ui, shell) and none may include or call a layer above it; where one
// must reach up (the network shows a question, the table model sends a move, the pointer
// asks what the screen layer holds), it calls one of these, which the shell fills in with
// the higher layers' own functions when the device boots. One left unset does nothing and
// answers "no".

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/Instance.h"
#include "runtime/Value.h"

struct Game;
struct Move;
enum class MoveRoute;
enum class PopupKind;
struct ObjCardDeckParent;

struct UpCalls {
    // ---- talking to the user (ui/), through the calls of game/Talk.h ----
    std::function<void(Game&, double X, double Y, const std::string& Text, double Width,
                       double Height, double SpeedX, double SpeedY, int LifeTime)>
        Notify =
            [](Game&, double, double, const std::string&, double, double, double, double, int) {};
    std::function<bool(Game&, const std::string& FirstLine)> NoticeShown =
        [](Game&, const std::string&) { return false; };
    std::function<void(Game&, PopupKind, const rt::Value& MyObj, const rt::Value& ScrYes,
                       const rt::Value& ScrNo, const rt::Value& MyArg, const std::string& Text)>
        PopUp = [](Game&, PopupKind, const rt::Value&, const rt::Value&, const rt::Value&,
                   const rt::Value&, const std::string&) {};
    std::function<void(Game&, const rt::Value& MyObj, const rt::Value& ScrYes,
                       const rt::Value& ScrNo, const rt::Value& MyArg, const std::string& Text)>
        MsgQueue = [](Game&, const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&,
                      const std::string&) {};
    std::function<void(Game&, rt::Instance& caller, const std::string& DefText, int MyObjAlarm,
                       int MaxLen, int Numeric, const std::string& Instructions,
                       const std::string& Prefill)>
        GetInput = [](Game&, rt::Instance&, const std::string&, int, int, int, const std::string&,
                      const std::string&) {};
    // Whether a pop-up, a notice or the text input is on the screen (or waiting its turn).
    std::function<bool(const Game&)> PopupOpen = [](const Game&) { return false; };
    std::function<bool(const Game&)> NoticeOpen = [](const Game&) { return false; };
    std::function<bool(const Game&)> TextInputOpen = [](const Game&) { return false; };
    // A hint arrow at (x, y) in window pixels.
    std::function<void(Game&, double x, double y)> HintArrow = [](Game&, double, double) {};

    // ---- the screen layer (ui/), for the pointer and the network ----
    // The tutorial overlay that takes every press, or rt::None.
    std::function<rt::InstId(const Game&)> Overlay = [](const Game&) { return rt::None; };
    // A press at (RawX, RawY) in window pixels, after the table, the hands and the icons had
    // their turn: the screen's buttons, an open menu and the pop-ups take it by setting
    // MouseSelect. True when nothing else may: the back button, which is pressed whatever
    // is open.
    std::function<bool(Game&, double RawX, double RawY)> ScreenPress = [](Game&, double, double) {
        return false;
    };
    // A pointer event while the text input is open (it takes every event). False when no
    // text input is open.
    std::function<bool(Game&, int Code, double TableX, double TableY, double RawX, double RawY)>
        TypingEvent = [](Game&, int, double, double, double, double) { return false; };
    // The end of every release: an open menu can be pressed again.
    std::function<void(Game&)> MenuReady = [](Game&) {};
    std::function<void(Game&)> MenuClose = [](Game&) {};
    // Opens the join menu (its discovery casts start).
    std::function<void(Game&)> JoinMenuOpen = [](Game&) {};
    // The hand button's action again, after the player named himself; false when the menu
    // is gone.
    std::function<bool(Game&)> HandButtonAgain = [](Game&) { return false; };
    // Whether the network panel is shown (the join waits for it).
    std::function<bool(const Game&)> NetTutorialShown = [](const Game&) { return false; };

    // ---- the card actions (input/), for the network ----
    // The icons follow the selection.
    std::function<void(Game&)> IconsFollowSelection = [](Game&) {};
    std::function<void(Game&)> DeselectAll = [](Game&) {};
    // A carried card or deck is laid back on the table where it is shown.
    std::function<void(Game&, ObjCardDeckParent&)> CarryLand = [](Game&, ObjCardDeckParent&) {};
    // A card or deck on the table is picked up as the pointer would (Offset: the carried
    // set's offset).
    std::function<void(Game&, ObjCardDeckParent&, double Offset)> SelectCardMove =
        [](Game&, ObjCardDeckParent&, double) {};

    // ---- the network (net/), for the table model and the autosave ----
    // A move applied on this device leaves it for the host or the clients.
    std::function<void(Game&, const Move&, MoveRoute)> SendMove = [](Game&, const Move&,
                                                                     MoveRoute) {};
    // Host: the whole table to one client (its id), or to every client (-1).
    std::function<void(Game&, int64_t ClientId)> SendEverything = [](Game&, int64_t) {};
    // The end of a frame in which datagrams were handled.
    std::function<void(Game&)> NetFrameEnd = [](Game&) {};
    // Client: joins the host again, which sends the whole table anew.
    std::function<void(Game&)> JoinAgain = [](Game&) {};
};
