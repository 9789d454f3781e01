#include "shell/Wiring.h"

#include "input/Carry.h"
#include "input/Deselect.h"
#include "input/Icons.h"
#include "net/Network.h"
#include "net/SendMoves.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/Tutorial.h"

void ScrWireLayers(Game& g) {
    UpCalls& up = g.Up;

    up.Notify = [](Game& gg, double X, double Y, const std::string& Text, double Width,
                   double Height, double SpeedX, double SpeedY, int LifeTime) {
        ScrCreateNotify(gg, X, Y, Text, Width, Height, SpeedX, SpeedY, LifeTime);
    };
    up.NoticeShown = ScrNoticeOnScreen;
    up.PopUp = ScrCreatePopUp;
    up.MsgQueue = ScrQueueMsg;
    up.GetInput = ScrCreateInput;
    up.PopupOpen = [](const Game& gg) { return gg.First<ObjPopupParent>() != nullptr; };
    up.NoticeOpen = [](const Game& gg) { return gg.First<ObjNotify>() != nullptr; };
    up.TextInputOpen = [](const Game& gg) { return gg.First<ObjInput>() != nullptr; };
    up.HintArrow = [](Game& gg, double x, double y) { gg.Create<ObjArrow>(x, y); };

    up.Overlay = ScrTutorialOverlay;
    up.ScreenPress = ScrScreenPress;
    up.TypingEvent = ScrTypingEvent;
    up.MenuReady = ScrMenuReady;
    up.MenuClose = ScrMenuClose;
    up.JoinMenuOpen = ScrMenuJoinCreate;
    up.HandButtonAgain = ScrHandButtonAgain;
    up.NetTutorialShown = ScrNetTutorialShown;

    up.IconsFollowSelection = ScrIconsCardCreate;
    up.DeselectAll = ScrDeselectAllCards;
    up.CarryLand = ScrCarryLand;
    up.SelectCardMove = ScrSelectCardMove;

    up.SendMove = ScrSendMove;
    up.SendEverything = ScrSendEverything;
    up.NetFrameEnd = ScrNetFrameEnd;
    up.JoinAgain = ScrJoinAgain;
}
