// The context icons a selection gets, where they stand, how they pop in, and what a touch on
// each does; the table's resize handle; the menu button and the title's feedback icon. Every
// gesture goes through the platform's pointers as a user's finger would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/PlayerTable.h"
#include "game/Tween.h"
#include "game/View.h"
#include "input/Icons.h"
#include "input/Select.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/Deal.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/NetPeer.h"
#include "tests/support/TestDevice.h"
#include "tests/support/ZoomedTable.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/Popup.h"

namespace {

// Things laid out on the bare table whose icons are then looked at and pressed (an icon is
// 32 x 32 pixels here).
class Icons : public ZoomedEmptyTable {
  protected:
    int64_t Me() { return static_cast<int64_t>(g().Setting("TempId")); }

    std::vector<ObjIconParent*> All() { return g().All<ObjIconParent>(); }
    template <class T>
    T* Icon() {
        return g().First<T>();
    }
    // The kinds of the icons shown, from right to left.
    std::vector<std::string> KindsRightToLeft() {
        std::vector<ObjIconParent*> icons = All();
        std::sort(icons.begin(), icons.end(),
                  [](const ObjIconParent* a, const ObjIconParent* b) { return a->x > b->x; });
        std::vector<std::string> out;
        for (const ObjIconParent* i : icons) out.push_back(i->ImageName());
        return out;
    }
    // Whether the icon is popping in (its animation proxy is flying it to its place).
    bool PopsIn(const ObjIconParent& i) { return !ScrTweensOf(g(), i.id).empty(); }
    bool AnyPopsIn() {
        for (ObjIconParent* i : All())
            if (PopsIn(*i)) return true;
        return false;
    }
    void TapOn(const rt::Instance& i) { d.Tap(static_cast<float>(i.x), static_cast<float>(i.y)); }
    void TapTable(const rt::Instance& i) { d.TapTable(i.x, i.y); }
    std::vector<double> ListOf(const ObjDeck& deck) { return deck.CardList.Items(); }
    ObjCard& Card(double tx, double ty, int num) {
        ObjCard& c = g().Create<ObjCard>(tx, ty);
        c.ImgNum = num;
        c.depth = 1;
        return c;
    }
    // Cards dealt into a hand one after the other, the way a deal does.
    void Deal(ObjHand& hand, const std::vector<int>& nums) {
        for (int n : nums) ScrCard2Hand(g(), Card(g().TableW / 2, g().TableH / 2, n), hand);
        ScrHandLayout(g(), hand);
    }
    ObjHandCard& FirstCard(const ObjHand& hand) {
        return *g().Find<ObjHandCard>(hand.CardList.Get(0, rt::None));
    }
};

// The screen box of the deck and the gap between it and an icon's box, in pixels.
struct Box {
    double l, t, r, b;
};
Box IconBox(const ObjIconParent& i, double half) {
    return {i.x - half, i.y - half, i.x + half, i.y + half};
}
double Gap(const Box& a, const Box& b) {
    const double gx = std::max({0.0, b.l - a.r, a.l - b.r});
    const double gy = std::max({0.0, b.t - a.b, a.t - b.b});
    return std::hypot(gx, gy);
}

// ---- which icons, where, and the pop-in ----

TEST_F(Icons, ADeckGetsItsIconsAroundItAndTheSameTargetKeepsThemWithoutThePopIn) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    ObjDeck& other = ScrCreateDeck(g(), Cx(), Cy() - 200, {4, 5});
    d.Frames(1);
    TapTable(deck);
    // No hand sits at the table: no deal icon.
    EXPECT_EQ(KindsRightToLeft(), (std::vector<std::string>{"SprFlip", "SprSort"}));
    for (ObjIconParent* i : All()) {
        EXPECT_EQ(i->MyObj, deck.id);
        EXPECT_TRUE(PopsIn(*i)) << i->ImageName() << " pops in for a new selection";
    }
    // Just clear of the deck: flip to its right, sort below it.
    const auto at = d.OnScreen(deck.x, deck.y);
    const Box deckBox{at[0] - 50, at[1] - 70, at[0] + 50, at[1] + 70};
    ObjIconFlip& flip = *Icon<ObjIconFlip>();
    ObjIconSort& sort = *Icon<ObjIconSort>();
    EXPECT_NEAR(flip.y, at[1], 1);
    EXPECT_GT(flip.x, at[0]);
    EXPECT_NEAR(sort.x, at[0], 1);
    EXPECT_GT(sort.y, at[1]);
    for (ObjIconParent* i :
         {static_cast<ObjIconParent*>(&flip), static_cast<ObjIconParent*>(&sort)}) {
        const double gap = Gap(deckBox, IconBox(*i, 16));
        EXPECT_GE(gap, IconClearance - 0.5) << i->ImageName();
        EXPECT_LE(gap, IconClearance + 1.5) << i->ImageName();
    }
    d.Frames(20);
    ASSERT_FALSE(AnyPopsIn());

    // A tap on the flip icon turns the deck; its icons come back at once, without popping.
    TapOn(flip);
    EXPECT_EQ(deck.Facing, 1);
    EXPECT_EQ(KindsRightToLeft(), (std::vector<std::string>{"SprFlip", "SprSort"}));
    EXPECT_FALSE(AnyPopsIn()) << "the same target keeps its icons without the pop-in";
    TapOn(*Icon<ObjIconFlip>());
    EXPECT_EQ(deck.Facing, 0);
    EXPECT_FALSE(AnyPopsIn());

    // Another deck is another target: its icons pop in.
    d.TapTable(Cx(), Cy() + 300);  // the bare table clears the selection
    TapTable(other);
    ASSERT_FALSE(All().empty());
    for (ObjIconParent* i : All()) EXPECT_EQ(i->MyObj, other.id);
    EXPECT_TRUE(AnyPopsIn());
}

TEST_F(Icons, EveryDeckIconStandsJustClearOfTheDeckInItsOwnDirection) {
    struct Want {
        const char* image;
        int dx, dy;  // the direction it was pushed in from the deck's centre
    };
    struct Case {
        std::vector<double> cards;
        NetRole netType;
        int locked, jokers;
        bool hand;
        std::vector<Want> icons;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3},
         NetRole::Host,
         1,
         0,
         true,
         {{"SprFlip", 1, 0}, {"SprSort", 0, 1}, {"SprDeal", -1, 0}, {"SprLocked", 0, -1}}},
        {{},
         NetRole::Alone,
         1,
         1,
         false,
         {{"SprFlip", 1, 0}, {"SprFillDeck", 0, 1}, {"SprJokersOn", -1, 0}}},
        {{},
         NetRole::Host,
         0,
         0,
         false,
         {{"SprFlip", 1, 0},
          {"SprFillDeck", 0, 1},
          {"SprJokersOff", -1, 0},
          {"SprUnlocked", 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cards.size()) + " cards, net " +
                     std::to_string(static_cast<int>(c.netType)));
        g().NetType = c.netType;
        g().SetSetting("Jokers", c.jokers);
        ObjHand* hand = c.hand ? &ScrAddHand(g(), Me(), "Me") : nullptr;
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), c.cards);
        deck.Locked = c.locked;
        d.Frames(40);
        TapTable(deck);
        const auto at = d.OnScreen(deck.x, deck.y);
        const Box deckBox{at[0] - 50, at[1] - 70, at[0] + 50, at[1] + 70};
        ASSERT_EQ(All().size(), c.icons.size());
        for (const Want& w : c.icons) {
            SCOPED_TRACE(w.image);
            const ObjIconParent* icon = nullptr;
            for (ObjIconParent* i : All())
                if (std::string(i->ImageName()) == w.image) icon = i;
            ASSERT_NE(icon, nullptr);
            auto sign = [](double v) { return v > 0.5 ? 1 : (v < -0.5 ? -1 : 0); };
            EXPECT_EQ(sign(icon->x - at[0]), w.dx);
            EXPECT_EQ(sign(icon->y - at[1]), w.dy);
            const double gap = Gap(deckBox, IconBox(*icon, 16));
            EXPECT_GE(gap, IconClearance - 0.5);
            EXPECT_LE(gap, IconClearance + 1.5);
        }
        g().Destroy(deck);
        if (hand) g().Destroy(*hand);
        d.TapTable(Cx() + 120, Cy() + 200);
        d.Frames(40);
    }
}

TEST_F(Icons, APressedIconPopsAndAnIconWhoseTargetWentActsOnNothing) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {});
    d.Frames(1);
    TapTable(deck);
    d.Frames(20);
    ObjIconFillDeck& fill = *Icon<ObjIconFillDeck>();
    const int spr = fill.sprite;
    const double scale = fill.xscale;
    d.Press(static_cast<float>(fill.x), static_cast<float>(fill.y));
    // A copy of it grows to twice its size while it fades; the icon itself stays.
    d.Frames(12);
    const ObjTween* pop = nullptr;
    for (ObjTween* p : g().All<ObjTween>())
        if (p->sprite == spr) pop = p;
    ASSERT_NE(pop, nullptr);
    EXPECT_GT(pop->xscale, scale);
    EXPECT_LT(pop->xscale, 2 * scale);
    EXPECT_GT(pop->alpha, 0);
    EXPECT_LT(pop->alpha, 1);
    EXPECT_EQ(fill.alpha, 1) << "the icon stays shown";
    d.Release();
    d.Frames(30);
    for (ObjTween* p : g().All<ObjTween>()) EXPECT_NE(p->sprite, spr) << "the pop is over";
    EXPECT_EQ(deck.Size(), 52);
    g().Destroy(deck);  // a peer removed it meanwhile

    // Each icon of a deck that is gone does nothing; the selection is empty afterwards.
    ObjCard& card = Card(Cx() + 100, Cy() + 220, 7);
    for (const std::vector<double>& cards : {std::vector<double>{4, 5, 6}, std::vector<double>{}})
        for (size_t k = 0;; ++k) {
            SCOPED_TRACE(std::to_string(cards.size()) + " cards, icon " + std::to_string(k));
            ObjDeck& other = ScrCreateDeck(g(), Cx(), Cy() - 200, cards);
            d.Frames(1);
            TapTable(other);
            std::vector<ObjIconParent*> icons = All();
            if (k >= icons.size()) {
                g().Destroy(other);
                d.TapTable(Cx() - 120, Cy() + 100);
                break;
            }
            const float x = static_cast<float>(icons[k]->x), y = static_cast<float>(icons[k]->y);
            g().Destroy(other);
            d.Frames(1);
            d.Press(x, y);
            d.MoveTo(x, y - 40, 4);  // onto a sort choice, if the icon opened them
            d.Release();
            EXPECT_EQ(card.Facing, 0) << "an idle card is not flipped";
            EXPECT_TRUE(All().empty());
        }
}

TEST_F(Icons, ATapOnTheBareTableOrACarryTakesTheIconsAway) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    d.Frames(1);
    TapTable(deck);
    ASSERT_FALSE(All().empty());
    d.TapTable(Cx() + 120, Cy() + 200);
    EXPECT_TRUE(All().empty()) << "nothing selected, no icons";

    TapTable(deck);
    ASSERT_FALSE(All().empty());
    // Pulling a card off the deck: the icons go as the carry starts.
    const auto at = d.OnScreen(deck.x, deck.y);
    d.Press(at[0], at[1]);
    d.MoveTo(at[0] + 150, at[1] + 200, 8);
    EXPECT_TRUE(All().empty());
    d.Release();
}

TEST_F(Icons, AnEmptyDeckOffersTheJokersSettingAndFillsWithAShuffledPack) {
    struct Case {
        int jokers;
        const char* shown;
        const char* other;
        int filled;
    };
    for (const Case c :
         {Case{1, "SprJokersOn", "SprJokersOff", 54}, Case{0, "SprJokersOff", "SprJokersOn", 52}}) {
        SCOPED_TRACE(c.jokers);
        g().SetSetting("Jokers", c.jokers);
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {});
        d.Frames(1);
        TapTable(deck);
        EXPECT_EQ(KindsRightToLeft(),
                  (std::vector<std::string>{"SprFlip", "SprFillDeck", c.shown}));
        // The jokers icon turns the setting over; the other icon shows from the rebuild on.
        auto jokers = [&] {
            for (ObjIconParent* i : All())
                if (i->x < d.OnScreen(deck.x, deck.y)[0]) return i;
            return static_cast<ObjIconParent*>(nullptr);
        };
        TapOn(*jokers());
        EXPECT_EQ(g().Setting("Jokers"), 1 - c.jokers);
        EXPECT_STREQ(jokers()->ImageName(), c.other);
        TapOn(*jokers());
        EXPECT_EQ(g().Setting("Jokers"), c.jokers);
        EXPECT_STREQ(jokers()->ImageName(), c.shown);
        {
            // The setting is in the settings file at once: a new start reads it back.
            TestDeviceOptions o;
            o.seedFolder = d.Folder();
            TestDevice again(o);
            again.Frames(3);
            EXPECT_EQ(again.G().Setting("Jokers"), c.jokers);
        }

        TapOn(*Icon<ObjIconFillDeck>());
        ASSERT_EQ(deck.Size(), c.filled);
        std::vector<double> sorted = ListOf(deck);
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> pack(static_cast<size_t>(c.filled));
        std::iota(pack.begin(), pack.end(), 0);
        EXPECT_EQ(sorted, pack) << "each card of the pack once";
        EXPECT_NE(ListOf(deck), pack) << "shuffled";
        // A deck with cards now: flip and sort.
        EXPECT_EQ(KindsRightToLeft(), (std::vector<std::string>{"SprFlip", "SprSort"}));
        g().Destroy(deck);
        d.TapTable(Cx() + 120, Cy() + 200);
    }
}

TEST_F(Icons, TwoSelectedCardsGetOneFlipIconNearTheFingerThatFlipsBoth) {
    ObjCard& a = Card(Cx() - 80, Cy() - 100, 3);
    ObjCard& b = Card(Cx() + 60, Cy() + 100, 40);
    d.Frames(1);
    TapTable(a);
    ASSERT_EQ(KindsRightToLeft(), (std::vector<std::string>{"SprFlip"}));
    EXPECT_EQ(Icon<ObjIconFlip>()->MyObj, a.id) << "one card: its own flip icon";
    TapTable(b);
    ASSERT_EQ(a.State, CardState::Selected);
    ASSERT_EQ(b.State, CardState::Selected);
    ASSERT_EQ(All().size(), 1u);
    ObjIconFlip& flip = *Icon<ObjIconFlip>();
    EXPECT_EQ(flip.MyObj, rt::None);
    // Half its offset (three icon widths) to the right of the finger.
    const auto finger = d.OnScreen(b.x, b.y);
    const double offset = 3 * g().GuiScale * g().SpriteW(g().SpriteIndex("SprFlip"));
    EXPECT_NEAR(flip.x, finger[0] + offset / 2, 1);
    EXPECT_NEAR(flip.y, finger[1], 1);
    EXPECT_TRUE(PopsIn(flip));
    d.Frames(20);

    TapOn(flip);
    EXPECT_EQ(a.Facing, 1);
    EXPECT_EQ(b.Facing, 1);
    ASSERT_EQ(All().size(), 1u);
    EXPECT_FALSE(AnyPopsIn()) << "the same selection";
    TapOn(*Icon<ObjIconFlip>());
    EXPECT_EQ(a.Facing, 0);
    EXPECT_EQ(b.Facing, 0);
}

TEST_F(Icons, TheMultipleSelectionsFlipIconStaysOnTheScreenAndOffTheFinger) {
    const double offset = 3 * g().GuiScale * g().SpriteW(g().SpriteIndex("SprFlip"));
    const double W = g().WinW;
    ObjCard& a = Card(Cx(), Cy(), 1);
    d.Frames(1);
    struct Case {
        float fx, fy;         // the finger's last tap, on the second card
        double iconX, iconY;  // where the flip icon stands
    };
    const Case cases[] = {
        {100, 300, 100 + offset / 2, 300},                 // on the finger's right
        {8, 8, offset, offset},                            // kept inside the top-left corner
        {660, 1000, 660 - offset / 2, 1000},               // no room on the right: on its left
        {float(W - 10), 1270, W - offset, 1280 - offset},  // the bottom-right corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fx) + "," + std::to_string(c.fy));
        const auto at = ScrGetViewPos(g(), c.fx, c.fy);
        ObjCard& b = Card(at[0], at[1], 2);
        d.Frames(1);
        TapTable(a);
        d.Tap(c.fx, c.fy);
        ASSERT_EQ(b.State, CardState::Selected);
        ASSERT_EQ(All().size(), 1u);
        const ObjIconFlip& flip = *Icon<ObjIconFlip>();
        EXPECT_NEAR(flip.x, c.iconX, 1);
        EXPECT_NEAR(flip.y, c.iconY, 1);
        EXPECT_FALSE(ScrInstanceContains(g(), flip, c.fx, c.fy, 1, 0)) << "not under the finger";
        g().Destroy(b);
        d.TapTable(Cx() + 150, Cy() + 100);
    }
}

// ---- who gets deck icons, and locking ----

TEST(IconsOfDecks, AClientWithoutTheDealerRightOnALockedTableGetsNoDeckIcons) {
    struct Case {
        NetRole netType;
        int tableLock, deal;
        bool icons;
    };
    const Case cases[] = {
        {NetRole::Client, 1, 0, false},
        {NetRole::Client, 1, 1, true},
        {NetRole::Client, 0, 0, true},
        {NetRole::Alone, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.netType)) + " lock " +
                     std::to_string(c.tableLock) + " deal " + std::to_string(c.deal));
        TestDevice dev;
        dev.GoToEmptyTable();
        Game& gg = dev.G();
        gg.NetType = c.netType;
        gg.MapSettings.Set("TableLock", c.tableLock);
        if (c.netType == NetRole::Client) {
            gg.MapSettings.Set("TempId", 77);
            const int row = gg.PGrid.AddRow();
            gg.PGrid.Set(PCol::Id, row, 77);
            gg.PGrid.Set(PCol::Deal, row, c.deal);
        }
        // An unlocked deck: every player may take it, locked table or not.
        ObjDeck& deck = ScrCreateDeck(gg, gg.TableView.CentreX(), gg.TableView.CentreY(), {1, 2});
        deck.Locked = 0;
        dev.Frames(1);
        dev.TapTable(deck.x, deck.y);
        ASSERT_EQ(deck.State, CardState::SelectedWhole);
        EXPECT_EQ(gg.Count<ObjIconParent>() > 0, c.icons);
    }
}

TEST_F(Icons, TheHostLocksAndUnlocksADeckFromTheIconAboveIt) {
    g().NetType = NetRole::Host;
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2});
    d.Frames(1);
    TapTable(deck);
    ASSERT_NE(Icon<ObjIconLocked>(), nullptr) << "a new deck is locked";
    EXPECT_EQ(Icon<ObjIconUnlocked>(), nullptr);
    const double x = Icon<ObjIconLocked>()->x, y = Icon<ObjIconLocked>()->y;
    EXPECT_LT(y, d.OnScreen(deck.x, deck.y)[1]) << "above the deck";
    struct Step {
        int locked;
        bool lockedIcon;
    };
    for (const Step s : {Step{0, false}, Step{1, true}}) {
        d.Tap(static_cast<float>(x), static_cast<float>(y));
        EXPECT_EQ(deck.Locked, s.locked);
        EXPECT_EQ(Icon<ObjIconLocked>() != nullptr, s.lockedIcon);
        EXPECT_EQ(Icon<ObjIconUnlocked>() != nullptr, !s.lockedIcon);
        for (ObjIconParent* i : All())
            if (i->Acts() == IconActs::Press && i->y < d.OnScreen(deck.x, deck.y)[1]) {
                EXPECT_EQ(i->x, x) << "in the same place";
                EXPECT_EQ(i->y, y);
            }
    }
    // Playing alone there is no lock to set.
    g().NetType = NetRole::Alone;
    d.TapTable(Cx() + 120, Cy() + 200);
    TapTable(deck);
    EXPECT_EQ(Icon<ObjIconLocked>(), nullptr);
    EXPECT_EQ(Icon<ObjIconUnlocked>(), nullptr);
}

// ---- hands ----

TEST(IconsOfHands, TheOwnHandGetsFlipSortAndViewAllByItsSizeAndTheHandView) {
    struct Case {
        int cards;
        int handView;
        std::vector<std::string> rightToLeft;
    };
    const std::vector<Case> cases = {
        {7, 0, {"SprFlip", "SprSort", "SprViewAll"}},
        {3, 0, {"SprFlip", "SprSort"}},
        {7, 1, {"SprSort", "SprViewAll"}},
        {3, 1, {"SprSort"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cards) + " cards, HandView " + std::to_string(c.handView));
        TestDevice d;
        d.GoToEmptyTable();
        Game& g = d.G();
        g.SetSetting("HandView", c.handView);
        ObjHand& hand = ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Me");
        for (int n = 0; n < c.cards; ++n) {
            ObjCard& card = g.Create<ObjCard>(g.TableW / 2, g.TableH / 2);
            card.ImgNum = n;
            ScrCard2Hand(g, card, hand);
        }
        ScrHandLayout(g, hand);
        d.Frames(40);
        const ObjHandCard& first = *g.Find<ObjHandCard>(hand.CardList.Get(0, rt::None));
        d.Tap(static_cast<float>(first.x), static_cast<float>(first.y));
        std::vector<ObjIconParent*> icons = g.All<ObjIconParent>();
        std::sort(icons.begin(), icons.end(),
                  [](const ObjIconParent* a, const ObjIconParent* b) { return a->x > b->x; });
        std::vector<std::string> kinds;
        for (const ObjIconParent* i : icons) kinds.push_back(i->ImageName());
        EXPECT_EQ(kinds, c.rightToLeft);
        // Above the whole row of the hand's cards, each a step apart.
        double lowestCardTop = 1e9;
        for (const ObjHandCard* hc : g.All<ObjHandCard>())
            lowestCardTop = std::min(lowestCardTop, hc->y);
        for (const ObjIconParent* i : icons) {
            EXPECT_EQ(i->MyObj, hand.id);
            EXPECT_LT(i->y, lowestCardTop) << i->ImageName();
        }
        for (size_t k = 1; k < icons.size(); ++k)
            EXPECT_GT(icons[k - 1]->x - icons[k]->x, 16) << "apart";
    }
}

TEST_F(Icons, TheOwnHandsIconsFlipSortAndOpenItInFullView) {
    g().SetSetting("HandView", 0);
    ObjHand& hand = ScrAddHand(g(), Me(), "Me");
    Deal(hand, {40, 2, 27, 13, 51, 0, 20});
    d.Frames(40);
    const ObjHandCard& first = FirstCard(hand);
    d.Tap(static_cast<float>(first.x), static_cast<float>(first.y));
    ASSERT_NE(Icon<ObjIconFlip>(), nullptr);

    TapOn(*Icon<ObjIconFlip>());
    EXPECT_EQ(hand.Facing, 1) << "the own hand turned: the owner sees the backs";
    EXPECT_NE(Icon<ObjIconViewAll>(), nullptr) << "the hand keeps its icons";

    // Sorting the hand: press the sort icon, slide onto "by number", lift.
    d.Press(static_cast<float>(Icon<ObjIconSort>()->x), static_cast<float>(Icon<ObjIconSort>()->y));
    ASSERT_NE(Icon<ObjIconNumber>(), nullptr);
    d.MoveTo(static_cast<float>(Icon<ObjIconNumber>()->x),
             static_cast<float>(Icon<ObjIconNumber>()->y), 5);
    d.Release();
    std::vector<int> order;
    for (rt::InstId id : hand.CardList.Items()) order.push_back(g().Find<ObjHandCard>(id)->ImgNum);
    rt::DsNumList expected(std::vector<double>{40, 2, 27, 13, 51, 0, 20});
    ScrSortCardsByNumber(g(), expected);
    std::vector<int> want;
    for (double v : expected.Items()) want.push_back(static_cast<int>(v));
    std::vector<int> reversed(want.rbegin(), want.rend());
    EXPECT_TRUE(order == want || order == reversed) << "in the order of their numbers";
    EXPECT_NE(order, (std::vector<int>{20, 0, 51, 13, 27, 2, 40})) << "the order changed";

    // The view-all icon acts when the finger lifts over it: the hand opens, the icons go.
    ObjIconViewAll& all = *Icon<ObjIconViewAll>();
    d.Press(static_cast<float>(all.x), static_cast<float>(all.y));
    EXPECT_EQ(hand.depth, HandDepthNormal) << "not yet";
    d.Release();
    EXPECT_EQ(hand.depth, 0);
    EXPECT_TRUE(All().empty());
    d.Frames(40);
    EXPECT_EQ(hand.depth, 0) << "the full view stays open after the release";
}

TEST_F(Icons, AnotherOwnSeatShowsOnlyThePinIconAndItsPromptClaimsTheSeat) {
    ObjHand& mine = ScrAddHand(g(), Me(), "Me");
    ObjHand& second = ScrAddHand(g(), Me(), "Second");
    second.Pin = 4321;
    g().MyHand = mine.HandNumber;
    ScrHandsArrange(g());
    d.Frames(40);
    ASSERT_TRUE(second.visible);
    d.Tap(static_cast<float>(second.x), static_cast<float>(second.y));
    ASSERT_EQ(KindsRightToLeft(), (std::vector<std::string>{"SprPin"}));
    ObjIconPin& pin = *Icon<ObjIconPin>();
    EXPECT_EQ(pin.MyObj, second.id);
    // It stands towards the table from the seat.
    const double inwardX = second.LenDir[2], inwardY = second.LenDir[3];
    EXPECT_GT((pin.x - second.x) * inwardX + (pin.y - second.y) * inwardY, 0);

    // Not the right PIN: the seat stays unclaimed.
    TapOn(pin);
    ASSERT_NE(g().First<ObjInput>(), nullptr);
    EXPECT_EQ(g().Dialog.Message(), "Second,#please enter your PIN");
    EXPECT_EQ(g().MyHand, 0) << "no seat is played until the PIN is accepted";
    EXPECT_EQ(g().First<ObjOptions>(), nullptr) << "the menu button steps aside while typing";
    d.P().TypeText("1111");
    d.P().PressReturn();
    d.Frames(3);
    EXPECT_EQ(g().MyHand, 0);
    EXPECT_NE(g().First<ObjOptions>(), nullptr) << "the menu button is back";

    // The seat is still the selection: its PIN icon waits for another try.
    ASSERT_NE(Icon<ObjIconPin>(), nullptr);
    TapOn(*Icon<ObjIconPin>());
    d.P().TypeText("4321");
    d.P().PressReturn();
    d.Frames(3);
    EXPECT_EQ(g().MyHand, second.HandNumber) << "the seat is claimed";
}

// On a client the seat claimed by its PIN is this device's player from now on: the client
// joins its host again under the seat's name, so that the host seats him there.
TEST_F(Icons, OnAClientASeatClaimedByItsPinJoinsTheHostAgainUnderItsName) {
    NetPeer host;
    ASSERT_EQ(ScrUdpSetup(g()), 1);
    g().SeverState = 1;
    g().NetType = NetRole::Client;
    g().HostAddress = "127.0.0.1";
    g().HostPort = host.Port();
    ObjHand& mine = ScrAddHand(g(), Me(), "Me");
    ObjHand& second = ScrAddHand(g(), Me(), "Second");
    second.Pin = 4321;
    g().MyHand = mine.HandNumber;
    ScrHandsArrange(g());
    d.Frames(40);
    host.Take();

    d.Tap(static_cast<float>(second.x), static_cast<float>(second.y));
    ASSERT_NE(Icon<ObjIconPin>(), nullptr);
    TapOn(*Icon<ObjIconPin>());
    d.P().TypeText("4321");
    d.P().PressReturn();
    d.Frames(Game::Frames(1));

    EXPECT_EQ(g().MyHand, second.HandNumber);
    EXPECT_EQ(g().SettingText("MyName"), "Second");
    std::vector<std::string> joinedAs;
    for (const rt::Datagram& j : host.Take(NetCode::Join)) {
        ASSERT_GT(j.data.size(), 5u);
        const std::string name(j.data.begin() + 5, std::find(j.data.begin() + 5, j.data.end(), 0));
        joinedAs.push_back(rt::TrimSpaces(name));
    }
    EXPECT_EQ(joinedAs, std::vector<std::string>{"Second"});
}

// Five wrong PINs in a row and the seat's PIN rests for 30 seconds: the sixth try, even the
// right PIN, is not taken and a notice says how long to wait; after the rest it is.
TEST_F(Icons, AfterFiveWrongPinsTheSeatsPinIsNotTriedFor30Seconds) {
    ObjHand& mine = ScrAddHand(g(), Me(), "Me");
    ObjHand& second = ScrAddHand(g(), Me(), "Second");
    second.Pin = 4321;
    g().MyHand = mine.HandNumber;
    ScrHandsArrange(g());
    d.Frames(40);
    auto notices = [&] {
        std::vector<std::string> out;
        for (const ObjNotify* n : g().All<ObjNotify>())
            if (!n->DrawText.empty()) out.push_back(n->DrawText[0]);
        return out;
    };
    // Types a PIN at the seat's PIN icon; false when no PIN was asked for.
    auto tryPin = [&](const char* pin) {
        for (ObjNotify* n : g().All<ObjNotify>()) g().Destroy(*n);
        d.Frames(1);
        // The seat stays selected after a try: its PIN icon waits for the next.
        if (!Icon<ObjIconPin>()) d.Tap(static_cast<float>(second.x), static_cast<float>(second.y));
        ObjIconPin* icon = Icon<ObjIconPin>();
        if (!icon) return false;
        TapOn(*icon);
        if (!g().First<ObjInput>()) return false;
        d.P().TypeText(pin);
        d.P().PressReturn();
        d.Frames(3);
        return true;
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(tryPin("1111"));
        EXPECT_EQ(notices(), (std::vector<std::string>{"Incorrect PIN"})) << i;
    }
    ASSERT_TRUE(tryPin("2222"));
    EXPECT_EQ(notices(), (std::vector<std::string>{"Too many wrong PINs."}));
    EXPECT_FALSE(tryPin("4321")) << "the sixth is not asked for";
    EXPECT_EQ(notices(), (std::vector<std::string>{"Too many wrong PINs."}));
    EXPECT_NE(g().MyHand, second.HandNumber);
    d.Frames(Game::Frames(30));
    ASSERT_TRUE(tryPin("4321"));
    EXPECT_EQ(g().MyHand, second.HandNumber) << "after the rest the right PIN claims the seat";
}

TEST_F(Icons, ASeatOfAnotherPlayerGetsNoIcons) {
    ScrAddHand(g(), Me(), "Me");
    ObjHand& theirs = ScrAddHand(g(), 22, "Bo");
    d.Frames(40);
    d.Tap(static_cast<float>(theirs.x), static_cast<float>(theirs.y));
    ASSERT_NE(theirs.State, CardState::Idle) << "the tap took the seat";
    EXPECT_TRUE(All().empty());
}

// ---- sorting by press, slide and release ----

TEST_F(Icons, ADeckIsSortedOrShuffledByTheChoiceTheFingerLiftsOver) {
    const std::vector<double> cards{30, 3, 51, 16, 0, 29, 42, 13, 7, 25};
    std::vector<double> bySuit = cards;
    std::sort(bySuit.begin(), bySuit.end());
    rt::DsNumList byNumber{cards};
    ScrSortCardsByNumber(g(), byNumber);
    struct Case {
        const char* choice;  // nullptr: the finger lifts away from the choices
        std::vector<double> want;
    };
    const std::vector<Case> cases = {
        {"SprSuit", bySuit}, {"SprNumber", byNumber.Items()}, {"SprShuffle", {}}, {nullptr, cards}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "elsewhere");
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), cards);
        d.Frames(1);
        TapTable(deck);
        ASSERT_NE(Icon<ObjIconSort>(), nullptr);
        // Where the sort icon stood: the press rebuilds the icons, so the icon itself is
        // not kept.
        const double sortX = Icon<ObjIconSort>()->x, sortY = Icon<ObjIconSort>()->y;
        d.Press(static_cast<float>(sortX), static_cast<float>(sortY));
        // The three choices stand around the sort icon, which goes with the other icons.
        EXPECT_EQ(KindsRightToLeft(),
                  (std::vector<std::string>{"SprNumber", "SprShuffle", "SprSuit"}));
        ASSERT_NE(Icon<ObjIconShuffle>(), nullptr);
        EXPECT_LT(Icon<ObjIconShuffle>()->y, sortY);
        float tx = static_cast<float>(sortX), ty = static_cast<float>(sortY + 200);
        for (ObjIconParent* i : All())
            if (c.choice && std::string(i->ImageName()) == c.choice) {
                tx = static_cast<float>(i->x);
                ty = static_cast<float>(i->y);
            }
        d.MoveTo(tx, ty, 6);
        d.Release();
        if (c.want.empty()) {
            std::vector<double> sorted = ListOf(deck);
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, bySuit);
            EXPECT_NE(ListOf(deck), cards);
        } else {
            EXPECT_EQ(ListOf(deck), c.want);
        }
        if (c.choice) {
            d.Frames(3);
            EXPECT_GT(g().Count<ObjShuffle>(), 0) << "the deck's shuffle animation plays";
        }
        // The release rebuilds the deck's own icons.
        EXPECT_EQ(KindsRightToLeft(), (std::vector<std::string>{"SprFlip", "SprSort"}));
        g().Destroy(deck);
        d.TapTable(Cx() + 120, Cy() + 200);
        d.Frames(30);
    }
}

// ---- dealing ----

TEST_F(Icons, TheDealIconGivesEveryHandACardOrAsksWhenTooFewAreLeft) {
    ObjHand& mine = ScrAddHand(g(), Me(), "Me");
    ObjHand& theirs = ScrAddHand(g(), 22, "Bo");
    d.Frames(40);
    struct Case {
        std::vector<double> deck;
        bool asks;
    };
    for (const Case& c : {Case{{1, 2, 3, 4, 5}, false}, Case{{9}, true}}) {
        SCOPED_TRACE(c.deck.size());
        const int mineBefore = mine.CardList.Size(), theirsBefore = theirs.CardList.Size();
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), c.deck);
        d.Frames(1);
        TapTable(deck);
        // With hands at the table the deck offers the deal, on its left.
        EXPECT_EQ(KindsRightToLeft(), (std::vector<std::string>{"SprFlip", "SprSort", "SprDeal"}));
        TapOn(*Icon<ObjIconDeal>());
        d.Frames(30);
        if (c.asks) {
            ASSERT_NE(g().First<ObjQuestion>(), nullptr);
            EXPECT_EQ(deck.Size(), 1) << "nothing dealt before the answer";
            for (ObjPopupParent* p : g().All<ObjPopupParent>()) g().Destroy(*p);
        } else {
            EXPECT_EQ(g().First<ObjPopupParent>(), nullptr);
            EXPECT_EQ(deck.Size(), 3);
            EXPECT_EQ(mine.CardList.Size(), mineBefore + 1);
            EXPECT_EQ(theirs.CardList.Size(), theirsBefore + 1);
        }
        g().Destroy(deck);
        d.Frames(1);
    }
}

// The short-deck question answered "Yes" by touch: the deal is settled as a release on the
// table would be, so the icons follow the emptied deck and the next start shows the dealt
// cards in the hands.
TEST_F(Icons, AYesToTheShortDeckQuestionDealsSavesAndTakesTheDealIconAway) {
    ScrAddHand(g(), Me(), "Me");
    ScrAddHand(g(), 22, "Bo");
    ScrAddHand(g(), 23, "Cy");
    d.Frames(40);
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {4, 5});
    const rt::InstId deckId = deck.id;
    d.Frames(1);
    TapTable(deck);
    ASSERT_NE(Icon<ObjIconDeal>(), nullptr);
    TapOn(*Icon<ObjIconDeal>());
    d.Frames(40);
    ObjQuestion* q = g().First<ObjQuestion>();
    ASSERT_NE(q, nullptr);
    // The lower right of the question is "Yes".
    d.Tap(static_cast<float>(g().WinW * 0.75), static_cast<float>(q->y + 20));
    d.Frames(30);
    ASSERT_EQ(g().First<ObjQuestion>(), nullptr);
    int inHands = 0;
    for (ObjHand* h : g().All<ObjHand>()) inHands += h->CardList.Size();
    EXPECT_EQ(inHands, 2);
    ASSERT_NE(g().Find<ObjDeck>(deckId), nullptr);
    EXPECT_EQ(g().Find<ObjDeck>(deckId)->Size(), 0);
    EXPECT_EQ(Icon<ObjIconDeal>(), nullptr) << "an empty deck offers no deal";

    TestDeviceOptions o;
    o.seedFolder = d.Folder();
    o.settings = {{"Tutorial", 1}};
    TestDevice again(o);
    again.GoToTable();
    EXPECT_EQ(again.G().Count<ObjHandCard>(), 2) << "the dealt cards were saved";
}

// ---- the resize handle ----

TEST_F(Icons, TheResizeHandleStopsAtTheTablesLimitsAndFitsTheView) {
    struct Case {
        double tx, ty;  // where the handle is dragged to, in table units
        double w, h;
    };
    for (const Case c : {Case{6000, 5200, TableSideMax, TableSideMax},
                         Case{-300, 50, TableSideMin, TableSideMin}, Case{1500, 900, 1500, 900}}) {
        SCOPED_TRACE(std::to_string(c.tx) + "," + std::to_string(c.ty));
        ScrFitViewToTable(g());
        d.Frames(1);
        ObjIconResizer& r = ScrCreateResizer(g());
        d.Frames(1);
        const auto to = d.OnScreen(c.tx, c.ty);
        d.Press(static_cast<float>(r.x), static_cast<float>(r.y));
        ASSERT_EQ(g().MouseSelect, r.id);
        d.MoveTo(to[0], to[1], 10);
        EXPECT_NEAR(g().TableW, c.w, 2);
        EXPECT_NEAR(g().TableH, c.h, 2);
        d.Release();
        EXPECT_NEAR(g().TableW, c.w, 2);
        EXPECT_NEAR(g().TableH, c.h, 2);
        EXPECT_EQ(g().MaxTable, std::max(g().TableW, g().TableH));
        // The view shows the whole table, centred, upright; the handle sits on its corner.
        const rt::View& v = g().TableView;
        EXPECT_NEAR(v.CentreX(), g().TableW / 2, 1e-6);
        EXPECT_NEAR(v.CentreY(), g().TableH / 2, 1e-6);
        EXPECT_EQ(v.angle, 0);
        EXPECT_NEAR(std::max(g().TableW * 1.5 / v.w, g().TableH * 1.5 / v.h), 1, 1e-9);
        const auto corner = d.OnScreen(g().TableW, g().TableH);
        EXPECT_NEAR(r.x, corner[0], 1e-6);
        EXPECT_NEAR(r.y, corner[1], 1e-6);
        // A tap elsewhere ends the resize: the handle pops away.
        const int spr = r.sprite;
        d.Tap(20, static_cast<float>(g().WinH / 2));
        EXPECT_EQ(g().Count<ObjIconResizer>(), 0);
        bool popped = false;
        for (ObjTween* p : g().All<ObjTween>()) popped = popped || p->sprite == spr;
        EXPECT_TRUE(popped);
        d.Frames(30);
    }
}

TEST_F(Icons, ShrinkingTheTableBringsTheCardsOutsideBackIn) {
    ScrFitViewToTable(g());
    ObjCard& far = Card(g().TableW - 60, g().TableH - 80, 5);
    ObjDeck& deck = ScrCreateDeck(g(), g().TableW * 0.8, g().TableH * 0.3, {1, 2});
    ObjCard& near = Card(200, 200, 6);
    d.Frames(1);
    ObjIconResizer& r = ScrCreateResizer(g());
    d.Frames(1);
    const auto to = d.OnScreen(g().TableW / 2, g().TableH / 2);
    d.Press(static_cast<float>(r.x), static_cast<float>(r.y));
    d.MoveTo(to[0], to[1], 10);
    d.Release();
    d.Frames(40);
    for (const ObjCardDeckParent* c :
         {static_cast<ObjCardDeckParent*>(&far), static_cast<ObjCardDeckParent*>(&deck)}) {
        EXPECT_EQ(c->State, CardState::Idle);
        EXPECT_GE(c->x, 0);
        EXPECT_LE(c->x, g().TableW);
        EXPECT_GE(c->y, 0);
        EXPECT_LE(c->y, g().TableH);
    }
    EXPECT_EQ(near.x, 200) << "what lay inside stays";
    EXPECT_EQ(near.y, 200);
}

// ---- the menu button and the feedback icon ----

TEST_F(Icons, ATurnTakesTheIconsAndTheHandleAwayAndTheMenuButtonFollowsIt) {
    ASSERT_EQ(g().Count<ObjOptions>(), 1);
    const ObjOptions& o = *g().First<ObjOptions>();
    EXPECT_EQ(o.x, g().WinW - OptionsMargin);
    EXPECT_EQ(o.y, OptionsMargin);
    ScrCreateOptions(g());
    g().Create<ObjOptions>(100, 100);
    d.Frames(1);
    EXPECT_EQ(g().Count<ObjOptions>(), 1) << "never two";
    // Made again (as when a menu or the text input closes), it slides down from above.
    g().Destroy(*g().First<ObjOptions>());
    ScrCreateOptions(g());
    const int spr = g().First<ObjOptions>()->sprite;
    d.Frames(12);
    const ObjTween* slide = nullptr;
    for (ObjTween* p : g().All<ObjTween>())
        if (p->sprite == spr) slide = p;
    ASSERT_NE(slide, nullptr);
    EXPECT_GT(slide->y, ButtonSlideFrom);
    EXPECT_LT(slide->y, OptionsMargin);
    d.Frames(60);
    EXPECT_EQ(g().First<ObjOptions>()->alpha, 1) << "in place and shown";

    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    d.Frames(1);
    TapTable(deck);
    ASSERT_FALSE(All().empty());
    ScrCreateResizer(g());
    d.Frames(1);
    d.Turn(0, 1280, 720);
    d.Frames(3);
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(g().Count<ObjIconResizer>(), 0);
    ASSERT_EQ(g().Count<ObjOptions>(), 1);
    EXPECT_EQ(g().First<ObjOptions>()->x, 1280 - OptionsMargin);
    // The selection gets its icons again with the next release.
    d.TapTable(Cx() + 150, Cy() + 150);
    TapTable(deck);
    EXPECT_FALSE(All().empty());
}

TEST(IconsOnTheTitle, AFirstRunHasNoFeedbackIconAndALaterOneOpensTheFeedbackAtTheTable) {
    {
        TestDevice first;
        ASSERT_TRUE(first.RunUntilRoom(RoomTitle));
        first.Frames(1);
        EXPECT_EQ(first.G().Count<ObjIconFeedback>(), 0);
    }
    TestDeviceOptions o;
    o.settings = {{"Tutorial", 1}};
    TestDevice d(o);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    d.Frames(1);
    ASSERT_EQ(d.G().Count<ObjIconFeedback>(), 1);
    // It stands in the bottom-right corner: a tap there asks for the feedback menu.
    d.Tap(static_cast<float>(d.G().WinW - 20), static_cast<float>(d.G().WinH - 20));
    EXPECT_EQ(d.G().ViewFeedback, 1);
    ASSERT_TRUE(d.RunUntilRoom(RoomTable));
    d.Frames(3);
    EXPECT_EQ(d.G().ViewFeedback, 0) << "the table room took the request";

    TestDevice other(o);
    ASSERT_TRUE(other.RunUntilRoom(RoomTitle));
    other.Frames(1);
    other.Tap(static_cast<float>(other.G().WinW / 2), static_cast<float>(other.G().WinH / 2));
    EXPECT_EQ(other.G().ViewFeedback, 0) << "a tap elsewhere on the title";
}

}  // namespace
