// Pop-ups, questions, the message queue with its badge, notices and hint arrows, as the
// user meets them at the table: raised by the system's scripts, answered by taps and Back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/Dump.h"
#include "game/Text.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Popup.h"

namespace {

class PopupScene : public ::testing::Test {
  protected:
    PopupScene() : d(TableOptions()) {
        WalkToTable(d);
        DefineTestScripts(g());
        asker = &g().Create<ObjAsker>(0, 0);
    }
    Game& g() { return d.G(); }
    // Long enough for a pop-up to enter and settle (half a second and a frame).
    void Settle() { d.Frames(Game::Frames(0.5) + 2); }
    void Ask(const std::string& text, PopupKind kind = PopupKind::Question, int arg = 7) {
        ScrPopUp(g(), kind, rt::Value(asker->id), "TestYes",
                 kind == PopupKind::Question ? rt::Value("TestNo") : NoScript, arg, text);
    }
    ObjPopupParent* Shown() { return ScrPopupShown(g()); }
    // Half the pop-up's height.
    double HalfH(const ObjPopupParent& p) { return g().SpriteH(p.sprite) * p.yscale / 2; }

    TestDevice d;
    ObjAsker* asker = nullptr;
};

TEST_F(PopupScene, QuestionIsAnsweredByTheHalfTheTapLandsIn) {
    struct Case {
        const char* what;
        double fx, fy;  // the tap, as fractions of the window width and of the pop-up's half height
        std::vector<std::string> got;
        bool staysOpen;
    };
    const Case cases[] = {
        {"right of the lower half: Yes", 0.75, 0.5, {"yes:7"}, false},
        {"left of the lower half: No", 0.25, 0.5, {"no:7"}, false},
        {"just below the centre line, right", 0.6, 0.05, {"yes:7"}, false},
        {"upper half: the question stays", 0.75, -0.5, {}, true},
        {"outside the pop-up: nothing", 0.75, 1.5, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asker->Got.clear();
        Ask("Allow Kim#to join your game?");
        Settle();
        ObjPopupParent* q = Shown();
        ASSERT_NE(q, nullptr);
        EXPECT_NEAR(q->y, g().WinH / 2.0, 1.0);
        d.Tap(static_cast<float>(c.fx * g().WinW), static_cast<float>(q->y + c.fy * HalfH(*q)));
        d.Frames(1);
        EXPECT_EQ(asker->Got, c.got);
        EXPECT_EQ(g().Count<ObjPopupParent>(), c.staysOpen ? 1 : 0);
        if (c.staysOpen) ScrPopupAnswer(g(), *Shown(), false);
        d.Frames(1);
    }
}

TEST_F(PopupScene, MessageIsDismissedByATapAnywhereOnIt) {
    Ask("Kim#has lost connection with you.", PopupKind::Popup, 3);
    Settle();
    ObjPopupParent* m = Shown();
    ASSERT_NE(m, nullptr);
    const size_t soundsBefore = d.P().SoundsPlayed().size();
    d.Tap(static_cast<float>(0.2 * g().WinW), static_cast<float>(m->y - 0.5 * HalfH(*m)));
    EXPECT_EQ(asker->Got, std::vector<std::string>{"yes:3"});
    EXPECT_EQ(g().Count<ObjPopupParent>(), 0);
    const auto& sounds = d.P().SoundsPlayed();
    EXPECT_NE(
        std::find(sounds.begin() + static_cast<long>(soundsBefore), sounds.end(), "SndButton"),
        sounds.end());
}

TEST_F(PopupScene, BackAnswersMessagesFirstThenQuestionsByTheirText) {
    Ask("Are you sure you want#to end the game?", PopupKind::Question, 1);
    Ask("Allow Kim#to have a hand?", PopupKind::Question, 2);
    Ask("Message from#Kim#hello", PopupKind::Popup, 3);
    Settle();
    d.Key(rt::KeyBack);  // the message, although it waits behind the first question
    EXPECT_EQ(asker->Got, std::vector<std::string>{"yes:3"});
    d.Key(rt::KeyBack);  // the shown question ends the game: Yes
    EXPECT_EQ(asker->Got, (std::vector<std::string>{"yes:3", "yes:1"}));
    Settle();
    d.Key(rt::KeyBack);  // any other question: No
    EXPECT_EQ(asker->Got, (std::vector<std::string>{"yes:3", "yes:1", "no:2"}));
    EXPECT_EQ(g().Count<ObjPopupParent>(), 0);
    d.Frames(2);
    EXPECT_EQ(g().Room(), RoomTable);  // each Back answered a pop-up and went no further
}

TEST_F(PopupScene, AnswerReachesEveryInstanceOfAKindAndNobodyWhenTheTargetHasGone) {
    ObjAsker& second = g().Create<ObjAsker>(0, 0);
    ScrPopUp(g(), PopupKind::Popup, ScrPopupKind<ObjAsker>(g(), "ObjAsker"), "TestYes", NoScript, 5,
             "To all");
    Settle();
    ScrPopupBack(g());
    EXPECT_EQ(asker->Got, std::vector<std::string>{"yes:5"});
    EXPECT_EQ(second.Got, std::vector<std::string>{"yes:5"});

    ObjAsker& gone = g().Create<ObjAsker>(0, 0);
    ScrPopUp(g(), PopupKind::Question, rt::Value(gone.id), "TestYes", "TestNo", 1, "Gone?");
    g().Destroy(gone);
    Settle();
    ObjPopupParent* q = Shown();
    ASSERT_NE(q, nullptr);
    d.Tap(static_cast<float>(0.75 * g().WinW), static_cast<float>(q->y + 0.5 * HalfH(*q)));
    EXPECT_EQ(g().Count<ObjPopupParent>(), 0);  // removed all the same
    EXPECT_EQ(asker->Got.size(), 1u);
}

TEST_F(PopupScene, SecondPopupWaitsAboveTheScreenUntilTheFirstIsAnswered) {
    Ask("First", PopupKind::Question, 1);
    Ask("Second", PopupKind::Question, 2);
    Settle();
    auto all = g().All<ObjPopupParent>();
    ASSERT_EQ(all.size(), 2u);
    ObjPopupParent* first = all[0];
    ObjPopupParent* second = all[1];
    EXPECT_NEAR(first->y, g().WinH / 2.0, 1.0);
    EXPECT_LT(second->y + HalfH(*second), 0);  // wholly above the screen
    d.Frames(Game::Frames(3));
    EXPECT_LT(second->y + HalfH(*second), 0);  // still waiting: no time-out

    // Its top half only: the waiting one is not under the finger.
    d.Tap(static_cast<float>(0.25 * g().WinW), static_cast<float>(first->y + 0.5 * HalfH(*first)));
    EXPECT_EQ(asker->Got, std::vector<std::string>{"no:1"});
    ASSERT_EQ(g().Count<ObjPopupParent>(), 1);
    Settle();
    EXPECT_NEAR(second->y, g().WinH / 2.0, 1.0);
    EXPECT_NEAR(second->x, g().WinW / 2.0, 1e-9);
}

TEST_F(PopupScene, EntrySlidesDownFromAboveAndGrowsToItsSize) {
    Ask("Hello", PopupKind::Popup);
    ObjPopupParent* p = g().First<ObjPopupParent>();
    const double full = 0.9 * g().WinW / g().SpriteW(p->sprite);
    EXPECT_LT(p->y, 0);
    d.Frames(2);                     // timer 0 starts the entry
    EXPECT_GT(p->yscale, 2 * full);  // starts four times as high
    const auto& sounds = d.P().SoundsPlayed();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SndMsg"), 1);
    Settle();
    EXPECT_NEAR(p->y, g().WinH / 2.0, 1.0);
    EXPECT_NEAR(p->xscale, full, 1e-9);
    EXPECT_NEAR(p->yscale, full, 1e-9);
}

TEST_F(PopupScene, TurningTheDeviceRefitsTheShownPopupToTheNewWidthAndCentre) {
    Ask("Allow Kim#to join your game?");
    Settle();
    d.Turn(0, 1280, 720);
    d.Frames(2);
    Settle();
    ObjPopupParent* q = Shown();
    ASSERT_NE(q, nullptr);
    EXPECT_NEAR(q->xscale, 0.9 * 1280 / g().SpriteW(q->sprite), 1e-9);
    EXPECT_NEAR(q->x, 640, 1e-9);
    EXPECT_NEAR(q->y, 360, 1.0);
    EXPECT_NEAR(q->MyTextW, 0.8 * 0.9 * 1280, 1e-6);
    // The state account of the device names the question and that it is shown.
    const std::string dump = ScrDumpState(g());
    EXPECT_NE(dump.find("ObjQuestion x=640 y=360"), std::string::npos) << dump;
    EXPECT_NE(dump.find("text=\"Allow Kim#to join your game?\" shown=1"), std::string::npos);
    d.Tap(1000, static_cast<float>(q->y + 0.5 * HalfH(*q)));
    EXPECT_EQ(asker->Got, std::vector<std::string>{"yes:7"});
}

// ---- the queue and the badge ----

TEST_F(PopupScene, QueuedMessagesWaitBehindTheBadgeNewestFirst) {
    ScrMsgQueue(g(), rt::Value(asker->id), "TestYes", NoScript, 1, "Message from#Ann#one");
    ScrMsgQueue(g(), rt::Value(asker->id), "TestYes", "TestNo", 2, "Allow Bo#to join your game?");
    ScrMsgQueue(g(), rt::Value(asker->id), "TestYes", NoScript, 3, "Message from#Cy#three");
    d.Frames(Game::Frames(1));
    EXPECT_EQ(g().Count<ObjPopupParent>(), 0);  // nothing shown until the badge is tapped
    ASSERT_EQ(g().Count<ObjMsg>(), 1);
    ObjMsg* badge = g().First<ObjMsg>();
    EXPECT_EQ(badge->MsgCount, 3);
    // The badge sits in the bottom-left corner and shows its count in ink.
    const double bw = g().SpriteW(badge->sprite) * badge->xscale;
    const double bh = g().SpriteH(badge->sprite) * badge->yscale;
    EXPECT_NEAR(badge->x, 10, 1e-9);
    EXPECT_NEAR(badge->y, g().WinH - 10, 1e-9);
    const InkBox count = FindInk(d, static_cast<int>(badge->x), static_cast<int>(badge->y - bh),
                                 static_cast<int>(badge->x + bw), static_cast<int>(badge->y));
    ASSERT_FALSE(count.Empty());
    EXPECT_NEAR(count.CentreX(), badge->x + bw / 2, 4);

    d.Tap(static_cast<float>(badge->x + bw / 2), static_cast<float>(badge->y - bh / 2));
    EXPECT_EQ(g().Count<ObjMsg>(), 0);
    Settle();
    ObjPopupParent* shown = Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(dynamic_cast<ObjPopup*>(shown), nullptr);  // ScrNo -1: a message
    EXPECT_EQ(shown->MyText, (std::vector<std::string>{"Message from", "Cy", "three"}));
    EXPECT_EQ(ScrMsgWaiting(g()), 2);
    EXPECT_EQ(g().Count<ObjMsg>(), 0);  // no badge while the tapped message is open

    d.Tap(static_cast<float>(shown->x), static_cast<float>(shown->y));
    EXPECT_EQ(asker->Got, std::vector<std::string>{"yes:3"});
    d.Frames(1);
    ASSERT_EQ(g().Count<ObjMsg>(), 1);
    EXPECT_EQ(g().First<ObjMsg>()->MsgCount, 2);

    badge = g().First<ObjMsg>();
    d.Frames(Game::Frames(1));
    d.Tap(static_cast<float>(badge->x + bw / 2), static_cast<float>(badge->y - bh / 2));
    Settle();
    ObjPopupParent* question = Shown();
    ASSERT_NE(dynamic_cast<ObjQuestion*>(question), nullptr);  // any other ScrNo: a question
    d.Tap(static_cast<float>(0.25 * g().WinW),
          static_cast<float>(question->y + 0.5 * HalfH(*question)));
    EXPECT_EQ(asker->Got, (std::vector<std::string>{"yes:3", "no:2"}));
}

TEST_F(PopupScene, BadgeTappedOffItsEdgeOrWithNothingQueuedDoesNothing) {
    ScrCreateMsgBadge(g());
    EXPECT_EQ(g().Count<ObjMsg>(), 0);  // nothing waits: it goes at once
    ScrMsgQueue(g(), rt::Value(asker->id), "TestYes", NoScript, 1, "One");
    ScrCreateMsgBadge(g());
    EXPECT_EQ(g().Count<ObjMsg>(), 1);  // at most one
    d.Frames(Game::Frames(1));
    d.Tap(400, 100);
    EXPECT_EQ(g().Count<ObjMsg>(), 1);
    EXPECT_EQ(ScrMsgWaiting(g()), 1);
    // Leaving the table drops what waits.
    d.Key(rt::KeyBack);
    d.Frames(2);
    EXPECT_EQ(g().Room(), RoomTitle);
    EXPECT_EQ(ScrMsgWaiting(g()), 0);
}

// ---- notices ----

TEST_F(PopupScene, TwoNoticesAreShownOneAfterTheOther) {
    const int life = Game::Frames(1);
    ObjNotify& a =
        ScrCreateNotify(g(), 360, 400, "Cards stacked#in same place", 300, 150, 0, -1, life);
    ObjNotify& b = ScrCreateNotify(g(), 360, 800, "Second", 300, 150, 0, -1, life);
    const rt::InstId aId = a.id, bId = b.id;
    const double bx = b.x, by = b.y;
    d.Frames(1);
    const double ay = a.y;
    // The first drifts up and its text is drawn; the second neither moves nor shows.
    d.Frames(10);
    EXPECT_NEAR(a.y, ay - 10, 1e-9);
    EXPECT_EQ(b.x, bx);
    EXPECT_EQ(b.y, by);
    // Its two lines centred across the box, one in each half of it.
    const int top = static_cast<int>(a.y);
    const InkBox line1 = FindInk(d, 210, top + 4, 510, top + 74);
    const InkBox line2 = FindInk(d, 210, top + 76, 510, top + 146);
    ASSERT_FALSE(line1.Empty());
    ASSERT_FALSE(line2.Empty());
    EXPECT_NEAR(line1.CentreX(), 360, 8);
    EXPECT_NEAR(line2.CentreX(), 360, 8);
    EXPECT_NEAR(line1.CentreY(), top + 75 - 150 / 2 * 0.9 / 2, 12);
    EXPECT_NEAR(line2.CentreY(), top + 75 + 150 / 2 * 0.9 / 2, 12);
    EXPECT_TRUE(FindInk(d, 210, 725, 510, 875).Empty());
    // The box spans its 300 pixels: pale just inside both sides, the table just outside.
    auto pale = [](uint32_t p) {
        return ((p >> 16) & 255) > 180 && ((p >> 8) & 255) > 180 && (p & 255) > 180;
    };
    const int midY = static_cast<int>(a.y + 75);
    EXPECT_TRUE(pale(d.Pixel(static_cast<int>(a.x) + 12, midY)));
    EXPECT_TRUE(pale(d.Pixel(static_cast<int>(a.x) + 288, midY)));
    EXPECT_FALSE(pale(d.Pixel(static_cast<int>(a.x) - 6, midY)));
    EXPECT_FALSE(pale(d.Pixel(static_cast<int>(a.x) + 306, midY)));
    EXPECT_FALSE(pale(d.Pixel(static_cast<int>(b.x) + 12, static_cast<int>(b.y + 75))));
    int frames = 11;
    while (g().Find(aId) && frames < 10 * life) {
        d.Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, life);
    ASSERT_NE(g().Find(bId), nullptr);
    EXPECT_EQ(b.y, by);
    int bFrames = 0;
    while (g().Find(bId) && bFrames < 10 * life) {
        d.Frames(1);
        ++bFrames;
    }
    // Its full time: it showed already in the frame the first one went.
    EXPECT_EQ(bFrames + 1, life);
}

// ---- arrows ----

TEST_F(PopupScene, ArrowsComeInPairsPointingApartAndSwingForSevenSeconds) {
    ObjArrow& right = g().Create<ObjArrow>(300, 600);
    ObjArrow& left = g().Create<ObjArrow>(200, 600);
    g().Create<ObjArrow>(250, 600);
    EXPECT_EQ(g().Count<ObjArrow>(), 2);  // a third goes at once
    EXPECT_EQ(right.angle, 0);
    EXPECT_EQ(left.angle, 180);
    double rMin = 1e9, rMax = -1e9, lMin = 1e9, lMax = -1e9;
    for (int i = 0; i < Game::Frames(4); ++i) {
        d.Frames(1);
        rMin = std::min(rMin, right.x);
        rMax = std::max(rMax, right.x);
        lMin = std::min(lMin, left.x);
        lMax = std::max(lMax, left.x);
    }
    const double reach = 100 * g().GuiScale;
    // Out to 100 x GuiScale and back; the back-in curve swings each way a little behind
    // where the leg starts.
    EXPECT_GE(rMax, 300 + reach);
    EXPECT_LT(rMax, 300 + 1.2 * reach);
    EXPECT_LT(rMin, 300);
    EXPECT_GT(rMin, 300 - 0.2 * reach);
    EXPECT_LE(lMin, 200 - reach);
    EXPECT_GT(lMin, 200 - 1.2 * reach);
    EXPECT_GT(lMax, 200);
    EXPECT_LT(lMax, 200 + 0.2 * reach);
    d.Frames(Game::Frames(3) - 2);
    EXPECT_EQ(g().Count<ObjArrow>(), 2);
    d.Frames(3);
    EXPECT_EQ(g().Count<ObjArrow>(), 0);
}

// ---- how a question reads on the table ----

TEST_F(PopupScene, QuestionOnTheTableReadsCentredAndUnclipped) {
    Ask("Allow Kimberly Ann#to join your game?");
    Settle();
    d.Frames(1);
    const std::string dir =
        (std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts").string();
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(d.Screenshot(dir + "/question_popup.png"));

    ObjPopupParent* q = Shown();
    ASSERT_NE(q, nullptr);
    double l = 0, t = 0, r = 0, b = 0;
    q->Bounds(g(), l, t, r, b);
    // The box spans 0.9 of the width, centred, wholly on the screen.
    EXPECT_NEAR(l, 36, 1);
    EXPECT_NEAR(r, 684, 1);
    EXPECT_GT(t, 0);
    EXPECT_LT(b, g().WinH);
    const int W = g().WinW;
    // Each text line: centred on the screen's middle, within the text width, and no glyph
    // cut by the box or by the neighbouring line.
    for (int i = 0; i < 2; ++i) {
        const double cy = q->y + (i + 0.5 - q->MyTextLines / 2.0) * q->MyLineH;
        const int y0 = static_cast<int>(cy - 0.5 * q->MyLineH) + 1;
        const int y1 = static_cast<int>(cy + 0.5 * q->MyLineH) - 1;
        const InkBox ink = FindInk(d, static_cast<int>(l) + 12, y0, static_cast<int>(r) - 12, y1);
        SCOPED_TRACE(i);
        ASSERT_FALSE(ink.Empty());
        EXPECT_LE(ink.Width(), q->MyTextW + 1);
        EXPECT_GT(ink.left, l + 0.1 * (r - l) - 2);
        EXPECT_LT(ink.right, r - 0.1 * (r - l) + 2);
        EXPECT_NEAR(ink.CentreX(), W / 2.0, 12);
        EXPECT_GT(ink.top, y0);     // room above the glyphs
        EXPECT_LT(ink.bottom, y1);  // and below
    }
    // Lines stand 0.85 of a third of the box's height apart (two lines and the answers).
    {
        auto centre = [&](int i) {
            const double cy = q->y + (i + 0.5 - q->MyTextLines / 2.0) * q->MyLineH;
            return FindInk(d, static_cast<int>(l) + 12, static_cast<int>(cy - 0.45 * q->MyLineH),
                           static_cast<int>(r) - 12, static_cast<int>(cy + 0.45 * q->MyLineH))
                .CentreY();
        };
        EXPECT_NEAR(centre(1) - centre(0), (b - t) / 3 * 0.85, 8);
    }
    // The answer line: "No" over the left half, "Yes" over the right half.
    const double ay = q->y + (2.5 - q->MyTextLines / 2.0) * q->MyLineH;
    const int a0 = static_cast<int>(ay - 0.4 * q->MyLineH),
              a1 = static_cast<int>(ay + 0.4 * q->MyLineH);
    const InkBox no = FindInk(d, static_cast<int>(l) + 12, a0, W / 2 - 1, a1);
    const InkBox yes = FindInk(d, W / 2, a0, static_cast<int>(r) - 12, a1);
    ASSERT_FALSE(no.Empty());
    ASSERT_FALSE(yes.Empty());
    EXPECT_LT(no.right, W / 2 - 60);
    EXPECT_GT(yes.left, W / 2 + 60);
    EXPECT_GT(yes.Width(), no.Width());  // three letters against two
}

}  // namespace

namespace {

TEST_F(PopupScene, TurningTheDeviceKeepsTheBadgeInTheBottomLeftCorner) {
    ScrMsgQueue(g(), rt::Value(asker->id), "TestYes", NoScript, 1, "One");
    d.Frames(1);
    d.Turn(0, 1280, 720);
    d.Frames(2);
    ASSERT_EQ(g().Count<ObjMsg>(), 1);
    EXPECT_NEAR(g().First<ObjMsg>()->y, 720 - 10, 1e-9);
    EXPECT_NEAR(g().First<ObjMsg>()->x, 10, 1e-9);
}

}  // namespace

namespace {

// A question of several lines reads as one text: every line at the one glyph size that lets
// the widest fit, and the last line clear of the answers below it.
TEST_F(PopupScene, AQuestionsLinesShareOneSizeAndStandClearOfTheAnswers) {
    for (const std::string text :
         {"Are you sure you#want to permanently#delete this?", "Allow Kim#to join your game?"}) {
        SCOPED_TRACE(text);
        Ask(text);
        Settle();
        d.Frames(1);
        const std::string dir =
            (std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts").string();
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(d.Screenshot(dir + "/question_" + std::to_string(text.size()) + ".png"));
        ObjPopupParent* q = Shown();
        ASSERT_NE(q, nullptr);
        double l = 0, t = 0, r = 0, b = 0;
        q->Bounds(g(), l, t, r, b);
        const std::vector<std::string> lines = ScrTextSplitLines(text);
        auto slot = [&](size_t i, double half) {
            const double cy =
                q->y + (static_cast<double>(i) + 0.5 - q->MyTextLines / 2.0) * q->MyLineH;
            return FindInk(d, static_cast<int>(l) + 12, static_cast<int>(cy - half * q->MyLineH),
                           static_cast<int>(r) - 12, static_cast<int>(cy + half * q->MyLineH));
        };
        // The ink's width for a unit of the glyph sheet's advance: the size a line is drawn at.
        std::vector<double> size;
        for (size_t i = 0; i < lines.size(); ++i) {
            const InkBox ink = slot(i, 0.5);
            ASSERT_FALSE(ink.Empty());
            size.push_back(ink.Width() / ScrTextWidth(g(), lines[i]));
        }
        const auto [lo, hi] = std::minmax_element(size.begin(), size.end());
        EXPECT_LT(*hi / *lo, 1.08) << "one size for every line";
        // The last line's ink ends above the tinted answer fields (found down the middle of
        // the "No" half, where the pop-up's white turns reddish).
        const InkBox last = slot(lines.size() - 1, 0.5);
        const int x = static_cast<int>(l + (r - l) / 4);
        int field = -1;
        for (int y = static_cast<int>(q->y); y < static_cast<int>(b) && field < 0; ++y) {
            const uint32_t p = d.Pixel(x, y);
            const int red = (p >> 16) & 0xff, green = (p >> 8) & 0xff;
            if (red - green > 8) field = y;
        }
        ASSERT_GT(field, 0);
        EXPECT_LT(last.bottom, field - 2);
        for (ObjPopupParent* p : g().All<ObjPopupParent>()) g().Destroy(*p);
        d.Frames(1);
    }
}

}  // namespace
