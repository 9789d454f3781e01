#include <string>
#include <vector>

#include "game/View.h"
#include "input/Icons.h"
#include "net/RcvCards.h"
#include "net/SendCards.h"
#include "net/Transport.h"
#include "runtime/Wire.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"

namespace {

constexpr int HighestCard = 53;
constexpr size_t HandCardRecord = 12;

// Removes a hand and its cards from this device; the host's table decides where cards go.
void RemoveCards(Game& g, ObjHand& h) {
    // Each card leaves the list as it goes: the list is read before.
    const std::vector<rt::InstId> cards = h.CardList.Items();
    for (rt::InstId id : cards)
        if (ObjHandCard* c = g.Find<ObjHandCard>(id)) g.Destroy(*c);
    h.CardList.Clear();
}

void RemoveHand(Game& g, ObjHand& h) {
    RemoveCards(g, h);
    g.Destroy(h);
}

struct Record {
    int ImgNum, PrevHand, PrevListI;
    int64_t PrevCard, PrevDeck;
};

}  // namespace

void ScrRcvHand(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    (void)Sender;
    if (g.NetType != NetRole::Client) return;
    rt::ByteReader r = ScrNetFields(Buffer, Size);
    uint8_t number = 0;
    bool remove = false, facing = false;
    std::string name;
    uint32_t control = 0;
    int16_t pin = -1;
    if (!r.U8(number) || !r.Bool(remove) || !r.Text(name) || !r.Bool(facing) || !r.U32(control) ||
        !r.S16(pin) || number == 0)
        return;
    ObjHand* h = ScrFindHand(g, number);
    if (!h) {
        // A new seat comes in from above the screen.
        h = &g.Create<ObjHand>(g.WinW / 2.0, -1000);
        h->HandNumber = number;
    }
    if (remove) {
        RemoveHand(g, *h);
    } else {
        h->HandName = name;
        h->Facing = facing ? 1 : 0;
        h->ControlId = control;
        h->Pin = pin < -1 || pin > 9999 ? -1 : pin;
        if (h->Pin == -1 && h->HandNumber != g.MyHand &&
            static_cast<double>(control) == g.Setting("TempId"))
            ScrAskHandPin(g, *h, "Must be 4 digits");
    }
    ScrHandsArrange(g);
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
    if (g.MouseSelect == rt::None) ScrIconsCardCreate(g);
}

void ScrRcvHandCards(Game& g, const uint8_t* Buffer, size_t Size, int64_t Sender) {
    (void)Sender;
    if (g.NetType != NetRole::Client) return;
    rt::ByteReader r = ScrNetFields(Buffer, Size);
    uint8_t number = 0, part = 0, count = 0;
    if (!r.U8(number) || !r.U8(part) || !r.U8(count)) return;
    ObjHand* h = ScrFindHand(g, number);
    if (!h) return;
    if (part == 1) RemoveCards(g, *h);
    if (r.Remaining() != HandCardRecord * count) {
        // A part that does not hold what it says: everything is asked for again.
        g.MsgNumRcv = 0;
        return;
    }
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        uint8_t img = 0, prevHand = 0;
        int16_t prevI = -1;
        int32_t prevCard = 0, prevDeck = 0;
        r.U8(img);
        r.U8(prevHand);
        r.S16(prevI);
        r.S32(prevCard);
        r.S32(prevDeck);
        if (img > HighestCard) return;
        records.push_back({img, prevHand, prevI, prevCard, prevDeck});
    }
    const rt::InstId handId = h->id;
    for (const Record& rec : records) {
        ObjHand* hand = g.Find<ObjHand>(handId);
        if (!hand) return;
        ObjHandCard& c = g.Create<ObjHandCard>(hand->x, hand->y);
        c.ImgNum = rec.ImgNum;
        c.angle = hand->angle;
        c.MyHand = hand->id;
        c.Facing = hand->Facing;
        hand->CardList.Add(c.id);
        // The card's move starts where it came from: the table card it replaces, else the
        // deck it was taken from, else its place in the hand it came from.
        ObjCard* t = rec.PrevCard != rt::None ? ScrFindCardNet(g, rec.PrevCard) : nullptr;
        const ObjDeck* d = rec.PrevDeck != rt::None ? ScrFindDeckNet(g, rec.PrevDeck) : nullptr;
        const ObjHand* from = ScrFindHand(g, rec.PrevHand);
        if (t) {
            c.x = t->x;
            c.y = t->y;
            c.angle = t->angle;
            if (t->State != CardState::Carried) {
                const auto p = ScrGetWinPos(g, t->x, t->y);
                c.x = p[0];
                c.y = p[1];
                c.angle = t->angle + g.TableView.angle;
            }
            g.Destroy(*t);
        } else if (d) {
            const auto p = ScrGetWinPos(g, d->x, d->y);
            c.x = p[0];
            c.y = p[1];
            c.angle = d->angle + g.TableView.angle;
        } else if (from) {
            const ObjHandCard* at =
                g.Find<ObjHandCard>(from->CardList.Get(rec.PrevListI, rt::None));
            const rt::Instance& start = at && at != &c ? static_cast<const rt::Instance&>(*at)
                                                       : static_cast<const rt::Instance&>(*from);
            c.x = start.x;
            c.y = start.y;
            c.angle = start.angle;
        }
        if (t || d || from) c.Created = 1;
    }
    if (ObjHand* hand = g.Find<ObjHand>(handId)) hand->alarm[HandTimerLayout] = 1;
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
}
