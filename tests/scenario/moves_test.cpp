// Moves played by animation proxies: the object jumps to its end and hides, its proxy flies
// from the old look to the new, and the object shows again when its last proxy ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "game/View.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Tween.h"
#include "tests/support/TestDevice.h"

namespace {

// At 60 frames a second, 0.4 s is 24 frames. The tests count their waits in multiples of this.
constexpr int D = 24;  // 0.4 s, the card move

// Accepts a channel up to 11 away from the table colour, so red may run from 23 to 45.
bool IsTable(uint32_t argb) {
    const int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    return std::abs(r - 0x22) < 12 && std::abs(g - 0x59) < 12 && std::abs(b - 0x83) < 12;
}
// Cannot be true together with IsTable: that one needs green of at least 78, while this one stops
// at 71.
bool IsBackBlue(uint32_t argb) {
    const int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    return r < 0x30 && g < 0x48 && b > 0x5a && b < 0x80;
}
// A proxy's card in flight is tinted with the highlight: warmer than the table.
bool IsWarm(uint32_t argb) {
    // The plain table gives 34 - 131 = -97, and even at the edges of IsTable's tolerance the
    // difference is -75, well below the limit of -40.
    const int r = (argb >> 16) & 255, b = argb & 255;
    return r - b > -40;
}

class Moves : public ::testing::Test {
  protected:
    Moves() { d.GoToEmptyTable(); }
    Game& g() { return d.G(); }
    double Cx() { return g().TableView.CentreX(); }
    double Cy() { return g().TableView.CentreY(); }

    ObjCard& Card(double tx, double ty) {
        ObjCard& c = g().Create<ObjCard>(tx, ty);
        // The card is put straight into the game here, so the helper asks for the table to be
        // redrawn itself.
        g().TableRedraw = true;
        return c;
    }
    // Moves a table card to (tx, ty) as a drop does: the card jumps there at once, and its
    // proxy, with the card's look on the screen, flies from the old screen place.
    void MoveCard(ObjCard& c, double tx, double ty, int duration = D) {
        // Both ends are converted to window places first, because the proxy flies in window
        // coordinates while the card lives in table coordinates.
        const auto from = ScrGetWinPos(g(), c.x, c.y);
        const auto to = ScrGetWinPos(g(), tx, ty);
        c.x = to[0];
        c.y = to[1];
        // Window pixels per table unit: a window 720 wide showing 1440 units gives 0.5. The proxy
        // copies the object's pose when it is made, so the card must have its on-screen size and
        // place during the call.
        c.xscale = c.yscale = g().WinW / g().TableView.w;
        ScrSetTween(g(), c, ScrCardSprites(g()).SprCardBackBg, rt::EaseKind::QuartIn, duration,
                    {{TweenProp::X, from[0], to[0]}, {TweenProp::Y, from[1], to[1]}});
        // Back to table coordinates once the proxy has its copy. Left in window coordinates, the
        // card would show up at the wrong place and size when the move ends.
        c.x = tx;
        c.y = ty;
        c.xscale = c.yscale = 1;
        g().TableRedraw = true;
    }
    // Takes a table position and finds the window pixel that shows it.
    uint32_t PixelAt(double tx, double ty) {
        const auto p = d.OnScreen(tx, ty);
        return d.Pixel(static_cast<int>(p[0]), static_cast<int>(p[1]));
    }
    int Proxies() { return g().Count<ObjTween>(); }
    TestDevice d;
};

TEST_F(Moves, TwoMovesOfOneCardPlayOneAfterTheOther) {
    ObjCard& c = Card(Cx() - 100, Cy() - 150);
    d.Frames(1);
    const double midX = Cx() + 100, midY = Cy() - 150, endX = Cx(), endY = Cy() + 150;
    MoveCard(c, midX, midY);
    MoveCard(c, endX, endY);
    std::vector<ObjTween*> ps = ScrTweensOf(g(), c.id);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0]->TweenNum, 1);
    EXPECT_EQ(ps[1]->TweenNum, 2);
    EXPECT_EQ(c.TweenCount, 2);
    // A move is freed when it ends: it is looked up by id in every frame.
    const rt::InstId firstId = ps[0]->id, secondId = ps[1]->id;
    // The second proxy's start is the window place of the middle point, not of the card's first
    // place.
    const double secondStart = ps[1]->x;

    // The first move plays; the second waits hidden where it will start; the card is
    // nowhere on the table while its moves play.
    int frames = 0;
    bool sawFirstInFlight = false;
    // The limit of 3 * D frames ends the loop even if the first proxy stays, and the frame count
    // below then fails.
    while (g().Find<ObjTween>(firstId) && frames < 3 * D) {
        d.Frames(1);
        ++frames;
        const ObjTween* second = g().Find<ObjTween>(secondId);
        ASSERT_NE(second, nullptr);
        // This holds in the last pass too, when the first proxy has just gone: the second begins
        // to show in a later frame.
        EXPECT_FALSE(second->visible);
        EXPECT_DOUBLE_EQ(second->x, secondStart);
        EXPECT_EQ(c.alpha, 0);
        // The card already has its end position here, so only its alpha of 0 keeps that spot bare.
        EXPECT_TRUE(IsTable(PixelAt(endX, endY)));
        const ObjTween* first = g().Find<ObjTween>(firstId);
        // Sampled at frame 12 of 24, when the proxy is well under way, at the proxy's own window
        // position.
        if (frames == D / 2 && first)
            sawFirstInFlight =
                IsWarm(d.Pixel(static_cast<int>(first->x), static_cast<int>(first->y)));
    }
    EXPECT_EQ(frames, D);
    EXPECT_TRUE(sawFirstInFlight);

    // Then the second plays, and the card shows at its end only when it has ended.
    int moved = -1;
    for (int f = 1; f <= 3 * D && g().Find<ObjTween>(secondId); ++f) {
        d.Frames(1);
        const ObjTween* second = g().Find<ObjTween>(secondId);
        // Records the first frame in which the second proxy has left its start; -1 means it has
        // not moved yet.
        if (moved < 0 && second && second->x != secondStart) moved = f;
        // Looked up again because in the frame that ends the move the card becomes visible, and
        // the check must not apply then.
        if (g().Find<ObjTween>(secondId)) {
            EXPECT_EQ(c.alpha, 0);
        }
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(Proxies(), 0);
    EXPECT_EQ(c.TweenCount, 0);
    EXPECT_EQ(c.alpha, 1);
    // One more frame lets the table be drawn with the card visible again.
    d.Frames(1);
    int blue = 0;
    // A row of 21 pixels is sampled, since a single one might not hit the blue of the back; four
    // hits are enough.
    for (int k = -10; k <= 10; ++k) blue += IsBackBlue(PixelAt(endX + k, endY + 5));
    EXPECT_GT(blue, 3) << "the card lies at its end place";
}

TEST_F(Moves, TenMovesAtOnceStaggerFromTheSeventhByAQuarterEach) {
    std::vector<ObjCard*> cards;
    for (int i = 0; i < 10; ++i) cards.push_back(&Card(Cx() - 150 + 30 * i, Cy() - 200));
    d.Frames(1);
    for (ObjCard* c : cards) MoveCard(*c, c->x, Cy() + 200);
    std::vector<ObjTween*> ps;
    for (ObjCard* c : cards) ps.push_back(ScrTweensOf(g(), c->id).at(0));
    // The frame in which each proxy started to play (its tweens resumed).
    std::vector<int> started(10, -1);
    // The pass with f = 0 looks before a frame has run, so moves that start at once are recorded
    // as 0.
    for (int f = 0; f <= 2 * D; ++f) {
        if (f > 0) d.Frames(1);
        // The test of started[i] comes first for a reason: once a proxy has started it may end and
        // be freed, and ps[i] is then not read again.
        for (int i = 0; i < 10; ++i)
            if (started[i] < 0 && g().Find<ObjTween>(ps[i]->id) && ps[i]->TweenList.empty())
                started[i] = f;
    }
    // Six play at once. A quarter of 24 is 6, so the seventh to tenth start at frames 6, 12, 18
    // and 24.
    EXPECT_EQ(started, (std::vector<int>{0, 0, 0, 0, 0, 0, D / 4, 2 * D / 4, 3 * D / 4, D}));
    d.Frames(2 * D);
    EXPECT_EQ(Proxies(), 0);
    for (ObjCard* c : cards) EXPECT_EQ(c->alpha, 1);
}

TEST_F(Moves, WaitingProxyShowsTheCardAtItsStartUntilItsTurn) {
    std::vector<ObjCard*> cards;
    // Seven cards are the fewest that make one wait, as six may start together.
    for (int i = 0; i < 7; ++i) cards.push_back(&Card(Cx() - 150 + 50 * i, Cy() - 200));
    d.Frames(1);
    for (ObjCard* c : cards) MoveCard(*c, c->x, Cy() + 200);
    ObjTween& seventh = *ScrTweensOf(g(), cards[6]->id).at(0);
    // Two frames are well short of the six that the seventh move waits.
    d.Frames(2);
    EXPECT_TRUE(seventh.Waiting());
    // A proxy waiting for other objects' moves stays visible at its start, unlike one waiting
    // behind an earlier move of its own object, which is hidden.
    EXPECT_TRUE(seventh.visible);
    EXPECT_TRUE(IsWarm(d.Pixel(static_cast<int>(seventh.x), static_cast<int>(seventh.y))));
}

TEST_F(Moves, Above20MovesTheNewOneIsSkippedWithItsEndValuesApplied) {
    std::vector<ObjCard*> cards;
    // Twenty moves fill the limit exactly, so the next one asked for is the first to be skipped.
    for (int i = 0; i < 20; ++i) cards.push_back(&Card(Cx() - 150 + 15 * i, Cy() - 250));
    ObjCard& late = Card(Cx() - 100, Cy() - 100);
    ObjCard& popped = Card(Cx() + 100, Cy() - 100);
    d.Frames(1);
    for (ObjCard* c : cards) MoveCard(*c, c->x, Cy() + 250);
    ASSERT_EQ(Proxies(), 20);
    const size_t sounds = d.P().SoundsPlayed().size();

    MoveCard(late, Cx() - 100, Cy() + 100);
    EXPECT_EQ(Proxies(), 20);
    // With no proxy to bring the card back later, it must not be hidden or counted as moving.
    EXPECT_TRUE(ScrTweensOf(g(), late.id).empty());
    EXPECT_EQ(late.TweenCount, 0);
    EXPECT_EQ(late.alpha, 1);
    // A pop (twice the size, fading out) skipped: the card is left at its end, faded out.
    ScrSetTween(g(), popped, -1, rt::EaseKind::QuadIn, D,
                {{TweenProp::Scale, 1, 2}, {TweenProp::Alpha, 1, 0}});
    EXPECT_EQ(Proxies(), 20);
    // The end value of the alpha tween is applied at once, although nothing was played.
    EXPECT_EQ(popped.alpha, 0);
    EXPECT_EQ(popped.TweenCount, 0);
    EXPECT_EQ(d.P().SoundsPlayed().size(), sounds) << "a skipped move makes no sound";

    d.Frames(1);
    int blue = 0;
    for (int k = -10; k <= 10; ++k) blue += IsBackBlue(PixelAt(late.x + k, late.y + 5));
    EXPECT_GT(blue, 3) << "the skipped card shows at once at its end place";
}

TEST_F(Moves, MoveWithoutChangeShowsNothingAndLeavesTheObjectVisible) {
    ObjCard& c = Card(Cx(), Cy());
    d.Frames(1);
    // Both tweens start and end on the same value, so there is nothing to play and no proxy is
    // made.
    ScrSetTween(g(), c, -1, rt::EaseKind::QuartIn, D, {{TweenProp::X, 5, 5}, {TweenProp::Y, 7, 7}});
    EXPECT_EQ(Proxies(), 0);
    EXPECT_EQ(c.alpha, 1);
    EXPECT_EQ(c.TweenCount, 0);
}

TEST_F(Moves, PopLeavesTheObjectFadedOutWhenItEnds) {
    ObjCard& c = Card(Cx(), Cy());
    d.Frames(1);
    ScrSetTween(g(), c, -1, rt::EaseKind::QuadIn, D,
                {{TweenProp::Scale, 1, 2}, {TweenProp::Alpha, 1, 0}});
    ObjTween& p = *ScrTweensOf(g(), c.id).at(0);
    // Halfway through, the proxy's scale lies strictly between 1 and 2, while the object itself is
    // hidden.
    d.Frames(D / 2);
    EXPECT_GT(p.xscale, 1);
    EXPECT_LT(p.xscale, 2);
    EXPECT_EQ(c.alpha, 0);
    // Makes 25 frames in all, one more than the move lasts.
    d.Frames(D / 2 + 1);
    EXPECT_EQ(Proxies(), 0);
    // The tween's own end alpha of 0 wins here; a plain move would give the object its former
    // alpha back.
    EXPECT_EQ(c.alpha, 0);
}

TEST_F(Moves, CutShortTheObjectShowsAtOnceAtItsEnd) {
    struct Case {
        const char* what;
        std::function<void(TestDevice&, ObjCard&)> cut;
    };
    const Case cases[] = {
        {"a pan cuts the moves of cards",
         [](TestDevice& d, ObjCard&) { ScrDestroyCardTweens(d.G()); }},
        {"the object's own moves ended",
         [](TestDevice& d, ObjCard& c) { ScrDestroyMyTweens(d.G(), c); }},
        {"a turn of the device", [](TestDevice& d, ObjCard&) { d.Turn(0, 1280, 720); }},
    };
    for (const Case& k : cases) {
        ObjCard& c = Card(Cx(), Cy() - 100);
        d.Frames(1);
        MoveCard(c, Cx(), Cy() + 100);
        // With a second move queued, the cut has to end both a playing proxy and a waiting one.
        MoveCard(c, Cx() + 100, Cy() + 100);
        // Three frames of 24, so the first move is still in flight when it is cut.
        d.Frames(3);
        k.cut(d, c);
        d.Frames(2);
        EXPECT_EQ(Proxies(), 0) << k.what;
        EXPECT_EQ(c.TweenCount, 0) << k.what;
        EXPECT_GT(c.alpha, 0) << k.what;
        // The card got its final position when the second move was asked for. Cx() is read again
        // after the cut, so the view's centre must also have stayed where it was.
        EXPECT_DOUBLE_EQ(c.x, Cx() + 100) << k.what;
        g().Destroy(c);
    }
}

TEST_F(Moves, ProxyOfAnObjectGoneBeforeItsTurnEndsQuietly) {
    ObjCard& c = Card(Cx(), Cy());
    d.Frames(1);
    MoveCard(c, Cx(), Cy() + 100);
    MoveCard(c, Cx(), Cy() + 200);
    // The proxy at index 1 waits for the first. Its id is kept because the object itself is freed
    // when it ends.
    ObjTween& waiting = *ScrTweensOf(g(), c.id).at(1);
    const rt::InstId wid = waiting.id;
    g().Destroy(c);
    // 34 frames cover the first move but not two in a row, which need 48, so the waiting proxy
    // must end without playing in full.
    d.Frames(D + 10);
    EXPECT_EQ(g().Find<ObjTween>(wid), nullptr);
    EXPECT_EQ(Proxies(), 0);
}

TEST_F(Moves, ProxiesLookLikeWhatTheyMoveHighlighted) {
    const Game::CardSprites& s = ScrCardSprites(g());
    ObjCard& up = Card(Cx(), Cy());
    up.Facing = 1;
    ObjCard& down = Card(Cx(), Cy());
    ObjDeck& pile = ScrCreateDeck(g(), Cx(), Cy(), {1, 2});
    ObjDeck& upPile = ScrCreateDeck(g(), Cx(), Cy(), {1});
    upPile.Facing = 1;
    ObjDeck& empty = ScrCreateDeck(g(), Cx(), Cy(), {});
    struct Case {
        const char* what;
        Tweenable* obj;
        int sprite, bg, bgFrame;
    };
    const Case cases[] = {
        {"face-up card: a blank face", &up, s.SprCardBlank, s.SprCardFaceBg, 4},
        {"face-down card: its back", &down, s.SprCardBack, s.SprCardBackBg, 0},
        {"face-down deck: its back", &pile, s.SprCardBack, s.SprCardBackBg, 0},
        {"face-up deck: a blank face", &upPile, s.SprCardBlank, s.SprCardFaceBg, 4},
        {"empty deck: its shadow alone", &empty, s.SprCardShadow, NoSprBg, 0},
    };
    for (const Case& k : cases) {
        // The same background is passed in all cases, yet the expected ones differ: for cards and
        // decks the proxy chooses by what it moves, not by this argument.
        ScrSetTween(g(), *k.obj, s.SprCardBackBg, rt::EaseKind::QuartIn, D,
                    {{TweenProp::X, 0, 100}});
        ObjTween& p = *ScrTweensOf(g(), k.obj->id).at(0);
        EXPECT_EQ(p.sprite, k.sprite) << k.what;
        EXPECT_EQ(p.SprBg, k.bg) << k.what;
        // Without a background its frame has no meaning, so it is not compared.
        if (k.bg != NoSprBg) {
            EXPECT_EQ(p.SprBgFrame, k.bgFrame) << k.what;
        }
        EXPECT_EQ(p.blend, g().SelectCol) << k.what;
        // Ends the move, so that proxies do not add up from case to case.
        ScrDestroyMyTweens(g(), *k.obj);
    }
}

// Any other animated thing (an icon, a button) keeps its own image, frame and tint.
struct ObjBadge : Tweenable {};

TEST_F(Moves, ProxyCopiesThePoseAndLookOfWhatItMoves) {
    ObjBadge& b = g().Create<ObjBadge>(300, 400);
    // The pose and look get unusual values, so that a proxy left at its defaults would fail the
    // checks.
    b.sprite = ScrCardSprites(g()).SprCardFaces;
    b.frame = 17;
    b.xscale = 2;
    b.yscale = 3;
    b.angle = 30;
    b.depth = -7;
    b.alpha = 0.75;
    b.blend = rt::Colour{10, 200, 30};
    ScrSetTween(g(), b, NoSprBg, rt::EaseKind::QuadIn, D, {{TweenProp::Y, 400, 500}});
    ObjTween& p = *ScrTweensOf(g(), b.id).at(0);
    EXPECT_DOUBLE_EQ(p.x, 300);
    EXPECT_DOUBLE_EQ(p.y, 400);
    EXPECT_EQ(p.sprite, b.sprite);
    EXPECT_EQ(p.frame, 17);
    EXPECT_DOUBLE_EQ(p.xscale, 2);
    EXPECT_DOUBLE_EQ(p.yscale, 3);
    EXPECT_DOUBLE_EQ(p.angle, 30);
    EXPECT_EQ(p.depth, -7);
    EXPECT_DOUBLE_EQ(p.alpha, 0.75);
    EXPECT_EQ(p.blend, (rt::Colour{10, 200, 30}));
    EXPECT_EQ(p.SprBg, NoSprBg);
    // The proxy has taken over the look, so the object is hidden from here until its last move
    // ends.
    EXPECT_EQ(b.alpha, 0);
    // A second move takes over the alpha the first one shows.
    ScrSetTween(g(), b, NoSprBg, rt::EaseKind::QuadIn, D, {{TweenProp::Y, 500, 600}});
    // The object's own alpha is 0 by now. Copying that would make the second move invisible, so
    // the value must come from the first proxy.
    EXPECT_DOUBLE_EQ(ScrTweensOf(g(), b.id).at(1)->alpha, 0.75);
    d.Frames(3 * D);
    // 72 frames outlast both moves, and the object returns to its former 0.75, not to 1.
    EXPECT_DOUBLE_EQ(b.alpha, 0.75);
}

TEST_F(Moves, ThreeMovesOfOneObjectPlayOneAtATime) {
    ObjBadge& b = g().Create<ObjBadge>(300, 400);
    // The moves join up: 400 to 500, 500 to 600, then 600 to 700.
    for (int i = 0; i < 3; ++i)
        ScrSetTween(g(), b, NoSprBg, rt::EaseKind::QuadIn, D,
                    {{TweenProp::Y, 400.0 + 100 * i, 500.0 + 100 * i}});
    std::vector<rt::InstId> ids;
    for (const ObjTween* t : ScrTweensOf(g(), b.id)) ids.push_back(t->id);
    ASSERT_EQ(ids.size(), 3u);
    std::vector<int> visibleFrames(3, 0);
    for (int f = 0; f < 4 * D; ++f) {
        d.Frames(1);
        int playing = 0;
        for (int i = 0; i < 3; ++i)
            if (const ObjTween* t = g().Find<ObjTween>(ids[i]); t && t->visible) {
                ++playing;
                ++visibleFrames[i];
            }
        // At most one rather than exactly one, because no proxy may show in a frame between two
        // moves or after the last.
        EXPECT_LE(playing, 1) << "frame " << f;
    }
    // One frame less than the duration is allowed, since a proxy is already gone when its final
    // frame is looked at.
    for (int i = 0; i < 3; ++i) EXPECT_GE(visibleFrames[i], D - 1) << i;
    EXPECT_EQ(b.TweenCount, 0);
}

TEST_F(Moves, CardGoingIntoAHandFliesWithTheFaceTheHandShows) {
    // A hand counts as the player's own by this id, so me + 1 makes one that belongs to somebody
    // else.
    const auto me = static_cast<int64_t>(g().Setting("TempId"));
    ObjHand& mine = ScrAddHand(g(), me, "Me");
    ObjHand& other = ScrAddHand(g(), me + 1, "Ann");
    ScrHandsArrange(g());
    d.Frames(40);
    const Game::CardSprites& s = ScrCardSprites(g());
    struct Case {
        const char* what;
        ObjHand* hand;
        int facing, sprite;
    };
    // Turning a hand over swaps what is seen, so the own hand at facing 1 looks like another's at
    // 0.
    const Case cases[] = {
        {"the player's own hand shows faces", &mine, 0, s.SprCardBlank},
        {"another player's hand shows backs", &other, 0, s.SprCardBack},
        {"the own hand turned over shows backs", &mine, 1, s.SprCardBack},
        {"another's hand turned over shows faces", &other, 1, s.SprCardBlank},
    };
    for (const Case& k : cases) {
        k.hand->Facing = k.facing;
        ObjCard& c = Card(Cx(), Cy());
        c.ImgNum = 7;
        ScrCard2Hand(g(), c, *k.hand);
        ScrHandLayout(g(), *k.hand);
        // In the third and fourth cases the hand still holds the card of an earlier one, and the
        // card at index 0 must have a move there too.
        const rt::InstId hc = k.hand->CardList.Get(0, rt::None);
        const std::vector<ObjTween*> ps = ScrTweensOf(g(), hc);
        ASSERT_EQ(ps.size(), 1u) << k.what;
        EXPECT_EQ(ps[0]->sprite, k.sprite) << k.what;
        EXPECT_EQ(ps[0]->SprBg, k.sprite == s.SprCardBlank ? s.SprCardFaceBg : s.SprCardBackBg)
            << k.what;
        // Lets the move finish, so the next case starts without proxies.
        d.Frames(D + 2);
        EXPECT_EQ(Proxies(), 0) << k.what;
    }
}

TEST_F(Moves, EveryMoveThatStartsPlaysTheCardSound) {
    ObjCard& a = Card(Cx(), Cy());
    ObjCard& b = Card(Cx(), Cy());
    d.Frames(1);
    // Sounds played so far are left out by counting from this index on.
    const size_t before = d.P().SoundsPlayed().size();
    MoveCard(a, Cx(), Cy() + 100);
    MoveCard(a, Cx(), Cy() + 200);  // waits: its sound comes when it starts
    MoveCard(b, Cx(), Cy() - 100);
    auto cardSounds = [&] {
        // The list is fetched again at each call, so sounds added between two calls are counted.
        const auto& s = d.P().SoundsPlayed();
        return std::count(s.begin() + static_cast<long>(before), s.end(), "SndCard");
    };
    // The first move of a and the move of b have started; a's second one is still waiting and
    // silent.
    EXPECT_EQ(cardSounds(), 2);
    d.Frames(3 * D);
    // 72 frames are enough for a's second move to start and add the third sound.
    EXPECT_EQ(cardSounds(), 3);
}

}  // namespace
