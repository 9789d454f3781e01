#include "table/Hands.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/Dump.h"
#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "game/View.h"
#include "table/HandCards.h"
#include "table/Move.h"
#include "table/NameLabel.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

double Rad(double deg) {
    return deg * Pi / 180.0;
}

// The number of seats: the hands, or the highest seat number if that is larger.
int SeatCount(const Game& g) {
    int n = g.Count<ObjHand>();
    for (const ObjHand* h : g.All<ObjHand>()) n = std::max(n, h->HandNumber);
    return n;
}

// The row of this device's player in the player table, or -1.
int MyRow(const Game& g) {
    return ScrGridSearch(g.PGrid, PCol::Id, g.Setting("TempId"));
}

// The number spelled by the digits of a text, other characters ignored (none = 0).
int DigitsValue(const std::string& text) {
    int v = 0, n = 0;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) && n < 9) {
            v = v * 10 + (c - '0');
            ++n;
        }
    return v;
}

}  // namespace

HandPlace ScrHandPlaceFor(int r, int N, double W, double H, double S, int& HandsPos) {
    if (N == 2) {
        if (r == 1) return {W / 2, H, 0, true};
        return {W / 2, 0, 180, true};
    }
    if (N < 5) {
        switch (r) {
            case 1:
                return {W / 2, H, 0, true};
            case 2:
                return {0, H / 2, 270, true};
            case 3:
                return {W / 2, 0, 180, true};
            default:
                return {W, H / 2, 90, true};
        }
    }
    // Five or more: the top edge holds E + 1 hands and the window of seats scrolls.
    const double fit = S > 0 ? W / (1.2 * S) : 1;
    const int E =
        static_cast<int>(std::floor(std::clamp(fit, 1.0, static_cast<double>(N - 3)))) - 1;
    const double left = (W - E * S) / 2;
    int P = HandsPos;
    if (P > N - 1 - E)
        P = 3;
    else if (P < 3)
        P = N - 1 - E;
    HandsPos = P;
    if (r == 1) return {W / 2, H, 0, true};
    if (r == P - 1) return {0, H / 2, 270, true};
    if (r >= P && r <= P + E) return {left + S * (r - P), 0, 180, true};
    if (r == P + E + 1) return {W, H / 2, 90, true};
    if (r < P) return {-W / 2, H / 2, 180, false};
    return {1.5 * W, H / 2, 180, false};
}

ObjHand* ScrFindHand(const Game& g, int HandNumber) {
    for (ObjHand* h : g.All<ObjHand>())
        if (h->HandNumber == HandNumber) return h;
    return nullptr;
}

bool ScrHandShowsFaces(const Game& g, const ObjHand& hand) {
    if (g.Setting("HandView") == 1) return true;
    return (hand.HandNumber == g.MyHand) != (hand.Facing == 1);
}

ObjHand& ScrAddHand(Game& g, int64_t PlayerId, const std::string& Name) {
    const int number = g.Count<ObjHand>() + 1;
    const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(PlayerId));
    if (row >= 0) {
        g.PGrid.Set(PCol::Hand, row, number);
        g.PGrid.Set(PCol::Name, row, Name);
    }
    if (static_cast<double>(PlayerId) == g.Setting("TempId")) g.MyHand = number;
    ObjHand& h = g.Create<ObjHand>(g.WinW / 2.0, -1000);
    h.HandNumber = number;
    h.HandName = Name;
    h.ControlId = PlayerId;
    ScrHandsArrange(g);
    return h;
}

void ScrHandsArrange(Game& g) {
    const double W = g.WinW, H = g.WinH;
    const int N = SeatCount(g);
    if (g.MyHand == 0) {
        const int row = MyRow(g);
        if (row > 0) g.MyHand = static_cast<int>(g.PGrid.Get(PCol::Hand, row).Number());
    }
    const int shift = std::max(0, g.MyHand - 1);
    for (ObjHand* h : g.All<ObjHand>()) {
        h->alarm[HandTimerPlaced] = 1;
        const double oldX = std::round(h->x), oldY = std::round(h->y), oldA = h->angle;
        // Seats counted from the player's own: 1 at the bottom, then around the table.
        int r = h->HandNumber;
        if (r < g.MyHand) r += N;
        r -= shift;
        const HandPlace p = ScrHandPlaceFor(r, N, W, H, g.HandSpacing, g.HandsPos);
        h->x = p.x;
        h->y = p.y;
        h->angle = p.angle;
        h->visible = p.visible;
        h->State = CardState::Idle;
        h->blend = rt::Black;
        if (std::round(h->x) != oldX || std::round(h->y) != oldY) {
            ScrDestroyMyTweens(g, *h);
            ScrSetTween(g, *h, NoSprBg, rt::EaseKind::QuartIn, Game::Frames(0.4),
                        {{TweenProp::X, oldX, h->x},
                         {TweenProp::Y, oldY, h->y},
                         {TweenProp::Angle, oldA, h->angle}});
        }
    }
    for (ObjName* label : g.All<ObjName>()) {
        label->Alpha = 0;
        label->AlphaAdd = 0.1;
    }
}

void ScrSelectHandCards(Game& g, rt::InstId HandId, int State) {
    ObjHand* hand = g.Find<ObjHand>(HandId);
    if (!hand) return;
    const rt::Colour cardTint =
        State == CardState::Idle || State == CardState::PressedWhole ? rt::White : g.SelectCol;
    const rt::Colour handTint = State == CardState::Idle ? rt::Black : g.SelectCol;
    hand->State = State;
    hand->blend = handTint;
    for (ObjHandCard* c : g.All<ObjHandCard>()) {
        if (c->MyHand != hand->id) continue;
        c->State = State;
        c->blend = cardTint;
    }
    ScrGuiDrawEnable(g, 1);
}

void ScrAskHandPin(Game& g, ObjHand& hand, const std::string& hint) {
    ScrGetInput(g, hand, hint, HandTimerPinCreated, 4, 1,
                hand.HandName + ",#please create a PIN for your hand", "");
}

namespace {

// Wrong PINs in a row after which a seat's PIN is not tried for a while.
constexpr int MostWrongPins = 5;
constexpr double PinRestSeconds = 30;

// While a seat's PIN rests after too many wrong tries, a notice says for how long; true then.
bool PinResting(Game& g, const ObjHand& hand) {
    const auto it = g.PinTries.find(hand.HandName);
    const double left = it == g.PinTries.end() ? 0 : it->second.until - g.P.Now();
    if (left <= 0) return false;
    ScrNotify(g, g.WinW / 2.0, 0.4 * g.WinH,
              "Too many wrong PINs.#Try again in " +
                  std::to_string(static_cast<int>(std::ceil(left))) + " seconds.",
              g.GuiScale * 500, g.GuiScale * 150, 0, 1, Game::Frames(4));
    return true;
}

}  // namespace

void ScrAskHandPinEntry(Game& g, ObjHand& hand) {
    if (PinResting(g, hand)) return;
    g.MyHand = 0;
    ScrGuiDrawEnable(g, 1);
    ScrGetInput(g, hand, "", HandTimerPinEntered, 4, 1, hand.HandName + ",#please enter your PIN",
                "");
}

// ---- ObjHand ----

double ObjHand::StepLen(const Game& g) const {
    const double w = sprite >= 0 ? g.SpriteW(sprite) : 0;
    return 0.05 * w * std::abs(xscale);
}

void ObjHand::Create(Game& g) {
    sprite = ScrHandSprites(g).SprHand;
    xscale = yscale = g.GuiScale * 2;
    blend = rt::Black;
    depth = HandDepthNormal;
    MyNameObj = ScrCreateName(g, id, x, y).id;
    alarm[HandTimerPlaced] = 1;
}

void ObjHand::Alarm(Game& g, int n) {
    switch (n) {
        case HandTimerPlaced: {
            const double d = StepLen(g), a = Rad(angle), b = Rad(angle + 90);
            LenDir = {2 * d * std::cos(a), -2 * d * std::sin(a), d * std::cos(b), -d * std::sin(b)};
            g.TableRedraw = true;
            ScrGuiDrawEnable(g, 1);
            ScrHandLayout(g, *this);
            break;
        }
        case HandTimerLayout:
            ScrHandLayout(g, *this);
            g.TableRedraw = true;
            break;
        case HandTimerPinCreated: {
            // The answer to "please create a PIN": four digits, or nothing for 0000.
            int pin = 0;
            if (!ScrPinFromAnswer(g.ReturnText, pin)) {
                ScrAskHandPin(g, *this, "Must be 4 digits");
                break;
            }
            // A client asks the host for the seat; the host has it and asks on.
            ScrApplyMove(g, ScrPinMove(g, *this, pin));
            ScrTellNoPin(g, g.ReturnText, HandName);
            if (g.NetType == NetRole::Client) break;
            // The controller's other seats without a PIN are asked next, one at a time: each
            // answer asks for the next one, so two questions never stand on the screen at once.
            for (ObjHand* other : g.All<ObjHand>())
                if (other != this && other->ControlId == ControlId && other->Pin == -1) {
                    ScrAskHandPin(g, *other, "Must be 4 digits");
                    break;
                }
            break;
        }
        case HandTimerPinEntered: {
            // The answer to "please enter your PIN": the seat is claimed with the right PIN.
            // After too many wrong ones in a row the seat's PIN rests a while, so that it
            // cannot be found by trying every number.
            if (PinResting(g, *this)) break;
            Game::PinTry& tries = g.PinTries[HandName];
            if (DigitsValue(g.ReturnText) != Pin) {
                if (++tries.wrong >= MostWrongPins) {
                    tries = {0, g.P.Now() + PinRestSeconds};
                    PinResting(g, *this);
                    break;
                }
                ScrNotify(g, g.WinW / 2.0, 0.4 * g.WinH, "Incorrect PIN", g.GuiScale * 400,
                          g.GuiScale * 150, 0, 1, Game::Frames(4));
                break;
            }
            g.PinTries.erase(HandName);
            const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(ControlId));
            if (row < 0) {
                g.Destroy(*this);
                break;
            }
            g.PGrid.Set(PCol::Hand, row, HandNumber);
            g.PGrid.Set(PCol::Name, row, HandName);
            g.MyHand = HandNumber;
            ScrHandsArrange(g);
            if (g.NetType == NetRole::Client) {
                g.SetSetting("MyName", HandName);
                g.Up.JoinAgain(g);
            } else {
                ScrApplyMove(g, MoveSeats{-1, "", g.TableW, g.TableH});
            }
            State = CardState::Idle;
            blend = rt::Black;
            for (ObjHandCard* c : g.All<ObjHandCard>()) {
                c->State = CardState::Idle;
                c->blend = rt::White;
            }
            ScrGuiDrawEnable(g, 1);
            break;
        }
        default:
            break;
    }
}

void ObjHand::DrawScreen(Game& g) {
    // While things are carried (GuiDraw -1) the hands are in the table image instead, so
    // that the screen-layer image can follow the finger without them.
    if (g.GuiDraw <= 0 || alpha <= 0) return;
    const auto& L = LenDir;
    if (CardList.Size() < 2) {
        // A place-holder: the hand's own image twice, fanned.
        g.DrawSprite(sprite, 0, x - L[0] - 2 * std::abs(L[2]), y - L[1], xscale, yscale, angle + 10,
                     blend, alpha);
        g.DrawSprite(sprite, 0, x + L[0] - 2 * std::abs(L[2]), y + L[1], xscale, yscale, angle - 10,
                     blend, alpha);
    }
    const bool faces = ScrHandShowsFaces(g, *this);
    for (int i = CardList.Size() - 1; i >= 0; --i) {
        const ObjHandCard* c = g.Find<ObjHandCard>(CardList.Get(i, rt::None));
        if (!c || !c->visible) continue;
        ScrDrawCard(g, c->ImgNum, faces, c->x, c->y, c->xscale, c->yscale, c->angle, c->blend,
                    c->alpha);
    }
}

void ObjHand::Destroy(Game& g) {
    // The seats above this one move down; nobody sits here any more.
    for (int row = 0; row < g.PGrid.Height(); ++row) {
        const int hand = static_cast<int>(g.PGrid.Get(PCol::Hand, row).Number());
        if (hand == HandNumber)
            g.PGrid.Set(PCol::Hand, row, 0);
        else if (hand > HandNumber)
            g.PGrid.Set(PCol::Hand, row, hand - 1);
    }
    if (g.MyHand == HandNumber)
        g.MyHand = 0;
    else if (g.MyHand > HandNumber)
        --g.MyHand;
    for (ObjHand* other : g.All<ObjHand>())
        if (other->HandNumber > HandNumber) --other->HandNumber;

    // The cards land on the table where they were shown; a hand scrolled off the screen
    // comes to the screen centre first, so that they land in view.
    double dx = 0, dy = 0;
    if (!visible) {
        dx = g.WinW / 2.0 - x;
        dy = g.WinH / 2.0 - y;
        x += dx;
        y += dy;
    }
    const std::vector<rt::InstId> cards = CardList.Items();
    for (rt::InstId id : cards) {
        ObjHandCard* c = g.Find<ObjHandCard>(id);
        if (!c) continue;
        c->x += dx;
        c->y += dy;
        c->visible = true;
        ScrHandCardToTable(g, *c, *this, CardState::Idle);
    }
    g.Destroy(MyNameObj);
    ScrGuiDrawEnable(g, 1);
    g.TableRedraw = true;
}

void ObjHand::Reorient(Game&, int, int) {
    depth = HandDepthNormal;
}

void ObjHand::Describe(std::string& out) const {
    ScrDumpFields(out, ObjHandFields, *this);
}

std::vector<double> ScrHandCardNumbers(const Game& g, const ObjHand& h) {
    std::vector<double> cards;
    for (rt::InstId id : h.CardList)
        if (const ObjHandCard* c = g.Find<ObjHandCard>(id)) cards.push_back(c->ImgNum);
    return cards;
}

// ---- drawing while things are carried ----

void ScrDrawHandsIntoTable(Game& g) {
    for (ObjHand* h : g.All<ObjHand>())
        if (h->visible) h->DrawScreen(g);
    for (ObjTween* t : g.All<ObjTween>())
        if (t->visible) t->DrawScreen(g);
}

void ScrCarriedToPickUpPose(Game& g) {
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State != CardState::Carried) continue;
        c->x = c->InitX;
        c->y = c->InitY;
        c->angle -= g.ZoomAngle;
    }
}
