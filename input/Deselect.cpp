#include "input/Deselect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "game/View.h"
#include "input/Carry.h"
#include "input/Select.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180;

// Placement of dropped things, in table units and degrees.
constexpr double NudgeStep = 2;
constexpr double DeckClearScale = 1.15;  // a dropped deck keeps clear of every card and deck
constexpr double CardClearScale = 1.1;   // a dropped card keeps clear of the nearest deck
constexpr double CardNearDeck = 10;      // ... when their bounding boxes are this close
constexpr double EdgeTurn = 135;
constexpr int StraightOnClamp = 6;  // the clamp at the edge after which a nudge goes straight on
// A nudge that has gone straight on this far has left every other thing behind.
constexpr int MaxNudgeSteps = 100000;
constexpr double MoveSeconds = 0.4;
constexpr double FadeSeconds = 0.5;

// Whether `self`, its card outline enlarged by `scale`, overlaps any of `others` (each with
// its card outline).
bool OverlapsAny(Game& g, const ObjCardDeckParent& self, double scale,
                 const std::vector<rt::Instance*>& others) {
    return ScrCheckPlaceAmong(g, self, scale, others, 1) == 1;
}

// Direction from (x1, y1) to (x2, y2) in degrees, counter-clockwise, y down.
double PointDirection(double x1, double y1, double x2, double y2) {
    return std::atan2(-(y2 - y1), x2 - x1) / DegToRad;
}

// The signed difference from angle `from` to angle `to`, in (-180, 180].
double AngleDifference(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

template <class T>
T* Nearest(Game& g, const ObjCardDeckParent& self) {
    T* best = nullptr;
    double bestD = 0;
    for (T* t : g.All<T>()) {
        if (t == &self) continue;
        const double d = std::hypot(t->x - self.x, t->y - self.y);
        if (!best || d < bestD) {
            best = t;
            bestD = d;
        }
    }
    return best;
}

// Slides `self` clear of `others` in steps of 2 units along the one of its own four axes
// nearest the direction away from `from`. Each clamp at the table edge turns the way by
// +-135 degrees (one side, chosen once); from the sixth clamp on it goes straight on.
void NudgeClear(Game& g, ObjCardDeckParent& self, const rt::Instance& from, double scale,
                const std::vector<rt::Instance*>& others) {
    const double away = PointDirection(from.x, from.y, self.x, self.y);
    double dir = self.angle + 90 * std::round(AngleDifference(self.angle, away) / 90);
    const double turn = g.Rng.Int(0, 1) == 0 ? EdgeTurn : -EdgeTurn;
    int clamps = 0;
    for (int step = 0; step < MaxNudgeSteps && OverlapsAny(g, self, scale, others); ++step) {
        self.x += NudgeStep * std::cos(dir * DegToRad);
        self.y -= NudgeStep * std::sin(dir * DegToRad);
        if (clamps >= StraightOnClamp) continue;
        if (ScrMoveWithinTable(g, self)) {
            ++clamps;
            if (clamps < StraightOnClamp) dir += turn;
        }
    }
}

std::array<double, 2> ScreenPos(const Game& g, const rt::Instance& i) {
    return ScrGetWinPos(g, i.x, i.y);
}

std::vector<rt::Instance*> CardsAndDecks(Game& g) {
    return ScrInstancesOf<ObjCardDeckParent>(g);
}

void Untint(rt::Instance& i) {
    i.blend = rt::White;
}

// The table lock holds this device back: a client under "TableLock" whose row in the
// player table lacks the dealer right.
bool LockedOut(Game& g) {
    if (g.NetType != NetRole::Client || g.Setting("TableLock") != 1) return false;
    const int row = ScrPermissionRow(g);
    return row >= 0 && g.PGrid.Get(PCol::Deal, row).Number() == 0;
}

}  // namespace

double ScrAngleGrid(double a) {
    const double s = (a > 0) - (a < 0);
    a += 2.5 * s;
    return a - std::fmod(std::abs(a), 5.0) * s;
}

int ScrMoveWithinTable(Game& g, ObjCardDeckParent& self) {
    // While two fingers turn or zoom, things may be shown past the edge; they are clamped
    // when the gesture ends.
    if (g.MouseButton > 0 && g.MouseButton2 > 0) return 0;
    const double x = std::clamp(self.x, 0.0, g.TableW);
    const double y = std::clamp(self.y, 0.0, g.TableH);
    if (x == self.x && y == self.y) return 0;
    self.x = x;
    self.y = y;
    g.TableRedraw = true;
    return 1;
}

void ScrDeselectTween(Game& g, ObjCardDeckParent& self, std::array<double, 2> Coords) {
    const auto now = ScreenPos(g, self);
    const double ox = std::round(Coords[0]), oy = std::round(Coords[1]);
    const double px = std::round(now[0]), py = std::round(now[1]);
    if (ox == px && oy == py) return;
    // The proxy flies in window pixels: it copies the screen look, which the thing then
    // gives back for its table look.
    ScreenPose pose(g, self, {ox, oy});
    ScrSetTween(g, self, ScrCardSprites(g).SprCardBackBg, rt::EaseKind::QuartIn,
                rt::Runtime::Frames(MoveSeconds), {{TweenProp::X, ox, px}, {TweenProp::Y, oy, py}});
}

namespace {

// A carried deck's move with the place it was picked up from as the place it replaced.
MoveDeck PickedUp(MoveDeck m, const ObjDeck& d) {
    m.WasX = d.PickX;
    m.WasY = d.PickY;
    m.WasAngle = d.PickAngle;
    return m;
}

// Pressed decks become selected as a whole, the marked one is the drop target (returned),
// carried ones land; every deck's angle goes onto the grid.
rt::InstId SettleDecks(Game& g) {
    rt::InstId target = rt::None;
    for (ObjDeck* d : g.All<ObjDeck>()) {
        switch (d->State) {
            case CardState::Pressed:
            case CardState::PressedWhole:
                d->State = CardState::SelectedWhole;
                break;
            case CardState::DropTarget:
                d->State = CardState::Idle;
                Untint(*d);
                target = d->id;
                break;
            case CardState::Carried:
                ScrCarryLand(g, *d);
                break;
            default:
                break;
        }
        d->angle = ScrAngleGrid(d->angle);
    }
    return target;
}

// The table lock for a client without the dealer right, for a card he carries: unless it
// goes onto an unlocked deck, a card from a hand goes back into that hand (true: it is
// done), and any other goes back to its deck, or only into his own hand.
bool HeldByLock(Game& g, ObjCard& c, ObjHand*& hand, rt::InstId& target) {
    const ObjDeck* onto = g.Find<ObjDeck>(target);
    if (onto && onto->Locked == 0) return false;
    if (ObjHand* from = g.Find<ObjHand>(c.MyHand)) {
        // Back where it came from: it fades out while the host is asked.
        hand = from;
        ScrSetTween(g, c, NoSprBg, rt::EaseKind::QuartIn, rt::Runtime::Frames(FadeSeconds),
                    {{TweenProp::Alpha, 1, 0}});
        ScrCarryLand(g, c);
        c.State = CardState::Idle;
        ScrCard2Hand(g, c, *from);
        return true;
    }
    // He may give cards only to his own hand.
    if (hand && hand->HandNumber != g.MyHand) hand = nullptr;
    target = g.Find<ObjDeck>(c.MyDeck) ? c.MyDeck : rt::None;
    return false;
}

// A pressed card becomes selected, a marked one the drop target, a carried one lands (into
// the target hand, if any); its angle goes onto the grid.
void SettleCard(Game& g, ObjCard& c, ObjHand* hand, rt::InstId& target) {
    switch (c.State) {
        case CardState::Pressed:
            c.State = CardState::Selected;
            break;
        case CardState::DropTarget:
            c.State = CardState::Idle;
            Untint(c);
            target = c.id;
            break;
        case CardState::Carried:
            ScrCarryLand(g, c);
            if (hand) {
                // Landed, it lies in table units: the hand card starts where it is shown.
                c.State = CardState::Idle;
                ScrCard2Hand(g, c, *hand);
            }
            break;
        default:
            break;
    }
    if (c.Alive()) c.angle = ScrAngleGrid(c.angle);
}

// The target hand takes its cards and loses its mark (and no deck is the target then);
// every other mark on hands and hand cards goes.
void SettleHands(Game& g, ObjHand* hand, rt::InstId& target) {
    if (hand) {
        hand->State = CardState::Idle;
        hand->blend = rt::Black;
        target = rt::None;
        ScrHandLayout(g, *hand);
        ScrGuiDrawEnable(g, 1);
        ScrApplyMove(g, MoveHandCards{hand->id});
    }
    // A hand the table lock refused as the target loses its mark too.
    for (ObjHand* h : g.All<ObjHand>())
        if (h->State == CardState::DropTarget) ScrSelectHandCards(g, h->id, CardState::Idle);
    for (ObjHandCard* hc : g.All<ObjHandCard>()) {
        if (hc->State != CardState::DropTarget) continue;
        hc->State = CardState::PressedWhole;
        Untint(*hc);
    }
}

}  // namespace

void ScrDeselectAllCards(Game& g) {
    ObjHand* hand = nullptr;
    for (ObjHand* h : g.All<ObjHand>())
        if (h->State == CardState::DropTarget) hand = h;
    rt::InstId target = SettleDecks(g);
    const bool locked = LockedOut(g);
    for (ObjCard* c : g.All<ObjCard>()) {
        if (!c->Alive()) continue;
        if (locked && c->State == CardState::Carried && HeldByLock(g, *c, hand, target)) continue;
        SettleCard(g, *c, hand, target);
    }
    SettleHands(g, hand, target);
    ScrDeselectCardsAvoid(g, target);
}

namespace {

// A deck dropped in this release lands: merged with the card or deck it was dropped on (on
// a host or alone; a client leaves the merge to the host, whose target becomes Target),
// or nudged clear of what it would cover. False when it was merged into a deck and is gone.
bool PutDeckDown(Game& g, ObjDeck& d, rt::InstId& Target, std::array<double, 2> from) {
    const bool client = g.NetType == NetRole::Client;
    d.State = CardState::Idle;
    Untint(d);
    rt::InstId pending = rt::None;
    std::vector<double> cards = d.CardList.Items();
    if (ObjCard* onCard = g.Find<ObjCard>(Target)) {
        d.x = onCard->x;
        d.y = onCard->y;
        d.angle = onCard->angle;
        if (client) {
            pending = onCard->id;
        } else {
            // The card becomes the bottom of the pile; cards dropped along go on top.
            cards.insert(cards.begin(), onCard->ImgNum);
            Target = d.id;
            ScrApplyMove(g, ScrCardMove(*onCard, CardGone));
        }
    } else if (ObjDeck* onDeck = g.Find<ObjDeck>(Target); onDeck && onDeck != &d) {
        if (client) {
            pending = onDeck->id;
        } else {
            std::vector<double> merged = onDeck->CardList.Items();
            merged.insert(merged.end(), cards.begin(), cards.end());
            ScrApplyMove(g, ScrDeckMoveTo(*onDeck, onDeck->x, onDeck->y, onDeck->angle, merged));
            d.x = onDeck->x;
            d.y = onDeck->y;
            d.angle = onDeck->angle;
            ScrDeselectTween(g, d, from);
            ScrApplyMove(g, PickedUp(ScrDeckMove(d, 1), d));
            return false;
        }
    }
    if (pending != rt::None) {
        Target = pending;
    } else if (const rt::Instance* near = Nearest<ObjCardDeckParent>(g, d)) {
        NudgeClear(g, d, *near, DeckClearScale, CardsAndDecks(g));
    }
    // On a client the host merges it into the pending target.
    MoveDeck m = PickedUp(ScrDeckMoveTo(d, d.x, d.y, d.angle, cards), d);
    m.DroppedOn = pending;
    ScrApplyMove(g, m);
    g.TableRedraw = true;
    return true;
}

// A card dropped in this release lands: into the deck it was dropped on, or (on a client
// whose deck was dropped on a card) waiting for the host, or on the table, nudged clear of
// the nearest deck. True when it lies on the table, to be brought to the top.
bool PutCardDown(Game& g, ObjCard& c, ObjDeck* intoDeck, bool waitForHost,
                 std::array<double, 2> from) {
    if (intoDeck) {
        c.x = intoDeck->x;
        c.y = intoDeck->y;
        c.angle = intoDeck->angle;
        ScrDeselectTween(g, c, from);
        // Put down, it is sent where it lies on the table.
        c.State = CardState::Idle;
        const std::vector<double> was = intoDeck->CardList.Items();
        MoveCard m = ScrCardMove(c, CardIntoDeck);
        m.IntoDeck = intoDeck->id;
        m.WasX = c.PickX;
        m.WasY = c.PickY;
        m.WasAngle = c.PickAngle;
        ScrApplyMove(g, m);
        ScrApplyMove(g, MoveDeck{intoDeck->id, 0, rt::None, was});
        return false;
    }
    if (waitForHost) {
        c.State = CardState::Idle;
        Untint(c);
        c.depth = -1;
        g.TableRedraw = true;
        return false;
    }
    ObjDeck* near = Nearest<ObjDeck>(g, c);
    if (near && ScrOutlineGap(g, c, *near, 1) < CardNearDeck)
        NudgeClear(g, c, *near, CardClearScale, {near});
    ScrDeselectTween(g, c, from);
    return true;
}

// The cards put down go above every other card, in the order they had among themselves.
void LayOnTop(Game& g, std::vector<std::pair<ObjCard*, int>>& laid) {
    std::stable_sort(laid.begin(), laid.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (auto& entry : laid) {
        ObjCard* c = entry.first;
        // Put down on top of every other card, it is sent where it lies on the table, and
        // forgets where it came from once that has been sent.
        c->State = CardState::Idle;
        Untint(*c);
        MoveCard m = ScrCardLaidMove(*c, c->x, c->y, c->angle, 1);
        m.WasX = c->PickX;
        m.WasY = c->PickY;
        m.WasAngle = c->PickAngle;
        m.Raise = 1;
        ScrApplyMove(g, m);
    }
    if (!laid.empty()) g.TableRedraw = true;
}

}  // namespace

void ScrDeselectCardsAvoid(Game& g, rt::InstId Target) {
    for (ObjDeck* d : g.All<ObjDeck>()) {
        if (!d->Alive()) continue;
        const auto from = ScreenPos(g, *d);
        ScrMoveWithinTable(g, *d);
        if (d->State == CardState::Carried && !PutDeckDown(g, *d, Target, from)) continue;
        ScrDeselectTween(g, *d, from);
    }

    ObjDeck* intoDeck = g.Find<ObjDeck>(Target);
    // On a client a deck dropped on a card waits for the host, and so do the cards with it.
    const bool waitForHost = g.NetType == NetRole::Client && g.Find<ObjCard>(Target);
    std::vector<std::pair<ObjCard*, int>> laid;
    for (ObjCard* c : g.All<ObjCard>()) {
        if (!c->Alive()) continue;
        const auto from = ScreenPos(g, *c);
        ScrMoveWithinTable(g, *c);
        if (c->State != CardState::Carried) {
            ScrDeselectTween(g, *c, from);
            continue;
        }
        const int depth = c->depth;
        if (PutCardDown(g, *c, intoDeck, waitForHost, from)) laid.emplace_back(c, depth);
    }
    LayOnTop(g, laid);
}
