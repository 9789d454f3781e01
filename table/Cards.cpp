#include "table/Cards.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/Dump.h"
#include "game/Talk.h"
#include "game/View.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "table/TableLayer.h"

namespace {

constexpr double DegToRad = std::numbers::pi / 180;

// The frame of the plain background that carries a blank face (the jokers' suit index).
constexpr int PlainBgFrame = 4;

// Shuffle images: timers 1 to 5 and the closing redraw (timer 6), in seconds after timer 0.
constexpr double ShuffleAt[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.7};

// Sorts the items by the card number each one shows, the way decks sort by number: every
// rank-0 card in suit order, then rank 1, ... rank 12, then the low jokers, then the high.
// Items whose number is negative drop out.
template <typename T, typename NumberOf>
std::vector<T> SortedByNumber(std::vector<T> items, NumberOf num) {
    std::erase_if(items, [&](const T& t) { return num(t) < 0; });
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return num(a) < num(b); });
    std::vector<T> out;
    for (const T& t : items)
        if (num(t) == JokerLow) out.insert(out.begin(), t);
    for (const T& t : items)
        if (num(t) == JokerHigh) out.push_back(t);
    for (int r = 12; r >= 0; --r)
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (num(*it) < JokerLow && CardRank(num(*it)) == r) out.insert(out.begin(), *it);
    return out;
}

}  // namespace

// ---- images ----

const Game::CardSprites& ScrCardSprites(Game& g) {
    Game::CardSprites& s = g.CardSpr;
    if (!s.Ready) {
        s.SprCardFaceBg = g.SpriteIndex("SprCardFaceBg");
        s.SprCardFaces = g.SpriteIndex("SprCardFaces");
        s.SprCardBackBg = g.SpriteIndex("SprCardBackBg");
        s.SprCardBack = g.SpriteIndex("SprCardBack");
        s.SprCardBlank = g.SpriteIndex("SprCardBlank");
        s.SprCardShadow = g.SpriteIndex("SprCardShadow");
        s.SprDeckOutline = g.SpriteIndex("SprDeckOutline");
        s.Ready = true;
    }
    return s;
}

void ScrDrawCard(Game& g, int ImgNum, bool FaceUp, double x, double y, double xscale, double yscale,
                 double angle, rt::Colour tint, double alpha) {
    if (alpha <= 0) return;
    const Game::CardSprites& s = ScrCardSprites(g);
    if (FaceUp) {
        g.DrawSprite(s.SprCardFaceBg, CardSuit(ImgNum), x, y, xscale, yscale, angle, tint, alpha);
        g.DrawSprite(s.SprCardFaces, ImgNum, x, y, xscale, yscale, angle, tint, alpha);
    } else {
        g.DrawSprite(s.SprCardBackBg, 0, x, y, xscale, yscale, angle, tint, alpha);
        g.DrawSprite(s.SprCardBack, 0, x, y, xscale, yscale, angle, tint, alpha);
    }
}

// ---- loose cards and decks ----

void ObjCardDeckParent::Create(Game& g) {
    InitX = x;
    InitY = y;
    const bool client = g.NetType == NetRole::Client;
    NetId = client ? -id : id;
    Valid = client ? 0 : 1;
    sprite = ScrCardSprites(g).SprCardBack;
}

void ObjCardDeckParent::DrawTable(Game& g) {
    if (State != CardState::Carried) DrawLook(g);
}

void ObjCardDeckParent::DrawScreen(Game& g) {
    // Only carried things are on the screen layer; the rest stay out of its pass until
    // they are carried again, so that a table full of cards costs an idle frame nothing.
    if (State != CardState::Carried) {
        LeavePass(rt::PassScreen);
        return;
    }
    if (g.GuiDraw != 0) DrawLook(g);
}

void ObjCard::Create(Game& g) {
    ObjCardDeckParent::Create(g);
}

void ObjCard::DrawLook(Game& g) {
    ScrDrawCard(g, ImgNum, Facing == 1, x, y, xscale, yscale, angle, blend, alpha);
}

void ObjCard::ProxyLook(Game& g, ObjTween& p) const {
    const Game::CardSprites& s = ScrCardSprites(g);
    if (Facing == 1) {
        p.sprite = s.SprCardBlank;
        p.frame = 0;
        p.SprBg = s.SprCardFaceBg;
        p.SprBgFrame = PlainBgFrame;
    }
    p.blend = g.SelectCol;
}

void ObjCard::Alarm(Game& g, int n) {
    if (n != CardTimerStacked) return;
    // Two cards were dropped on one place: say so once, over the card.
    if (ScrNoticeShown(g, StackedNoticeFirstLine)) return;
    std::array<double, 2> at{x, y};
    if (State != CardState::Carried) at = ScrGetWinPos(g, x, y);
    ScrNotify(g, at[0], at[1], StackedNoticeText, g.GuiScale * 300, g.GuiScale * 150, 0, -1,
              g.Frames(2));
}

bool ObjDeck::ChooseTopOnly() {
    const bool changed = SelectStart != Size() - 1 || SelectSize != 1;
    SelectStart = Size() - 1;
    SelectSize = 1;
    return changed;
}

void ObjDeck::Create(Game& g) {
    ObjCardDeckParent::Create(g);
    g.TableRedraw = true;
}

void ObjDeck::Destroy(Game& g) {
    g.TableRedraw = true;
}

void ObjDeck::DrawLook(Game& g) {
    if (alpha <= 0) return;
    const Game::CardSprites& s = ScrCardSprites(g);
    const int n = Size();
    if (n == 0) {
        // An empty pile: a face-down one leaves its shadow, a face-up one only the table's
        // outline; highlighted, the shadow takes the highlight.
        if (blend == rt::White) {
            if (Facing == 0)
                g.DrawSprite(s.SprCardShadow, 0, x, y, xscale, yscale, angle, rt::Black, alpha);
        } else {
            g.DrawSprite(s.SprCardShadow, 0, x, y, xscale, yscale, angle, blend, alpha);
        }
        return;
    }
    // Up to two card edges under the top card, each one step further right and down.
    const double step = 2 * xscale;
    const double dx = step * std::cos(315 * DegToRad), dy = -step * std::sin(315 * DegToRad);
    double px = x, py = y;
    for (int e = 0; e < std::min(n - 1, 2); ++e) {
        g.DrawSprite(s.SprCardFaceBg, PlainBgFrame, px, py, xscale, yscale, angle, blend, alpha);
        g.DrawSprite(s.SprCardBlank, 0, px, py, xscale, yscale, angle, blend, alpha);
        px += dx;
        py += dy;
    }
    ScrDrawCard(g, Top(), Facing == 1, px, py, xscale, yscale, angle, blend, alpha);
}

void ObjDeck::ProxyLook(Game& g, ObjTween& p) const {
    const Game::CardSprites& s = ScrCardSprites(g);
    if (Size() > 0 && Facing == 1) {
        p.sprite = s.SprCardBlank;
        p.frame = 0;
        p.SprBg = s.SprCardFaceBg;
        p.SprBgFrame = PlainBgFrame;
    } else if (Size() == 0) {
        p.sprite = s.SprCardShadow;
        p.frame = 0;
        p.SprBg = NoSprBg;
    }
    p.blend = g.SelectCol;
}

void ObjDeck::Alarm(Game& g, int n) {
    if (n == DeckTimerShuffle)
        // The later timers are counted down once more in this same frame: one extra frame
        // makes each fire its full time after this one.
        for (int t = 1; t <= 6; ++t) alarm[t] = std::max(1, g.Frames(ShuffleAt[t - 1])) + 1;
    if (n == 6) {
        g.TableRedraw = true;
        ScrGuiDrawEnable(g, 1);
        return;
    }
    if (n > 5) return;

    // One image of the shuffle, on the screen over the deck, each on top of the last.
    const Game::CardSprites& s = ScrCardSprites(g);
    double sx = x, sy = y, sa = angle;
    if (State != CardState::Carried) {
        const auto pos = ScrGetWinPos(g, x, y);
        sx = pos[0];
        sy = pos[1];
        sa = angle + g.TableView.angle;
    }
    ObjShuffle& img = g.Create<ObjShuffle>(sx, sy);
    img.angle = sa;
    img.depth = -1 - n;
    img.blend = blend;
    if (Facing == 1) {
        img.sprite = s.SprCardBlank;
        img.SprBg = s.SprCardFaceBg;
        img.SprBgFrame = PlainBgFrame;
    } else {
        img.sprite = s.SprCardBack;
        img.SprBg = s.SprCardBackBg;
        img.SprBgFrame = 0;
    }
    // Half its width aside, one way for even timers and the other way for odd, and back.
    const double dist = g.SpriteW(img.sprite) * img.xscale / 2;
    const double dir = (sa + (n % 2 == 0 ? 0 : 180)) * DegToRad;
    const double tx = sx + dist * std::cos(dir), ty = sy - dist * std::sin(dir);
    const rt::InstId iid = img.id;
    const int frames = g.Frames(0.2);
    auto setter = [&g, iid](bool isX) {
        return [&g, iid, isX](double v) {
            ObjShuffle* i = g.Find<ObjShuffle>(iid);
            if (!i) return false;
            (isX ? i->x : i->y) = v;
            return true;
        };
    };
    g.Tween.Play(iid, setter(true), sx, tx, frames, rt::EaseKind::CircIn, rt::TweenMode::Patrol,
                 [&g, iid] {
                     if (ObjShuffle* i = g.Find<ObjShuffle>(iid)) ScrTweenFinish(g, *i);
                 });
    g.Tween.Play(iid, setter(false), sy, ty, frames, rt::EaseKind::CircIn, rt::TweenMode::Patrol);
}

void ObjCard::Describe(std::string& out) const {
    ScrDumpFields(out, ObjCardFields, *this);
}

void ObjDeck::Describe(std::string& out) const {
    ScrDumpFields(out, ObjDeckFields, *this);
}

// ---- hand cards in flight ----

bool ScrHandCardFaceUp(Game& g, const ObjHandCard& card) {
    if (const ObjHand* hand = g.Find<ObjHand>(card.MyHand)) return ScrHandShowsFaces(g, *hand);
    return g.Setting("HandView") == 1;
}

void ObjHandCard::Describe(std::string& out) const {
    ScrDumpField(out, "card", ImgNum);
}

void ObjHandCard::ProxyLook(Game& g, ObjTween& p) const {
    if (!ScrHandCardFaceUp(g, *this)) return;
    const Game::CardSprites& s = ScrCardSprites(g);
    p.sprite = s.SprCardBlank;
    p.frame = 0;
    p.SprBg = s.SprCardFaceBg;
    p.SprBgFrame = PlainBgFrame;
}

// ---- shuffle images ----

void ObjShuffle::Create(Game& g) {
    xscale = yscale = g.WinW / g.TableView.w;
    g.P.PlaySound("SndCard");
}

void ObjShuffle::Alarm(Game& g, int n) {
    if (n == 0) g.Destroy(*this);
}

bool ObjShuffle::TweenEnded(Game&) {
    alarm[0] = 2;
    return true;
}

void ObjShuffle::DrawTop(Game& g) {
    if (SprBg != NoSprBg)
        g.DrawSprite(SprBg, SprBgFrame, x, y, xscale, yscale, angle, blend, alpha);
    g.DrawSprite(sprite, 0, x, y, xscale, yscale, angle, blend, alpha);
}

void ObjShuffle::Reorient(Game& g, int, int) {
    g.Destroy(*this);
}

// ---- scripts ----

ObjDeck& ScrCreateDeck(Game& g, double x, double y, const std::vector<double>& Cards) {
    MoveDeck m;
    m.Remove = -1;
    m.X = x;
    m.Y = y;
    m.List = Cards;
    const Move made = ScrMoveOnTable(g, m);
    return *g.Find<ObjDeck>(std::get<MoveDeck>(made).Deck);
}

namespace {

template <class T>
T& MakeAs(Game& g, const ThingId& who, double x, double y) {
    T& t = g.CreateAs<T>(who.Id, who.Order, x, y);
    if (who.Id == rt::None || t.id != who.Id) return t;
    // One brought back is who it was on the wire; a new one is named as it is made.
    if (who.Order != rt::Runtime::NewOrder) t.NetId = who.NetId;
    t.Valid = who.Valid;
    return t;
}

ThingId Nth(const std::vector<ThingId>& ids, size_t k) {
    return k < ids.size() ? ids[k] : ThingId{};
}

}  // namespace

ObjCard& ScrMakeCardAs(Game& g, const ThingId& Who, double x, double y) {
    return MakeAs<ObjCard>(g, Who, x, y);
}

ObjDeck& ScrMakeDeckAs(Game& g, const ThingId& Who, double x, double y) {
    return MakeAs<ObjDeck>(g, Who, x, y);
}

void ScrLayCards(Game& g, const std::vector<SavedItem>& Cards, const std::vector<SavedItem>& Decks,
                 const std::vector<ThingId>& CardIds, const std::vector<ThingId>& DeckIds) {
    for (size_t k = 0; k < Cards.size(); ++k) {
        const SavedItem& s = Cards[k];
        ObjCard& c =
            MakeAs<ObjCard>(g, Nth(CardIds, k), ScrFieldValue(ObjCardFields, s, "CardX").num,
                            ScrFieldValue(ObjCardFields, s, "CardY").num);
        ScrSetFields(c, ObjCardFields, s);
    }
    for (size_t k = 0; k < Decks.size(); ++k) {
        const SavedItem& s = Decks[k];
        ObjDeck& d =
            MakeAs<ObjDeck>(g, Nth(DeckIds, k), ScrFieldValue(ObjDeckFields, s, "DeckX").num,
                            ScrFieldValue(ObjDeckFields, s, "DeckY").num);
        d.CardList = rt::DsNumList(ScrFieldValue(ObjDeckFields, s, "DeckList").list);
        ScrSetFields(d, ObjDeckFields, s);
    }
    g.TableRedraw = true;
}

void ScrSortCardsByNumber(Game& g, rt::DsNumList& List) {
    (void)g;
    List =
        rt::DsNumList(SortedByNumber(List.Items(), [](double v) { return static_cast<int>(v); }));
}

void ScrSortCardsByNumber(Game& g, rt::DsListOf<rt::InstId>& List) {
    auto num = [&g](rt::InstId id) {
        const ObjCardHandParent* c = g.Find<ObjCardHandParent>(id);
        return c ? c->CardNumber() : -1;
    };
    List = rt::DsListOf<rt::InstId>(SortedByNumber(List.Items(), num));
}

void ScrSortCardsBySuit(Game& g, ObjDeck& self) {
    self.CardList.Sort(true);
    g.TableRedraw = true;
}

void ScrDestroyCardTweens(Game& g) {
    for (const ObjCardHandParent* c : g.All<ObjCardHandParent>())
        for (ObjTween* p : ScrTweensOf(g, c->id)) g.Destroy(*p);
}
