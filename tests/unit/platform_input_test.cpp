/*
 * Checks how raw fingers, mouse events, keys and clock readings become the pointers, key codes,
 * window sizes and step counts that the app runs on. The finger and mouse tests feed events to a
 * tracker and read back pointers 0 and 1, and the latch tests then cover how such states are
 * handed over frame by frame. The key and size functions keep no state and are checked from
 * tables, while the turn and pacing classes remember earlier calls, so the order of the calls in
 * their tests is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/DesktopDevice.h"
#include "platform/PointerTracker.h"
#include "runtime/Platform.h"

namespace {

using plat::DeviceTurn;
using plat::FingerTracker;
using plat::FramePacer;
using plat::MouseGesture;
using plat::PointerLatch;
using plat::WindowSize;
using rt::PointerState;

// Compares the position only while the pointer is expected to be down, so the 0, 0 passed for a
// lifted pointer is never looked at. The trace puts `what` into the message of a failure, which
// would otherwise point at this helper instead of at the step that failed.
void ExpectAt(const PointerState& p, bool down, float x, float y, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(p.down, down);
    if (down) {
        EXPECT_NEAR(p.x, x, 1e-3);
        EXPECT_NEAR(p.y, y, 1e-3);
    }
}

// Distance and direction together describe the two-finger gesture: a changed distance is a zoom
// and a changed direction is a turn.
double Distance(const PointerState& a, const PointerState& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The angle in radians of the line from `a` to `b`, with y growing downwards as in the window: 0
// points right and pi/2 points down.
double Direction(const PointerState& a, const PointerState& b) {
    return std::atan2(b.y - a.y, b.x - a.x);
}

// ---------------------------------------------------------------- fingers

TEST(FingerTracker, FirstFingerIsPointerZeroAndNumbersStayWithTheirFingers) {
    // Two pointer numbers exist, and each call answers with the number the finger drives, or -1
    // when it drives none. An ignored finger stays ignored through its moves and its lift, even
    // when a number becomes free in the meantime.
    FingerTracker t;
    EXPECT_EQ(t.Down(1, 70, 10, 20), 0);
    EXPECT_EQ(t.Down(1, 71, 30, 40), 1);
    EXPECT_EQ(t.Down(1, 72, 50, 60), -1) << "a third finger drives nothing";
    EXPECT_EQ(t.Move(1, 72, 55, 65), -1);
    EXPECT_EQ(t.Move(1, 71, 35, 45), 1);

    // The first finger lifts: the second keeps its number, it does not become pointer 0.
    EXPECT_EQ(t.Up(1, 70, 12, 22), 0);
    // Renumbering the remaining finger here would make pointer 0 jump from 12,22 to 35,45 in the
    // middle of a gesture.
    ExpectAt(t.Pointer(0), false, 0, 0, "pointer 0 after its finger lifted");
    ExpectAt(t.Pointer(1), true, 35, 45, "pointer 1 keeps its finger");
    EXPECT_TRUE(t.AnyDown());

    // A new finger takes the free number 0; the ignored third finger never got one.
    EXPECT_EQ(t.Up(1, 72, 0, 0), -1);
    // The lowest free number is given out again, so the newcomer becomes pointer 0 although finger
    // 71 has been down for longer.
    EXPECT_EQ(t.Down(1, 73, 80, 90), 0);
    ExpectAt(t.Pointer(0), true, 80, 90, "new finger");

    // Fingers 71 and 73 are still down here, so the tracker has to drop them without having seen
    // them lift.
    t.Clear();
    EXPECT_FALSE(t.AnyDown());
}

TEST(FingerTracker, SameFingerIdOnAnotherDeviceIsAnotherFinger) {
    // Finger ids are unique only within one touch device, so the key of a finger is the pair of
    // device and id.
    FingerTracker t;
    EXPECT_EQ(t.Down(1, 5, 10, 10), 0);
    EXPECT_EQ(t.Down(2, 5, 20, 20), 1);
    EXPECT_EQ(t.Up(2, 5, 21, 21), 1);
    ExpectAt(t.Pointer(0), true, 10, 10, "device 1 finger untouched");
}

// ---------------------------------------------------------------- mouse

class MouseGestureTest : public ::testing::Test {
  protected:
    // Pointer 1 starts two reaches away from the click, which makes 420 units in the mirror tests
    // and 150 in the follow tests.
    void SetUp() override { m.SetWindow(800, 600); }  // Reach() = 210, FollowReach() = 75
    MouseGesture m;
};

TEST_F(MouseGestureTest, PlainDragIsPointerZeroOnly) {
    // Moving without a button held is hovering and must not press a pointer.
    m.Move(100, 100);
    ExpectAt(m.Pointer(0), false, 0, 0, "hover");
    m.Button(false, true, 100, 100);
    m.Move(150, 120);
    ExpectAt(m.Pointer(0), true, 150, 120, "drag");
    EXPECT_FALSE(m.Pointer(1).down);
    m.Button(false, false, 160, 130);
    EXPECT_FALSE(m.Pointer(0).down);
}

TEST_F(MouseGestureTest, MirrorPinchesAndTurnsAboutItsCentre) {
    // The arguments are Ctrl and Shift, in that order. Ctrl selects mirror mode and Shift selects
    // follow mode.
    m.Modifiers(true, false);
    // The click at x 300 lies left of the middle at 400, so pointer 1 goes right to 300 + 420 =
    // 720. The centre is then fixed at 510 for the rest of the drag.
    m.Button(false, true, 300, 300);  // left half: pointer 1 starts to the right
    EXPECT_EQ(m.CurrentMode(), MouseGesture::Mode::Mirror);
    ExpectAt(m.Pointer(0), true, 300, 300, "pointer 0 at the click");
    ExpectAt(m.Pointer(1), true, 720, 300, "pointer 1 two reaches beside it");
    const double startLen = Distance(m.Pointer(0), m.Pointer(1));
    ASSERT_GT(startLen, 0);

    // Moving away from the centre (510, 300) doubles the span; the midpoint stays put.
    m.Move(90, 300);
    // Pointer 0 is now 420 left of the centre and its mirror image 420 right of it, at 930. The
    // span is 840, twice the initial 420. Pointer 1 may lie outside the 800 wide window; clamping
    // it would spoil the zoom.
    EXPECT_NEAR(Distance(m.Pointer(0), m.Pointer(1)), 2 * startLen, 1e-3);
    EXPECT_NEAR(0.5 * (m.Pointer(0).x + m.Pointer(1).x), 510, 1e-3);

    // A quarter circle around the centre turns the line by a quarter, same span.
    m.Move(510, -120);
    // Pointer 0 is 420 above the centre and pointer 1 is 420 below it, so the line that pointed
    // right now points down.
    EXPECT_NEAR(Distance(m.Pointer(0), m.Pointer(1)), 2 * startLen, 1e-3);
    EXPECT_NEAR(Direction(m.Pointer(0), m.Pointer(1)), M_PI / 2, 1e-6);

    // Letting go of Ctrl lifts only the second finger.
    m.Modifiers(false, false);
    // The left button is still held, so the gesture goes on as a drag with one finger.
    EXPECT_TRUE(m.Pointer(0).down);
    EXPECT_FALSE(m.Pointer(1).down);
}

TEST_F(MouseGestureTest, RightDragMirrorsLikeCtrl) {
    // No modifier is set: the right button alone starts the mirror gesture. From x 600 pointer 1
    // goes left by 420 to 180, and releasing the button lifts both pointers.
    m.Button(true, true, 600, 300);  // right half: pointer 1 starts to the left
    ExpectAt(m.Pointer(0), true, 600, 300, "pointer 0");
    ExpectAt(m.Pointer(1), true, 180, 300, "pointer 1");
    m.Button(true, false, 600, 300);
    EXPECT_FALSE(m.Pointer(0).down);
    EXPECT_FALSE(m.Pointer(1).down);
}

TEST_F(MouseGestureTest, FollowPansWithoutZoomOrTurn) {
    m.Modifiers(false, true);
    m.Button(false, true, 200, 300);
    // The span and the direction are taken before the move, because a pure pan has to leave both
    // of them unchanged.
    const double len = Distance(m.Pointer(0), m.Pointer(1));
    const double dir = Direction(m.Pointer(0), m.Pointer(1));
    m.Move(420, 100);
    EXPECT_NEAR(Distance(m.Pointer(0), m.Pointer(1)), len, 1e-3);
    EXPECT_NEAR(Direction(m.Pointer(0), m.Pointer(1)), dir, 1e-6);
    // Pointer 1 started at 200 + 150 = 350, and the move of 220 right and 200 up takes it to 570,
    // 100.
    ExpectAt(m.Pointer(1), true, 570, 100, "pointer 1 keeps its offset");
}

TEST_F(MouseGestureTest, CtrlDuringADragPutsTheSecondFingerBeside) {
    // The side is chosen from where the mouse is when Ctrl goes down: 520 is right of the middle,
    // so pointer 1 lands at 520 - 420 = 100. The finger that is already down has to stay where it
    // is, or the object being dragged would jump.
    m.Button(false, true, 500, 200);
    m.Move(520, 210);
    EXPECT_FALSE(m.Pointer(1).down);
    m.Modifiers(true, false);
    ExpectAt(m.Pointer(0), true, 520, 210, "pointer 0 does not jump");
    ExpectAt(m.Pointer(1), true, 100, 210, "pointer 1 towards the middle");
}

TEST_F(MouseGestureTest, SwitchingModesKeepsTheSecondFingerInPlace) {
    m.Modifiers(false, true);
    m.Button(false, true, 200, 300);
    m.Move(260, 330);
    // Pointer 1 stands at 260 + 150 = 410, 330. A change of mode must derive the new centre or
    // offset from the two current positions, because starting again from the default reach would
    // move the finger and cause a sudden zoom.
    const PointerState before = m.Pointer(1);
    m.Modifiers(true, true);  // Ctrl wins over Shift
    EXPECT_EQ(m.CurrentMode(), MouseGesture::Mode::Mirror);
    ExpectAt(m.Pointer(1), true, before.x, before.y, "into mirror");
    // The centre taken over at the switch is (260 + 410) / 2 = 335. Moving pointer 0 to 250
    // therefore puts pointer 1 at 2 * 335 - 250 = 420.
    m.Move(250, 330);  // mirror: pointer 1 moves the other way
    ExpectAt(m.Pointer(1), true, before.x + 10, before.y, "mirrored move");
    const PointerState mid = m.Pointer(1);
    m.Modifiers(false, true);
    ExpectAt(m.Pointer(1), true, mid.x, mid.y, "back to follow");
    // The offset is now 420 - 250 = 170, no longer the initial 150, so at 240 the second finger
    // stands at 410.
    m.Move(240, 330);
    ExpectAt(m.Pointer(1), true, mid.x - 10, mid.y, "follow move");
}

TEST_F(MouseGestureTest, LosingFocusLiftsEverything) {
    m.Modifiers(true, false);
    m.Button(false, true, 200, 300);
    // A window without focus may never be told that a key or button was released, so both the
    // buttons and the modifiers have to be forgotten here.
    m.ReleaseAll();
    EXPECT_FALSE(m.Pointer(0).down);
    EXPECT_FALSE(m.Pointer(1).down);
    // The new press works as a plain drag, since Ctrl is not reported again after the release.
    m.Button(false, true, 200, 300);
    EXPECT_FALSE(m.Pointer(1).down) << "Ctrl was forgotten with the focus";
}

// ---------------------------------------------------------------- frames

// Runs a sequence of per-event states through the latch, sampling where the list says, and
// returns the down flag of pointer 0 at each sample.
struct LatchCase {
    // `name` labels a failure. `frames` holds one expected flag for each -1 in `steps`, so the two
    // lists have to be kept in step when a case is changed.
    const char* name;
    std::vector<int> steps;  // 1 = down, 0 = up, -1 = end of a frame
    std::vector<bool> frames;
};

// A sample shows at most one change of a pointer. In the first case the press and the release both
// arrive before the first sample, so the press is shown first and the release waits for the
// second. Without that delay a quick tap would never be seen by code that looks once a frame.
const LatchCase kLatchCases[] = {
    {"press and release in one frame shows one frame down",
     {1, 0, -1, -1, -1},
     {true, false, false}},
    {"release and press again in one frame shows one frame up",
     {1, -1, 0, 1, -1, -1},
     {true, false, true}},
    {"steady press", {1, -1, -1, 0, -1}, {true, true, false}},
    {"two taps in one frame are both seen",
     {1, 0, 1, 0, -1, -1, -1, -1, -1},
     {true, false, true, false, false}},
};

TEST(PointerLatch, EveryTransitionGetsItsOwnFrame) {
    for (const LatchCase& c : kLatchCases) {
        SCOPED_TRACE(c.name);
        PointerLatch latch;
        std::vector<bool> seen;
        // Each event gets its own x, so even two presses in a row differ in position while only
        // their down flag is checked.
        float x = 0;
        for (int s : c.steps) {
            // The state is read right after each sample, as a frame would do it.
            if (s < 0) {
                latch.Sample();
                seen.push_back(latch.Pointer(0).down);
            } else {
                latch.Set(0, {s == 1, x, 0});
                x += 1;
            }
        }
        EXPECT_EQ(seen, c.frames);
    }
}

TEST(PointerLatch, DelayedPressKeepsItsOwnPositionAndMovesAfterItAreKept) {
    PointerLatch latch;
    latch.Set(0, {true, 10, 10});
    // A move without a change of the down flag updates the waiting press instead of queueing
    // another state, so the first sample shows 15, 12 and not 10, 10.
    latch.Set(0, {true, 15, 12});  // moved while down
    latch.Set(0, {false, 20, 14});
    latch.Set(1, {true, 5, 5});
    latch.Sample();
    ExpectAt(latch.Pointer(0), true, 15, 12, "press shown where it was last held");
    ExpectAt(latch.Pointer(1), true, 5, 5, "pointers are independent");
    latch.Sample();
    EXPECT_FALSE(latch.Pointer(0).down);
    // The release is shown one frame late but with its own x of 20, not with the position of the
    // press.
    EXPECT_NEAR(latch.Pointer(0).x, 20, 1e-3);
}

TEST(PointerLatch, FlickerFasterThanFramesStaysBoundedAndEndsInTheLiveState) {
    PointerLatch latch;
    // Even steps press and odd steps release, so this leaves a thousand changes without a single
    // sample between them. Showing each one in its own frame would leave the pointer many seconds
    // behind the finger.
    for (int i = 0; i < 1000; ++i) latch.Set(0, {i % 2 == 0, 0, 0});
    latch.Set(0, {true, 3, 4});  // ends down
    int frames = 0;
    // The limit of 100 ends the loop if the live state never appears. The flickering states have x
    // 0, so x 3 can only be the last one.
    while (frames < 100) {
        latch.Sample();
        ++frames;
        PointerState p = latch.Pointer(0);
        if (p.down && p.x == 3) break;
    }
    // The backlog has to be bounded: the live state must appear within nine samples, however many
    // changes came before it.
    EXPECT_LT(frames, 10);
    latch.Sample();
    ExpectAt(latch.Pointer(0), true, 3, 4, "settles on the live state");
}

// ---------------------------------------------------------------- orientation

TEST(DeviceTurn, CodeFollowsTheSidesAndTheFlip) {
    // Even codes are landscape and odd codes portrait, and adding 2 means flipped. The sides of
    // the window decide the first part and the remembered flip decides the second.
    DeviceTurn t;
    EXPECT_EQ(t.Code(800, 600), 0);
    EXPECT_EQ(t.Code(600, 800), 1);
    EXPECT_EQ(t.Code(700, 700), 1) << "a square window is portrait";
    // `TurnTo` returns true when the window has to swap its sides to fit the wanted code. Going
    // from 1 to 3 changes only the flip, so there is nothing for the window to do.
    EXPECT_FALSE(t.TurnTo(3, 600, 800, true)) << "portrait flipped keeps the sides";
    EXPECT_EQ(t.Code(600, 800), 3);
    EXPECT_EQ(t.Code(800, 600), 2) << "resizing by hand keeps the flip";
}

TEST(DeviceTurn, LandscapeFromPortraitWaitsForTheWindow) {
    DeviceTurn t;
    // The last argument says whether the window can be turned. The wanted code takes effect at
    // once and is held while the window still has its old sides; deriving it from the sides would
    // give portrait until the resize arrives.
    EXPECT_TRUE(t.TurnTo(2, 600, 800, true));
    EXPECT_EQ(t.Code(600, 800), 2) << "the device has turned, the window not yet";
    t.Tick(600, 800);
    EXPECT_EQ(t.Code(600, 800), 2);
    // The window has its new sides, which ends the waiting. From here on the code follows from the
    // sides and the kept flip, which again gives 2.
    t.Tick(800, 600);
    EXPECT_EQ(t.Code(800, 600), 2);
    t.Tick(800, 600);
    EXPECT_EQ(t.Code(800, 600), 2);
}

TEST(DeviceTurn, WindowThatNeverTurnsFallsBackToItsSides) {
    DeviceTurn t;
    ASSERT_TRUE(t.TurnTo(0, 600, 800, true));
    // A window manager may refuse the new size. The wanted code is held for one tick less than the
    // limit, and the next tick gives up and goes back to portrait, code 1.
    for (int i = 0; i < DeviceTurn::kPatience - 1; ++i) t.Tick(600, 800);
    EXPECT_EQ(t.Code(600, 800), 0);
    t.Tick(600, 800);
    EXPECT_EQ(t.Code(600, 800), 1);
}

TEST(DeviceTurn, FullScreenOnlyFlips) {
    DeviceTurn t;
    // The window cannot turn, so the portrait sides stay and only the flip of the wanted code 2 is
    // taken, which gives 3.
    EXPECT_FALSE(t.TurnTo(2, 600, 800, false));
    EXPECT_EQ(t.Code(600, 800), 3);
}

// `current` is the code before the key press. The result is optional because 0 is a valid turn
// code and so cannot stand for a key that does nothing, as it does in the other key tables.
struct TurnKeyCase {
    SDL_Scancode key;
    bool ctrl;
    int current;
    std::optional<int> code;
};

// The digits choose a code one below their number, whatever the current one is. The arrows step by
// one and wrap around: right from 3 gives 0 and left from 0 gives 3.
const TurnKeyCase kTurnKeys[] = {
    {SDL_SCANCODE_1, true, 3, 0},
    {SDL_SCANCODE_2, true, 0, 1},
    {SDL_SCANCODE_3, true, 0, 2},
    {SDL_SCANCODE_4, true, 0, 3},
    {SDL_SCANCODE_RIGHT, true, 1, 2},
    {SDL_SCANCODE_RIGHT, true, 3, 0},
    {SDL_SCANCODE_LEFT, true, 0, 3},
    {SDL_SCANCODE_LEFT, true, 2, 1},
    {SDL_SCANCODE_1, false, 1, std::nullopt},
    {SDL_SCANCODE_RIGHT, false, 1, std::nullopt},
    {SDL_SCANCODE_5, true, 1, std::nullopt},
};

TEST(TurnKeys, CtrlDigitsChooseAndCtrlArrowsStep) {
    for (const TurnKeyCase& c : kTurnKeys) {
        SCOPED_TRACE(testing::Message()
                     << "key " << c.key << " ctrl " << c.ctrl << " from " << c.current);
        EXPECT_EQ(plat::TurnKeyCode(c.key, c.ctrl, c.current), c.code);
    }
}

// `typing` means that a text is being entered, and a `code` of 0 means that the key is left to
// other uses.
struct SystemKeyCase {
    SDL_Scancode key;
    bool typing;
    int code;
};

// M and Backspace are also needed for writing, so they lose their system meaning while typing.
// Keys that produce no text, such as F10 and Escape, keep theirs.
const SystemKeyCase kSystemKeys[] = {
    {SDL_SCANCODE_MENU, false, rt::KeyMenu},
    {SDL_SCANCODE_APPLICATION, true, rt::KeyMenu},
    {SDL_SCANCODE_F10, true, rt::KeyMenu},
    {SDL_SCANCODE_M, false, rt::KeyMenu},
    {SDL_SCANCODE_M, true, 0},
    {SDL_SCANCODE_AC_BACK, true, rt::KeyBack},
    {SDL_SCANCODE_ESCAPE, true, rt::KeyBack},
    {SDL_SCANCODE_BACKSPACE, false, rt::KeyBack},
    {SDL_SCANCODE_BACKSPACE, true, 0},
    {SDL_SCANCODE_A, false, 0},
};

TEST(SystemKeys, MenuAndBackKeepTypingKeysWhileTyping) {
    for (const SystemKeyCase& c : kSystemKeys) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " typing " << c.typing);
        EXPECT_EQ(plat::SystemKeyCode(c.key, c.typing), c.code);
    }
}

// These are key codes, which follow the keyboard layout, while the tables above use scancodes,
// which name a position on the keyboard. Undo therefore stays on the key labelled Z when the
// layout puts it elsewhere.
struct EditKeyCase {
    SDL_Keycode key;
    bool ctrl, shift, typing;
    int code;
};

// The flags are Ctrl, Shift and typing. Shift turns Ctrl+Z into redo, but Ctrl+Y counts only
// without Shift.
const EditKeyCase kEditKeys[] = {
    {SDLK_z, true, false, false, rt::KeyUndo},
    {SDLK_z, true, true, false, rt::KeyRedo},
    {SDLK_y, true, false, false, rt::KeyRedo},
    {SDLK_z, false, false, false, 0},
    {SDLK_z, true, false, true, 0},
    {SDLK_y, true, true, false, 0},
    {SDLK_x, true, false, false, 0},
};

TEST(EditKeys, CtrlZUndoesAndWithShiftRedoesButNotWhileTyping) {
    for (const EditKeyCase& c : kEditKeys) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " ctrl " << c.ctrl << " shift "
                                        << c.shift << " typing " << c.typing);
        EXPECT_EQ(plat::EditKeyCode(c.key, c.ctrl, c.shift, c.typing), c.code);
    }
}

// ---------------------------------------------------------------- window sizes

struct SizeCase {
    int usableW, usableH;
    WindowSize expected;
};

// The sides are rounded only at the end: 85% of 1024 is 870.4 and 9/16 of that is 489.6, giving
// 490 by 870. Taking 9/16 of the rounded 870 would give 489.
const SizeCase kFirstSizes[] = {
    {1280, 1024, {490, 870}},  // 85% of the height, 9:16
    {1920, 1050, {502, 893}},
    {400, 1000, {340, 604}},  // narrow display: 85% of the width decides
    {0, 0, {450, 800}},       // unknown display
};

TEST(WindowSizes, FirstWindowIsPortraitAndFits) {
    for (const SizeCase& c : kFirstSizes) {
        SCOPED_TRACE(testing::Message() << c.usableW << " x " << c.usableH);
        EXPECT_EQ(plat::ChooseWindowSize(c.usableW, c.usableH), c.expected);
    }
}

// `landscape` is the orientation wanted after the turn, and `maxW` and `maxH` are the room on the
// display, where 0 sets no limit.
struct TurnSizeCase {
    int w, h;
    bool landscape;
    int maxW, maxH;
    WindowSize expected;
};

// In the third case the swap gives 1000 by 600, which is wider than 800. Both sides are scaled by
// 0.8 to 800 by 480, since cutting only the width would change the shape. A square has no sides to
// swap, so its side becomes the longer one: 800 * 9 / 16 = 450.
const TurnSizeCase kTurnedSizes[] = {
    {489, 870, true, 1280, 1000, {870, 489}},  // plain swap
    {870, 489, false, 1280, 1000, {489, 870}},
    {600, 1000, true, 800, 1000, {800, 480}},  // too wide for the display: shrunk, same shape
    {800, 800, true, 0, 0, {800, 450}},        // square: 16:9 of the same side
    {800, 800, false, 0, 0, {450, 800}},
};

TEST(WindowSizes, TurnedWindowSwapsSidesAndFits) {
    for (const TurnSizeCase& c : kTurnedSizes) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " landscape " << c.landscape);
        EXPECT_EQ(plat::TurnedWindowSize(c.w, c.h, c.landscape, c.maxW, c.maxH), c.expected);
    }
}

// ---------------------------------------------------------------- pacing

TEST(FramePacer, RunsTheStepsThatFellDueAndDropsALagPastTheCatchUp) {
    // One pacer runs through the whole table, so each row builds on the due time left by the row
    // before it and the rows cannot be reordered.
    FramePacer p;
    const uint64_t f = 600;  // 10 ticks a step at 60 steps a second
    struct Case {
        uint64_t start, end;  // a frame's start and end on the counter
        int steps;
        uint64_t wait;
        const char* what;
    };
    // The stall leaves the steps from 1070 to 1300 due, 24 of them. Only `MaxCatchUp` steps are
    // run and the next is set to 1310, which is why the wait at 1301 is 9. Running them all could
    // take longer than the time they make up for, so the app would never catch up.
    const Case cases[] = {
        {1000, 1003, 1, 7, "the first frame starts the count; the next step is due at 1010"},
        {1010, 1014, 1, 6, "on time: one step, the next at 1020"},
        {1020, 1045, 1, 0, "a slow frame: the steps of 1030 and 1040 are due already"},
        {1045, 1047, 2, 3, "the next frame runs both missed steps and waits for 1050"},
        {1050, 1052, 1, 8, "the cadence holds: the next at 1060"},
        {1061, 1300, 1, 0, "a stall"},
        {1300, 1301, FramePacer::MaxCatchUp, 9,
         "after it, a bounded catch-up; the rest of the lag is dropped"},
        {1310, 1311, 1, 9, "one step a frame again"},
    };
    for (const Case& c : cases) {
        // `StepsDue` advances the due time that `TicksToWait` then measures against, so the two
        // have to be called in this order.
        EXPECT_EQ(p.StepsDue(c.start, f, 60), c.steps) << c.what;
        EXPECT_EQ(p.TicksToWait(c.end), c.wait) << c.what;
    }
    // A rate of 0 would otherwise mean a division by zero when the length of a step is worked out.
    EXPECT_EQ(p.StepsDue(5000, f, 0), 1) << "no rate: one step a frame";
}

// A browser's frames come at the display's rate, with jitter: whatever the rate, the app keeps
// 60 steps a second, a display faster than that runs a frame only when a step is due, and a
// display at 60 Hz runs every one of its frames.
TEST(FramePacer, DisplayPacedFramesKeepTheStepsInRealTime) {
    struct Case {
        double hz, jitterMs;
        double framesRun;  // a second
    };
    // At 30 Hz each frame has to run two steps to reach 60 a second. At 144 Hz more than half of
    // the display's frames have to be skipped.
    const Case cases[] = {{60, 1.5, 60}, {59.94, 0.5, 59.94}, {120, 1, 60},
                          {144, 1, 60},  {90, 1, 60},         {30, 1, 30}};
    const uint64_t us = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz");
        FramePacer p;
        uint64_t steps = 0, frames = 0;
        const int seconds = 20;
        const int displayFrames = static_cast<int>(c.hz * seconds);
        for (int i = 0; i < displayFrames; ++i) {
            // A fixed pattern of jitter, early and late in turn.
            const double jitter = (i % 3 - 1) * c.jitterMs * 1000;
            // The clock starts at one second, so the early jitter of the first frame cannot take
            // the unsigned time below zero.
            const auto now = static_cast<uint64_t>(1e6 + i * 1e6 / c.hz + jitter);
            // A skipped frame must not call `StepsDue`, just as the app would do no work in it.
            if (!p.FrameDue(now, us, 60)) continue;
            ++frames;
            steps += static_cast<uint64_t>(p.StepsDue(now, us, 60));
        }
        // The count is averaged over 20 seconds, so the tolerance of 0.5 allows ten steps in all.
        // A slow drift would add up beyond that.
        EXPECT_NEAR(static_cast<double>(steps) / seconds, 60, 0.5) << "steps a second";
        EXPECT_NEAR(static_cast<double>(frames) / seconds, c.framesRun, 1.5) << "frames a second";
    }
}

}  // namespace
