#include <string>
#include <vector>

#include "game/View.h"
#include "net/Messages.h"
#include "net/MoveMessages.h"
#include "net/RcvCards.h"
#include "net/SendCards.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"

namespace {

// The numbers of one card in a hand-cards message: ImgNum, PrevHand, PrevListI, PrevCard and
// PrevDeck.
constexpr size_t HandCardFields = 5;

// Removes a hand's cards from this device; the host's table decides where cards go. Each
// card leaves the list as it goes: the list is read before.
void RemoveCards(Game& g, ObjHand& h) {
    const std::vector<rt::InstId> cards = h.CardList.Items();
    for (rt::InstId id : cards)
        if (ObjHandCard* c = g.Find<ObjHandCard>(id)) g.Destroy(*c);
}

void RemoveHand(Game& g, ObjHand& h) {
    RemoveCards(g, h);
    g.Destroy(h);
}

// Holds a parsed card until the whole part is checked, so a bad image number in the last entry
// keeps the earlier ones from being added too.
struct Record {
    int ImgNum, PrevHand, PrevListI;
    int64_t PrevCard, PrevDeck;
};

// A card laid on the table for the moment, under where a hand card's move starts on the
// screen; the move into the hand takes it at once.
ObjCard* StartCard(Game& g, const ObjHand& hand, const Record& rec, const ObjDeck* d,
                   const ObjHand* from) {
    double sx = hand.x, sy = hand.y, sa = hand.angle;
    if (d) {
        const auto p = ScrGetWinPos(g, d->x, d->y);
        sx = p[0];
        sy = p[1];
        sa = d->angle + g.TableView.angle;
    } else if (from) {
        const ObjHandCard* at = g.Find<ObjHandCard>(from->CardList.Get(rec.PrevListI, rt::None));
        const rt::Instance& start =
            at ? static_cast<const rt::Instance&>(*at) : static_cast<const rt::Instance&>(*from);
        sx = start.x;
        sy = start.y;
        sa = start.angle;
    }
    const auto t = ScrGetViewPos(g, sx, sy);
    MoveCard made;
    made.Code = CardTaken;
    made.X = t[0];
    made.Y = t[1];
    made.Angle = sa - g.TableView.angle;
    made.Facing = hand.Facing;
    made.WasImgNum = rec.ImgNum;
    made.Depth = 1;
    return g.Find<ObjCard>(ScrMadeBy(ScrMoveOnTable(g, made)));
}

}  // namespace

void ScrRcvHand(Game& g, const uint8_t* Buffer, size_t Size, int64_t) {
    if (g.NetType != NetRole::Client) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    const int number = in.Int("HandNumber");
    const bool remove = in.Int("Remove") == 1;
    ObjHand* h = ScrFindHand(g, number);
    if (!h) {
        // A new seat comes in from above the screen.
        h = &g.Create<ObjHand>(g.WinW / 2.0, -1000);
        h->HandNumber = number;
    }
    if (remove) {
        RemoveHand(g, *h);
    } else {
        // Its seat (name, controller, PIN) and its face, as the host has them.
        Move move;
        if (ScrReadMove(g, in, move)) ScrMoveOnTable(g, move);
        if (h->Pin == -1 && h->HandNumber != g.MyHand &&
            static_cast<double>(h->ControlId) == g.Setting("TempId"))
            ScrAskHandPin(g, *h, "Must be 4 digits");
    }
    ScrHandsArrange(g);
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
    if (g.MouseSelect == rt::None) g.Up.IconsFollowSelection(g);
}

void ScrRcvHandCards(Game& g, const uint8_t* Buffer, size_t Size, int64_t) {
    if (g.NetType != NetRole::Client) return;
    NetMsg in;
    if (!ScrNetReadHere(g, Buffer, Size, in)) return;
    ObjHand* h = ScrFindHand(g, in.Int("HandNumber"));
    if (!h) return;
    if (in.Int("Part") == 1) RemoveCards(g, *h);
    const std::vector<double>& cards = in.List("Cards");
    std::vector<Record> records;
    for (size_t i = 0; i + HandCardFields <= cards.size(); i += HandCardFields)
        records.push_back({static_cast<int>(cards[i]), static_cast<int>(cards[i + 1]),
                           static_cast<int>(cards[i + 2]), static_cast<int64_t>(cards[i + 3]),
                           static_cast<int64_t>(cards[i + 4])});
    const rt::InstId handId = h->id;
    for (const Record& rec : records) {
        ObjHand* hand = g.Find<ObjHand>(handId);
        if (!hand) return;
        // Each card goes into the hand (at its end, so the host's order is kept) from where
        // it came: the table card it replaces, else a card laid for the moment where it
        // starts: on the deck it was taken from, else at its place in the hand it came
        // from, else at the hand itself (without a move).
        ObjCard* t = rec.PrevCard != rt::None ? ScrFindCardNet(g, rec.PrevCard) : nullptr;
        const ObjDeck* d = rec.PrevDeck != rt::None ? ScrFindDeckNet(g, rec.PrevDeck) : nullptr;
        const ObjHand* from = ScrFindHand(g, rec.PrevHand);
        const bool flies = t || d || from;
        if (!t) t = StartCard(g, *hand, rec, d, from);
        if (!t) continue;
        t->ImgNum = rec.ImgNum;
        MoveCard into = ScrCardMove(*t, CardIntoHand);
        into.IntoHand = hand->id;
        into.DestHand = hand->HandNumber;
        into.IntoIndex = hand->CardList.Size();
        ScrMoveOnTable(g, into);
        if (ObjHand* held = g.Find<ObjHand>(handId))
            if (ObjHandCard* c =
                    g.Find<ObjHandCard>(held->CardList.Get(into.IntoIndex, rt::None))) {
                c->State = CardState::Idle;
                c->blend = rt::White;
                c->Created = flies ? 1 : 0;
            }
    }
    if (ObjHand* hand = g.Find<ObjHand>(handId)) hand->alarm[HandTimerLayout] = 1;
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
}
