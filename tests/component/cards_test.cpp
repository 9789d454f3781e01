// Cards and decks on the table: how they are drawn, taken off a deck, sorted and shuffled,
// and how a fresh table starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "game/View.h"
#include "input/Carry.h"
#include "input/Delete.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"
#include "tests/support/TestDevice.h"
#include "ui/Popup.h"

namespace {

struct Rgb {
    int r, g, b;
};
Rgb Split(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255),
            static_cast<int>(argb & 255)};
}
// The table's own colour under the overlay (about 22 59 83).
bool IsTable(uint32_t argb) {
    const Rgb c = Split(argb);
    return std::abs(c.r - 0x22) < 12 && std::abs(c.g - 0x59) < 12 && std::abs(c.b - 0x83) < 12;
}
// The dark blue of the card back's pattern.
bool IsBackBlue(uint32_t argb) {
    const Rgb c = Split(argb);
    return c.r < 0x30 && c.g < 0x48 && c.b > 0x5a && c.b < 0x80;
}
// The white of a card's face or rim.
bool IsCardWhite(uint32_t argb) {
    const Rgb c = Split(argb);
    return c.r > 0xd8 && c.g > 0xd8 && c.b > 0xd0;
}
// Orange-brown: the highlight colour at full strength.
bool IsHighlight(uint32_t argb) {
    const Rgb c = Split(argb);
    return c.r > c.b + 40 && c.g > c.b;
}
// How much warmer (towards the highlight's orange) a pixel is than another.
int Warmth(uint32_t argb, uint32_t than) {
    const Rgb a = Split(argb), b = Split(than);
    return (a.r - a.b) - (b.r - b.b);
}

// The folder for pictures the tests leave behind for people to look at.
std::string ArtefactFolder() {
    const std::filesystem::path dir =
        std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The table room of a returning player (no first-run panels), with the fresh pack cleared
// away so that each test lays out its own table.
class Table : public ::testing::Test {
  protected:
    Table() { d.GoToEmptyTable(); }
    Game& g() { return d.G(); }
    void Clear() {
        for (ObjCardHandParent* c : g().All<ObjCardHandParent>()) g().Destroy(*c);
        g().TableRedraw = true;
        d.Frames(1);
    }
    // Zooms the view in on a table point: w table units across the window.
    void Zoom(double cx, double cy, double w) { d.ViewTable(cx, cy, w); }
    double Cx() { return g().TableView.CentreX(); }
    double Cy() { return g().TableView.CentreY(); }
    // Screen pixels per table unit.
    double S() { return g().WinW / g().TableView.w; }
    // First column from x0 towards x1 (inclusive) on row y whose pixel passes `is`; -1 if none.
    int FirstX(int y, int x0, int x1, const std::function<bool(uint32_t)>& is) {
        const int step = x1 >= x0 ? 1 : -1;
        for (int x = x0; x != x1 + step; x += step)
            if (is(d.Pixel(x, y))) return x;
        return -1;
    }
    int FirstY(int x, int y0, int y1, const std::function<bool(uint32_t)>& is) {
        for (int y = y0; y <= y1; ++y)
            if (is(d.Pixel(x, y))) return y;
        return -1;
    }
    TestDevice d;
};

// ---- drawing ----

TEST_F(Table, DeckShowsUpToTwoEdgesWithItsTopCardOneStepFurtherPerEdge) {
    const int cx = g().WinW / 2, cy = g().WinH / 2;
    const double stepPx = 2 * 3.6 * std::sqrt(0.5);  // one step along each axis at 3.6 px/unit
    auto notTable = [](uint32_t p) { return !IsTable(p); };
    // How far the pile reaches across and down: the bottom card lies at the deck's place,
    // the top card one step further right and down per edge under it.
    auto extent = [&](const std::function<void()>& lay) {
        Clear();
        Zoom(Cx(), Cy(), 200);
        lay();
        d.Frames(1);
        const int left = FirstX(cy, 0, cx, notTable),
                  right = FirstX(cy, g().WinW - 1, cx, notTable);
        const int top = FirstY(cx, 0, cy, notTable);
        int bottom = g().WinH - 1;
        while (bottom > cy && IsTable(d.Pixel(cx + 20, bottom))) --bottom;
        return std::array<int, 3>{right - left, bottom - top, left};
    };
    auto deckOf = [&](int n) {
        return [&, n] {
            std::vector<double> cards;
            for (int i = 0; i < n; ++i) cards.push_back(i);
            ScrCreateDeck(g(), Cx(), Cy(), cards);
        };
    };
    const auto card = extent([&] { g().Create<ObjCard>(Cx(), Cy()); });
    const auto one = extent(deckOf(1));
    EXPECT_EQ(one, card) << "a deck of one looks like one loose card";
    EXPECT_NEAR(card[0], 50 * S(), 4);

    struct Case {
        int cards, edges;
    };
    for (Case c : {Case{2, 1}, Case{3, 2}, Case{7, 2}, Case{52, 2}}) {
        const auto e = extent(deckOf(c.cards));
        EXPECT_EQ(e[2], one[2]) << c.cards << " cards: the bottom card stays at the deck's place";
        EXPECT_NEAR(e[0] - one[0], c.edges * stepPx, 1.5) << c.cards << " cards, across";
        EXPECT_NEAR(e[1] - one[1], c.edges * stepPx, 1.5) << c.cards << " cards, down";
    }
    d.Screenshot(ArtefactFolder() + "/deck_of_52.png");
}

TEST_F(Table, EmptyDeckShowsItsShadowOnlyFaceDownOrHighlighted) {
    Zoom(Cx(), Cy(), 200);
    const int cx = g().WinW / 2, cy = g().WinH / 2;
    ObjDeck& down = ScrCreateDeck(g(), Cx(), Cy(), {});
    d.Frames(1);
    const Rgb shadow = Split(d.Pixel(cx, cy));
    EXPECT_LT(shadow.b, 0x60) << "a face-down empty deck leaves a dark shadow";
    EXPECT_FALSE(IsHighlight(d.Pixel(cx, cy)));

    down.Facing = 1;  // turned over, as the flip icon does
    g().TableRedraw = true;
    d.Frames(1);
    const uint32_t up = d.Pixel(cx, cy);
    EXPECT_GT(Split(up).b, 0x60) << "no shadow";
    EXPECT_FALSE(IsTable(up)) << "only the outline the table draws under every deck";

    // Dragged off as it is, the empty deck itself is carried, highlighted: its shadow now
    // takes the highlight colour, on the screen layer.
    down.Facing = 0;
    g().TableRedraw = true;
    d.Frames(1);
    const uint32_t black = d.Pixel(cx, cy);
    down.State = CardState::Pressed;  // the finger went down on it
    ScrGetCardsFromDeck(g(), down);
    d.Frames(1);
    EXPECT_EQ(g().Count<ObjCard>(), 0);
    EXPECT_EQ(down.State, CardState::Carried);
    EXPECT_EQ(down.blend, g().SelectCol);
    EXPECT_GT(Warmth(d.Pixel(cx, cy), black), 12);
    EXPECT_LT(Split(d.Pixel(cx, cy)).b, 0x60) << "still a shadow";
    EXPECT_TRUE(IsTable(d.Pixel(cx - static_cast<int>(30 * S()), cy)));
}

TEST_F(Table, DeckOutlineLiesUnderEveryDeckAtRestInTheHighlightColour) {
    Zoom(Cx(), Cy(), 200);
    const int cx = g().WinW / 2, cy = g().WinH / 2;
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {});
    deck.Facing = 1;
    d.Frames(1);
    // The outline's rim, just inside the card's size, shows the highlight colour.
    const int rim = FirstX(cy, 0, cx, [](uint32_t p) { return !IsTable(p); });
    ASSERT_GT(rim, 0);
    const uint32_t table = d.Pixel(rim - 4, cy);
    EXPECT_GT(Warmth(d.Pixel(rim + 1, cy), table), 15);
    EXPECT_GT(Warmth(d.Pixel(cx, cy), table), 15);
    EXPECT_NEAR(rim, cx - 25 * S(), 3 * S());
    // Carried away, the deck leaves no outline behind.
    deck.State = CardState::Pressed;
    ScrGetCardsFromDeck(g(), deck);
    g().ZoomX = 300;  // the finger carried it to the right
    d.Frames(1);
    EXPECT_TRUE(IsTable(d.Pixel(cx, cy)));
    EXPECT_FALSE(IsTable(d.Pixel(cx + 300, cy)));
}

// ---- taking cards off a deck ----

class DeckPull : public Table {
  protected:
    ObjDeck& Deck(std::vector<double> cards) {
        ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), cards);
        d.Frames(1);
        return deck;
    }
    void Drag(ObjDeck& deck) { ScrGetCardsFromDeck(g(), deck); }
};

TEST_F(DeckPull, PressedDeckGivesItsTopCardToTheFinger) {
    ObjDeck& deck = Deck({10, 11, 12, 13, 14});
    deck.State = CardState::Pressed;  // the finger went down on it
    Drag(deck);
    ASSERT_EQ(g().Count<ObjCard>(), 1);
    ObjCard& card = *g().First<ObjCard>();
    EXPECT_EQ(card.ImgNum, 14);
    EXPECT_EQ(card.ListIndex, 4);
    EXPECT_EQ(card.MyDeck, deck.id);
    EXPECT_EQ(deck.CardList.Items(), (std::vector<double>{10, 11, 12, 13}));
    EXPECT_EQ(card.State, CardState::Carried);
    const auto at = d.OnScreen(deck.x, deck.y);
    EXPECT_DOUBLE_EQ(card.x, at[0]);
    EXPECT_DOUBLE_EQ(card.y, at[1]);
    EXPECT_DOUBLE_EQ(card.xscale, S());
    // The screen layer carries it, the table layer keeps the deck, back at rest.
    ObjGuiLayerEnd* end = g().First<ObjGuiLayerEnd>();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->FocusObj, card.id);
    EXPECT_EQ(g().MouseSelect, end->id);
    EXPECT_EQ(deck.State, CardState::Idle);
    EXPECT_EQ(deck.blend, rt::White);
    EXPECT_EQ(g().Count<ObjDelete>(), 1);  // the trash target shows while carrying
}

TEST_F(DeckPull, CarriedCardIsDrawnHighlightedOnTheScreenLayer) {
    Zoom(Cx(), Cy(), 200);
    ObjDeck& deck = Deck({10, 11, 12, 13, 14});
    deck.Facing = 1;
    deck.State = CardState::Pressed;
    Drag(deck);
    ObjCard& card = *g().First<ObjCard>();
    g().ZoomX = 150;  // the finger carried it right of the deck
    d.Frames(1);
    const int cy = g().WinH / 2;
    // The card's highlighted face where the finger is; the deck's white face stays put.
    EXPECT_TRUE(IsHighlight(d.Pixel(static_cast<int>(card.x) + 150 - 70, cy - 100)));
    EXPECT_TRUE(IsCardWhite(d.Pixel(g().WinW / 2 - 70, cy - 100)));
}

TEST_F(DeckPull, SelectedDeckGivesItsSelectionWindowFannedBy5Pixels) {
    ObjDeck& deck = Deck({1, 2, 3, 4, 5, 6});
    deck.State = CardState::Selected;
    deck.SelectStart = 1;
    deck.SelectSize = 3;
    Drag(deck);
    std::vector<ObjCard*> cards = g().All<ObjCard>();
    ASSERT_EQ(cards.size(), 3u);
    const auto at = d.OnScreen(deck.x, deck.y);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cards[i]->ImgNum, 2 + i);
        EXPECT_EQ(cards[i]->ListIndex, 1);
        EXPECT_DOUBLE_EQ(cards[i]->x, at[0] + 5 * i);
        EXPECT_DOUBLE_EQ(cards[i]->y, at[1] + 5 * i);
    }
    EXPECT_EQ(g().First<ObjGuiLayerEnd>()->FocusObj, cards[0]->id);
    EXPECT_EQ(deck.CardList.Items(), (std::vector<double>{1, 5, 6}));
}

TEST_F(DeckPull, UnconfirmedDeckGivesNothingAndAClientsCardsWaitForTheHost) {
    ObjDeck& deck = Deck({1, 2, 3});
    deck.Valid = 0;  // a client's change the host has not confirmed
    deck.State = CardState::Pressed;
    Drag(deck);
    EXPECT_EQ(g().Count<ObjCard>(), 0);
    EXPECT_EQ(deck.Size(), 3);
    EXPECT_EQ(deck.State, CardState::Idle);

    g().NetType = NetRole::Client;
    deck.Valid = 1;
    deck.State = CardState::Pressed;
    Drag(deck);
    ASSERT_EQ(g().Count<ObjCard>(), 1);
    const ObjCard& taken = *g().First<ObjCard>();
    EXPECT_EQ(taken.Valid, 0);
    EXPECT_EQ(taken.NetId, -taken.id) << "a client's own card until the host confirms it";
    EXPECT_EQ(deck.Valid, 0);
    EXPECT_EQ(deck.NetId, deck.id) << "made before the device joined";
}

// ---- the stacked-cards notice ----

TEST_F(Table, CardsStackedNoticeShowsOnceOverTheCardAndDriftsUp) {
    ObjCard& a = g().Create<ObjCard>(Cx() - 40, Cy());
    ObjCard& b = g().Create<ObjCard>(Cx() + 40, Cy());
    d.Frames(1);
    a.alarm[0] = g().Frames(0.5);  // as a drop within 15 units of another card does
    d.Frames(g().Frames(0.5) - 1);
    EXPECT_EQ(g().Count<ObjNotify>(), 0);
    d.Frames(1);
    ASSERT_EQ(g().Count<ObjNotify>(), 1);
    const ObjNotify& n = *g().First<ObjNotify>();
    EXPECT_EQ(n.DrawText, (std::vector<std::string>{"Cards stacked", "in same place"}));
    const auto at = d.OnScreen(a.x, a.y);
    const double w = g().GuiScale * 300, h = g().GuiScale * 150;
    EXPECT_NEAR(n.x + n.BoxW / 2, at[0], 2);
    EXPECT_NEAR(n.y + n.BoxH / 2, at[1], 2);
    EXPECT_DOUBLE_EQ(n.BoxW, w);
    EXPECT_DOUBLE_EQ(n.BoxH, h);
    const double y0 = n.y;
    b.alarm[0] = 1;  // a second stack while the notice shows: no second notice
    d.Frames(10);
    EXPECT_EQ(g().Count<ObjNotify>(), 1);
    EXPECT_LT(n.y, y0 - 5);  // drifting upwards
    d.Frames(g().Frames(2));
    EXPECT_EQ(g().Count<ObjNotify>(), 0);
    // Another notice on screen does not hold this one back.
    ScrNotify(g(), 100, 100, "Wrong PIN", 200, 100, 0, -1, g().Frames(2));
    b.alarm[0] = 1;
    d.Frames(1);
    EXPECT_EQ(g().Count<ObjNotify>(), 2);
}

// ---- the shuffle animation ----

// Counts how often the table image is rendered.
struct ObjTableDraws : rt::Instance {
    int draws = 0;
    void DrawTable(Game&) override { ++draws; }
};

TEST_F(Table, ShuffleSlidesSixImagesSideToSideThenRedrawsTheTable) {
    std::vector<double> pack;
    for (int i = 0; i < 52; ++i) pack.push_back(i);
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), pack);
    ObjTableDraws& table = g().Create<ObjTableDraws>(0, 0);
    d.Frames(1);
    const int cx = g().WinW / 2, cy = g().WinH / 2;
    const double halfW = g().SpriteW(ScrCardSprites(g()).SprCardBack) * S() / 2;
    const int beyondRight = cx + static_cast<int>(1.6 * halfW);
    ASSERT_TRUE(IsTable(d.Pixel(beyondRight, cy)));

    struct Seen {
        rt::InstId id;
        int frame, depth;
        double side = 0;
        double far = 0, drift = 0;  // furthest across and along the other axis
    };
    std::vector<Seen> seen;
    std::vector<int> redraws;
    const size_t soundsBefore = d.P().SoundsPlayed().size();
    int drawsBefore = table.draws;
    bool shownRight = false;
    deck.alarm[0] = 1;  // as the shuffle icon does, after it reorders the deck
    for (int f = 1; f <= 70; ++f) {
        d.Frames(1);
        for (ObjShuffle* img : g().All<ObjShuffle>()) {
            auto it = std::find_if(seen.begin(), seen.end(),
                                   [&](const Seen& s) { return s.id == img->id; });
            if (it == seen.end()) {
                seen.push_back({img->id, f, img->depth});
                continue;
            }
            if (it->side == 0 && f - it->frame == 4) it->side = img->x - cx;
            it->far = std::max(it->far, std::abs(img->x - cx));
            it->drift = std::max(it->drift, std::abs(img->y - cy));
        }
        if (table.draws != drawsBefore) redraws.push_back(f);
        drawsBefore = table.draws;
        if (f == 12) shownRight = !IsTable(d.Pixel(beyondRight, cy));
    }
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].frame, 1 + static_cast<int>(i) * g().Frames(0.1)) << i;
        EXPECT_EQ(seen[i].depth, -1 - static_cast<int>(i)) << i;
        // Even images slide right, odd ones left (the deck is not turned).
        if (i % 2 == 0)
            EXPECT_GT(seen[i].side, 1) << i;
        else
            EXPECT_LT(seen[i].side, -1) << i;
        EXPECT_NEAR(seen[i].far, halfW, 1.5) << i << ": half its width aside at most";
        EXPECT_LT(seen[i].drift, 0.5) << i;
    }
    EXPECT_EQ(seen[5].frame - seen[0].frame, g().Frames(0.5));
    EXPECT_EQ(redraws, (std::vector<int>{1 + g().Frames(0.7)}));
    EXPECT_TRUE(shownRight) << "half a card aside at the top of its slide";
    EXPECT_EQ(g().Count<ObjShuffle>(), 0) << "every image ends after its slide";
    EXPECT_TRUE(IsTable(d.Pixel(beyondRight, cy)));
    const std::vector<std::string>& sounds = d.P().SoundsPlayed();
    EXPECT_EQ(std::count(sounds.begin() + soundsBefore, sounds.end(), "SndCard"), 6);
}

TEST_F(Table, ShuffleImagesShowTheBlankFaceOfAFaceUpDeckAndEndOnATurn) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    deck.Facing = 1;
    d.Frames(1);
    deck.alarm[0] = 1;
    d.Frames(1);
    ObjShuffle* img = g().First<ObjShuffle>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->sprite, ScrCardSprites(g()).SprCardBlank);
    EXPECT_EQ(img->SprBg, ScrCardSprites(g()).SprCardFaceBg);
    EXPECT_EQ(img->SprBgFrame, 4) << "the plain background under a blank face";
    EXPECT_DOUBLE_EQ(img->xscale, S());
    d.Turn(0, 1280, 720);
    d.Frames(2);
    EXPECT_EQ(g().Count<ObjShuffle>(), 0);
}

// ---- a fresh table ----

TEST(FreshTable, FirstStartShowsOneShuffledPackFaceDownAtTheCentreOfTheView) {
    for (int jokers : {0, 1}) {
        TestDevice d;
        d.RunUntilRoom(RoomTitle);
        d.G().MapSettings.Set("Jokers", jokers);
        d.GoToTable();
        d.DismissTutorial();  // the first-run panels, two taps
        Game& g = d.G();
        ASSERT_EQ(g.Count<ObjDeck>(), 1);
        EXPECT_EQ(g.Count<ObjCard>(), 0);
        const ObjDeck& deck = *g.First<ObjDeck>();
        EXPECT_DOUBLE_EQ(deck.x, g.TableView.CentreX());
        EXPECT_DOUBLE_EQ(deck.y, g.TableView.CentreY());
        EXPECT_EQ(deck.Facing, 0);
        const size_t n = jokers ? 54 : 52;
        std::vector<double> cards = deck.CardList.Items();
        ASSERT_EQ(cards.size(), n);
        std::vector<double> sorted = cards;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(sorted[i], static_cast<double>(i));
        EXPECT_NE(cards, sorted);
        // The screen shows the pile's back at the centre, its left side where a card's is.
        const double s = g.WinW / g.TableView.w;
        const int cx = g.WinW / 2, cy = g.WinH / 2;
        int blue = 0;
        for (int x = cx - 20; x <= cx + 20; ++x) blue += IsBackBlue(d.Pixel(x, cy));
        EXPECT_GT(blue, 10);
        int left = cx;
        while (left > 0 && !IsTable(d.Pixel(left - 1, cy))) --left;
        EXPECT_NEAR(left, cx - 25 * s, 2);
        if (jokers == 0) d.Screenshot(ArtefactFolder() + "/fresh_table.png");
    }
}

// ---- a table as a person sees it ----

TEST_F(Table, ScreenshotOfCardsFaceUpAndDownAndDecks) {
    Zoom(Cx(), Cy(), 300);
    const double s = S();
    ObjCard& up = g().Create<ObjCard>(Cx() - 70, Cy() - 100);
    up.ImgNum = 0;
    up.Facing = 1;
    ObjCard& turned = g().Create<ObjCard>(Cx() + 70, Cy() - 100);
    turned.ImgNum = 1;
    turned.Facing = 1;
    turned.angle = 30;
    ObjCard& down = g().Create<ObjCard>(Cx() + 70, Cy() + 100);
    down.ImgNum = 5;
    std::vector<double> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(40 + i);
    ObjDeck& pile = ScrCreateDeck(g(), Cx() - 70, Cy() + 100, ten);
    pile.Facing = 1;  // its top card, 49, shows its face
    d.Frames(1);
    EXPECT_TRUE(d.Screenshot(ArtefactFolder() + "/table_cards.png"));

    auto at = [&](double tx, double ty) {
        const auto p = d.OnScreen(tx, ty);
        return d.Pixel(static_cast<int>(p[0]), static_cast<int>(p[1]));
    };
    // Face up: white faces; face down: the back's blue; table colour between them.
    int white = 0, blue = 0;
    for (int k = -10; k <= 10; ++k) {
        white += IsCardWhite(at(up.x - 20, up.y + k));
        blue += IsBackBlue(at(down.x + k, down.y + 10));
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(blue, 5);
    // The ace of spades shows its big black pip in the middle of its face.
    const Rgb pip = Split(at(up.x, up.y));
    EXPECT_LT(pip.r + pip.g + pip.b, 150);
    EXPECT_TRUE(IsTable(at(Cx(), Cy())));
    // The turned card's corner turned with it: its unturned top-left corner is table.
    EXPECT_TRUE(IsTable(at(turned.x - 24, turned.y - 34)));
    EXPECT_FALSE(IsTable(at(turned.x, turned.y)));
    // The face-up pile shows a white face offset two steps down-right over two edges.
    const auto p = d.OnScreen(pile.x, pile.y);
    const int row = static_cast<int>(p[1]);
    int left = static_cast<int>(p[0]);
    while (!IsTable(d.Pixel(left - 1, row))) --left;
    int right = static_cast<int>(p[0]);
    while (!IsTable(d.Pixel(right + 1, row))) ++right;
    EXPECT_NEAR(left, p[0] - 25 * s, 2);
    EXPECT_NEAR(right, p[0] + 25 * s + 4 * s * std::sqrt(0.5), 2);
    int pileWhite = 0, pileBlue = 0;
    for (int k = -10; k <= 10; ++k) {
        pileWhite += IsCardWhite(at(pile.x - 20, pile.y + k));
        pileBlue += IsBackBlue(at(pile.x + k, pile.y + 10));
    }
    EXPECT_GT(pileWhite, 10) << "a face-up pile shows its top card's face";
    EXPECT_EQ(pileBlue, 0);
}

// ---- sorting ----

TEST(DeckSort, ByNumberAndBySuit) {
    struct Case {
        std::vector<double> deck, byNumber, bySuit;
    };
    const Case cases[] = {
        {{13, 0, 53, 26, 1, 52}, {0, 13, 26, 1, 52, 53}, {0, 1, 13, 26, 52, 53}},
        {{}, {}, {}},
        {{53, 52}, {52, 53}, {52, 53}},
        {{51, 38, 25, 12, 0}, {0, 12, 25, 38, 51}, {0, 12, 25, 38, 51}},
        {{14, 1, 1, 53, 52, 53}, {1, 1, 14, 52, 53, 53}, {1, 1, 14, 52, 53, 53}},
        {{39, 40, 26, 27, 13, 14, 0, 1},
         {0, 13, 26, 39, 1, 14, 27, 40},
         {0, 1, 13, 14, 26, 27, 39, 40}},
    };
    TestDevice d;
    for (const Case& c : cases) {
        ObjDeck& deck = ScrCreateDeck(d.G(), 0, 0, c.deck);
        ScrSortCardsByNumber(d.G(), deck.CardList);
        EXPECT_EQ(deck.CardList.Items(), c.byNumber);
        deck.CardList = rt::DsNumList(c.deck);
        ScrSortCardsBySuit(d.G(), deck);
        EXPECT_EQ(deck.CardList.Items(), c.bySuit);
    }
}

TEST_F(Table, HandSortsByNumberTheSameWayAndDropsCardsThatAreGone) {
    ObjHand& hand = ScrAddHand(g(), static_cast<int64_t>(g().Setting("TempId")), "Me");
    for (int n : {13, 0, 53, 26, 1, 52, 40}) {
        ObjCard& c = g().Create<ObjCard>(Cx(), Cy());
        c.ImgNum = n;
        ScrCard2Hand(g(), c, hand);
    }
    // A card that left the hand's list without the list knowing.
    const rt::InstId gone = hand.CardList.Get(0, rt::None);
    g().Destroy(gone);
    hand.CardList.Insert(0, gone);
    ScrSortCardsByNumber(g(), hand.CardList);
    std::vector<int> numbers;
    for (rt::InstId id : hand.CardList) numbers.push_back(g().Find<ObjHandCard>(id)->ImgNum);
    EXPECT_EQ(numbers, (std::vector<int>{0, 13, 26, 1, 52, 53}));
}

TEST_F(Table, SortedFaceUpDeckShowsItsNewTopCard) {
    Zoom(Cx(), Cy(), 200);
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {51, 0});
    deck.Facing = 1;
    d.Frames(1);
    // The top card's middle, two steps down and right of the deck's place.
    const auto mid = d.OnScreen(Cx() + std::sqrt(2.0), Cy() + std::sqrt(2.0));
    const Rgb ace = Split(d.Pixel(static_cast<int>(mid[0]), static_cast<int>(mid[1])));
    EXPECT_LT(ace.r + ace.g + ace.b, 150) << "the ace of spades' pip";
    ScrSortCardsBySuit(g(), deck);  // as the suit icon does
    d.Frames(1);
    EXPECT_EQ(deck.Top(), 51);
    const Rgb king = Split(d.Pixel(static_cast<int>(mid[0]), static_cast<int>(mid[1])));
    EXPECT_GT(std::abs(king.r - ace.r) + std::abs(king.g - ace.g) + std::abs(king.b - ace.b), 60);
}

TEST(DeckSort, FullPackByNumberRunsRankByRankJokersOnTop) {
    TestDevice d;
    d.G().MapSettings.Set("Jokers", 1);
    ObjDeck& deck = ScrCreateDeck(d.G(), 0, 0, ScrShuffledPack(d.G()));
    ScrSortCardsByNumber(d.G(), deck.CardList);
    std::vector<double> want;
    for (int r = 0; r < 13; ++r)
        for (int s = 0; s < 4; ++s) want.push_back(13 * s + r);
    want.push_back(52);
    want.push_back(53);
    EXPECT_EQ(deck.CardList.Items(), want);
    EXPECT_EQ(deck.Top(), 53);
}

}  // namespace
