// Typing names, messages and PINs: on a desktop through the text-entry dialog, on a phone
// through the on-screen keyboard, each driven as the user types, returns, cancels or
// presses Back; the answer arrives cleaned in ReturnText with the caller's timer one frame
// after the entry ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/Text.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/Popup.h"

namespace {

constexpr int AnswerTimer = 5;

std::string Artefact(const std::string& name) {
    const std::string dir =
        (std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts").string();
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

TestDeviceOptions Phone(int w = 720, int h = 1280) {
    TestDeviceOptions o = TableOptions(w, h);
    o.system = "iOS";
    return o;
}

class InputScene : public ::testing::TestWithParam<bool> {
  protected:
    // The parameter: true = a phone with the on-screen keyboard, false = a desktop with the
    // text-entry dialog.
    InputScene() : d(GetParam() ? Phone() : TableOptions()) {
        WalkToTable(d);
        asker = &g().Create<ObjAsker>(0, 0);
    }
    Game& g() { return d.G(); }
    void AskName(const std::string& prefill = "") {
        ScrGetInput(g(), *asker, "Max 20 characters", AnswerTimer, 20, 0, "Enter your name",
                    prefill);
        d.Frames(1);
    }
    void Type(const std::string& text) {
        d.P().TypeText(text);
        d.Frames(1);
    }
    void Return() {
        d.P().PressReturn();
        d.Frames(1);
    }
    TestDevice d;
    ObjAsker* asker = nullptr;
};

TEST_P(InputScene, TypedTextComesBackCleanedWithTheCallersTimerOneFrameLater) {
    EXPECT_EQ(g().KeyboardExt, GetParam() ? 1 : 0);
    AskName();
    ASSERT_EQ(g().Count<ObjInput>(), 1);
    EXPECT_TRUE(d.P().TextInputActive());
    Type("  Anna-");
    Type("Maria!");
    d.P().PressReturn();
    d.Frames(1);
    EXPECT_EQ(g().Count<ObjInput>(), 0);
    const uint64_t ended = g().FrameCount() - 1;
    EXPECT_TRUE(asker->Got.empty());  // not in the frame the entry ended...
    EXPECT_FALSE(d.P().TextInputActive());
    d.Frames(1);
    ASSERT_EQ(asker->Got, std::vector<std::string>{"5:Anna-Maria!"});  // ...but one frame later
    EXPECT_EQ(asker->GotFrame[0], ended + 1);
    EXPECT_EQ(g().ReturnText, "Anna-Maria!");
}

TEST_P(InputScene, TypingPastTheLimitKeepsTheFirstWholeCharactersThatFitItsBytes) {
    struct Case {
        std::string typed, kept;
    };
    const std::string greek =
        "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5";  // five letters, ten bytes
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {greek + greek + "\xCE\xB6", greek + greek},  // an eleventh Greek letter does not fit
        {std::string(19, 'x') + "\xC3\xA9z", std::string(19, 'x')},  // nor half an "é"
        {"Jos\xC3\xA9 \xC3\x9Cnal-O'Neil", "Jos\xC3\xA9 \xC3\x9Cnal-O'Neil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        asker->Got.clear();
        AskName();
        Type(c.typed);
        // The keyboard shows what is kept (after the space it was opened with, when nothing
        // had to be cut).
        if (GetParam()) {
            EXPECT_EQ(ScrRemoveSpaces(g().Keyboard.GetText()), c.kept);
        }
        Return();
        d.Frames(2);
        EXPECT_EQ(asker->Got, std::vector<std::string>{"5:" + c.kept});
    }
}

TEST_P(InputScene, BackCancelsWithAnEmptyAnswerAndGoesNoFurther) {
    AskName();
    Type("Kim");
    d.Key(rt::KeyBack);
    d.Frames(2);
    EXPECT_EQ(asker->Got, std::vector<std::string>{"5:"});
    EXPECT_EQ(g().Room(), RoomTable);
    EXPECT_FALSE(d.P().TextInputActive());
    EXPECT_FALSE(d.P().OrientationLocked());
}

TEST_P(InputScene, AskingWhileTheAnswerTimerRunsOpensNothing) {
    asker->alarm[AnswerTimer] = 3;
    AskName();
    EXPECT_EQ(g().Count<ObjInput>(), 0);
    d.Frames(3);
    AskName();
    EXPECT_EQ(g().Count<ObjInput>(), 1);
}

TEST_P(InputScene, ANewInputEndsTheOpenOneWhoseCallerGetsWhatItHad) {
    AskName();
    Type("Kim");
    ObjAsker& other = g().Create<ObjAsker>(0, 0);
    ScrGetInput(g(), other, "Max 50 characters", 0, 50, 0, "Enter a message", "");
    d.Frames(2);
    EXPECT_EQ(g().Count<ObjInput>(), 1);
    // The dialog hands over what it had only on success; the keyboard holds its text.
    EXPECT_EQ(asker->Got, std::vector<std::string>{GetParam() ? "5:Kim" : "5:"});
    Type("hi");
    Return();
    d.Frames(1);
    EXPECT_EQ(other.Got, std::vector<std::string>{"0:hi"});
}

TEST_P(InputScene, PrefilledTextIsEditedAndAnAnswerForAGoneCallerFiresNothing) {
    AskName("Kim");
    Type("\bm");
    Return();
    d.Frames(1);
    EXPECT_EQ(asker->Got, std::vector<std::string>{"5:Kim"});

    ObjAsker& gone = g().Create<ObjAsker>(0, 0);
    ScrGetInput(g(), gone, "", 1, 20, 0, "Enter your name", "");
    d.Frames(1);
    g().Destroy(gone);
    Type("Bo");
    Return();
    d.Frames(2);
    EXPECT_EQ(g().ReturnText, "Bo");
    EXPECT_EQ(g().Count<ObjInput>(), 0);
}

TEST_P(InputScene, TheBackButtonLooksPressedUntilTheFingerLiftsAndActsOnlyOnIt) {
    ObjBack& back = ScrCreateBack(g(), 10, 10);
    const rt::InstId backId = back.id;
    d.Frames(Game::Frames(1));
    const float size = static_cast<float>(g().SpriteW(back.sprite) * back.xscale);
    // A spot of the light patch that marks the pressed button, beside the button itself.
    const int px = static_cast<int>(10 + size + 5), py = static_cast<int>(10 + size / 2);
    const uint32_t atRest = d.Pixel(px, py);
    d.Press(10 + size / 2, 10 + size / 2);
    EXPECT_EQ(g().Find<ObjBack>(backId)->State, BackPressed);
    EXPECT_NE(d.Pixel(px, py), atRest) << "the pressed look";
    // Slid off and lifted there: nothing happens, and the button is at rest again.
    d.MoveTo(360, 640, 4);
    d.Release();
    d.Frames(1);
    EXPECT_EQ(g().Room(), RoomTable);
    ASSERT_NE(g().Find<ObjBack>(backId), nullptr);
    EXPECT_EQ(g().Find<ObjBack>(backId)->State, BackAtRest);
    EXPECT_EQ(d.Pixel(px, py), atRest);
}

TEST_P(InputScene, TheBackButtonStaysWhileTypingAndATapOnItCancels) {
    // The back button a menu puts in the top-left corner (its image's corner at its place).
    ObjBack& back = ScrCreateBack(g(), 10, 10);
    const rt::InstId backId = back.id;
    d.Frames(Game::Frames(1));
    AskName();
    Type("Kim");
    ASSERT_NE(g().Find<ObjBack>(backId), nullptr);
    // A tap beside it does nothing; a tap on it ends the input with an empty answer.
    d.Tap(360, 640);
    EXPECT_EQ(g().Count<ObjInput>(), 1);
    const float size = static_cast<float>(g().SpriteW(back.sprite) * back.xscale);
    // It looks pressed while the finger is on it, and at rest again once it lifts.
    d.Press(10 + size / 2, 10 + size / 2);
    EXPECT_EQ(g().Find<ObjBack>(backId)->State, BackPressed);
    d.Release();
    d.Frames(2);
    ASSERT_NE(g().Find<ObjBack>(backId), nullptr);
    EXPECT_EQ(g().Find<ObjBack>(backId)->State, BackAtRest);
    EXPECT_EQ(g().Count<ObjInput>(), 0);
    EXPECT_EQ(asker->Got, std::vector<std::string>{"5:"});
    EXPECT_EQ(g().Room(), RoomTable) << "one back press cancels the input only";
    EXPECT_FALSE(d.P().TextInputActive());
}

TEST_P(InputScene, TheBadgeStepsAsideWhileTypingAndComesBack) {
    ScrMsgQueue(g(), rt::Value(asker->id), "TestYes", NoScript, 1, "Message from#Bo#hi");
    d.Frames(1);
    ASSERT_EQ(g().Count<ObjMsg>(), 1);
    AskName();
    EXPECT_EQ(g().Count<ObjMsg>(), 0);
    Type("Kim");
    Return();
    d.Frames(1);
    ASSERT_EQ(g().Count<ObjMsg>(), 1);
    EXPECT_EQ(g().First<ObjMsg>()->MsgCount, 1);
}

TEST_P(InputScene, TapsDoNothingWhileTyping) {
    ScrPopUp(g(), PopupKind::Popup, rt::Value(asker->id), "TestYes", NoScript, 1, "Hello");
    DefineTestScripts(g());
    d.Frames(Game::Frames(0.6));
    AskName();
    d.Tap(360, 640);  // on the pop-up, under the input screen
    EXPECT_EQ(g().Count<ObjPopupParent>(), 1);
    EXPECT_EQ(g().Count<ObjInput>(), 1);
}

TEST_P(InputScene, ThePinRuleAsksAgainUntilFourDigitsOrNothing) {
    // A hand that makes a PIN the way every PIN is made.
    struct ObjPinMaker : rt::Instance {
        int Pin = -1, Asked = 0;
        void Ask(Game& g) {
            ++Asked;
            ScrGetInput(g, *this, "Must be 4 digits", 2, 4, 1,
                        "Kim,#please create a PIN for your hand");
        }
        void Alarm(Game& g, int n) override {
            if (n != 2) return;
            if (!ScrPinFromAnswer(g.ReturnText, Pin)) Ask(g);
        }
    };
    ObjPinMaker& hand = g().Create<ObjPinMaker>(0, 0);
    hand.Ask(g());
    d.Frames(1);
    EXPECT_TRUE(d.P().NumericTextInput());
    // A desktop keyboard can type a letter into the number pad; the dialog's number field
    // drops it and leaves three digits. Refused either way: asked again.
    Type("12a4");
    Return();
    d.Frames(2);
    EXPECT_EQ(hand.Pin, -1);
    EXPECT_EQ(hand.Asked, 2);
    Type("123");
    Return();
    d.Frames(2);
    EXPECT_EQ(hand.Asked, 3);
    Type("0042");
    Return();
    d.Frames(2);
    EXPECT_EQ(hand.Pin, 42);
    EXPECT_EQ(hand.Asked, 3);
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndDialog, InputScene, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Keyboard" : "Dialog"; });

// ---- the desktop's text-entry dialog ----

TEST(InputDialog, NumberFieldTakesDigitsOnlyAndKeepsLeadingZeros) {
    TestDevice d(TableOptions());
    WalkToTable(d);
    ObjAsker& a = d.G().Create<ObjAsker>(0, 0);
    ScrGetInput(d.G(), a, "Must be 4 digits", 3, 4, 1, "Kim,#please enter your PIN");
    d.Frames(1);
    EXPECT_TRUE(d.P().OrientationLocked());
    // A message of two lines: one above the other in the box's upper half.
    const InkBox first = FindInk(d, 40, 226, 680, 302);
    const InkBox second = FindInk(d, 40, 304, 680, 380);
    ASSERT_FALSE(first.Empty());
    ASSERT_FALSE(second.Empty());
    EXPECT_NEAR(first.CentreX(), 360, 12);
    EXPECT_NEAR(second.CentreX(), 360, 12);
    EXPECT_LT(first.bottom, second.top + 8);
    d.P().TypeText("0a0x4-2");
    d.Frames(1);
    EXPECT_EQ(d.G().Dialog.Text(), "0042");
    d.P().PressReturn();
    d.Frames(2);
    EXPECT_EQ(a.Got, std::vector<std::string>{"3:0042"});
    EXPECT_FALSE(d.P().OrientationLocked());
}

TEST(InputDialog, TheHintIsShownButNeverAnswered) {
    TestDevice d(TableOptions());
    WalkToTable(d);
    ObjAsker& a = d.G().Create<ObjAsker>(0, 0);
    const uint32_t before = d.Pixel(360, 1100);
    ScrGetInput(d.G(), a, "Max 20 characters", 5, 20, 0, "Please enter your name");
    d.Frames(1);
    EXPECT_EQ(d.G().Dialog.Hint(), "Max 20 characters");
    // The table is dimmed under the dialog; its message stands centred in the box's upper
    // half (the box is 0.9 of the width, centred at 0.3 of the height).
    const uint32_t after = d.Pixel(360, 1100);
    EXPECT_LT(((after >> 8) & 255) + 20, (before >> 8) & 255);
    const InkBox message = FindInk(d, 40, 226, 680, 380);
    ASSERT_FALSE(message.Empty());
    EXPECT_NEAR(message.CentreX(), 360, 12);
    EXPECT_NEAR(message.CentreY(), 384 - 0.25 * 324, 20);
    EXPECT_EQ(d.G().Dialog.Text(), "");
    d.Screenshot(Artefact("input_dialog.png"));
    // The dialog shows its message and hint in ink on the screen.
    EXPECT_FALSE(FindInk(d, 0, 0, 719, 639).Empty());
    d.P().PressReturn();
    d.Frames(2);
    EXPECT_EQ(a.Got, std::vector<std::string>{"5:"});
}

// ---- the phone's on-screen keyboard ----

TEST(InputKeyboard, PuttingTheKeyboardAwayCancelsEvenWithTextTyped) {
    TestDevice d(Phone());
    WalkToTable(d);
    ObjAsker& a = d.G().Create<ObjAsker>(0, 0);
    ScrGetInput(d.G(), a, "Max 20 characters", 5, 20, 0, "Enter your name");
    d.Frames(1);
    d.P().TypeText("Kim");
    d.Frames(1);
    d.P().HideKeyboard();
    d.Frames(2);
    EXPECT_EQ(a.Got, std::vector<std::string>{"5:"});
    EXPECT_EQ(d.G().Count<ObjInput>(), 0);
}

TEST(InputKeyboard, TwoLinePromptInPortraitOneLineInLandscape) {
    struct Case {
        int w, h;
        int lines;
    };
    for (const Case c : {Case{720, 1280, 2}, Case{1280, 720, 1}}) {
        SCOPED_TRACE(c.w);
        TestDevice d(Phone(c.w, c.h));
        WalkToTable(d);
        ObjAsker& a = d.G().Create<ObjAsker>(0, 0);
        ScrGetInput(d.G(), a, "Max 50 characters", 0, 50, 0,
                    "Enter a message to be#sent to all players.");
        d.Frames(1);
        d.Screenshot(
            Artefact(c.w > c.h ? "input_keyboard_landscape.png" : "input_keyboard_portrait.png"));
        const double off = 0.1 * c.h;
        // Ink rows of the prompt, above the typed text's band.
        int bands = 0;
        bool inBand = false;
        for (int y = 0; y < static_cast<int>(1.45 * off); ++y) {
            const bool ink = !FindInk(d, 0, y, c.w - 1, y).Empty();
            if (ink && !inBand) ++bands;
            inBand = ink;
        }
        EXPECT_EQ(bands, c.lines);
        const ObjInput* in = d.G().First<ObjInput>();
        ASSERT_NE(in, nullptr);
        if (c.lines == 2) {
            EXPECT_EQ(in->Instructions, "Enter a message to be");
            EXPECT_EQ(in->Instructions2, "sent to all players.");
        } else {
            EXPECT_EQ(in->Instructions, "Enter a message to be#sent to all players.");
        }
        const InkBox hint =
            FindInk(d, 0, static_cast<int>(1.5 * off), c.w - 1, static_cast<int>(2.5 * off));
        ASSERT_FALSE(hint.Empty());  // "Max 50 characters" while nothing is typed
        EXPECT_NEAR(hint.CentreX(), c.w / 2.0, 12);
    }
}

TEST(InputKeyboard, TurningTheDeviceRestretchesTheScreenAndItsText) {
    TestDevice d(Phone());
    WalkToTable(d);
    ObjAsker& a = d.G().Create<ObjAsker>(0, 0);
    ScrGetInput(d.G(), a, "Max 20 characters", 5, 20, 0, "Enter your name");
    d.Frames(1);
    d.Turn(0, 1280, 720);
    d.Frames(2);
    ObjInput* in = d.G().First<ObjInput>();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->xscale, 1280);
    EXPECT_EQ(in->yscale, 720);
    // The hint, centred on the new width at twice the new text offset.
    const InkBox hint = FindInk(d, 0, 108, 1279, 180);
    ASSERT_FALSE(hint.Empty());
    EXPECT_NEAR(hint.CentreX(), 640, 12);
    EXPECT_NEAR(hint.CentreY(), 144, 12);
}

// ---- rules ----

TEST(InputRules, KeyboardIsUsedOnIosAndOnNewerAndroidOutsideTheTestRunner) {
    struct Case {
        const char* system;
        int api;
        bool runner;
        int ext;
    };
    const Case cases[] = {{"iOS", 0, false, 1},      {"Android", 11, false, 1},
                          {"Android", 10, false, 0}, {"Android", 30, true, 0},
                          {"Linux", 0, false, 0},    {"Windows", 0, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ScrKeyboardExtRule(c.system, c.api, c.runner), c.ext) << c.system << c.api;
}

TEST(InputRules, CleaningKeepsWhatWasTypedButLineBreaksAndLeadingSpaces) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"  Anna-Maria", "Anna-Maria"},
        {"Kim!", "Kim!"},
        {"   ", ""},
        {"", ""},
        {"R2 D2 ", "R2 D2 "},
        {"Jos\xC3\xA9 \xC3\x9Cnal-O'Neil", "Jos\xC3\xA9 \xC3\x9Cnal-O'Neil"},
        {"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},
        {"a#b", "a b"},          // "#" would break the line wherever the text is shown
        {"a\tb\x7F", "a b "},    // control characters
        {"\xC2\x85x", "x"},      // a control character of two bytes, at the start
        {"Zo\xC3", "Zo"},        // a character cut short is no character
        {"\x80Kim\xFF", "Kim"},  // bytes that are not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(ScrCleanInput(c.in), c.out) << c.in;
}

TEST(InputRules, PinRule) {
    struct Case {
        const char* answer;
        bool ok;
        int pin;
    };
    const Case cases[] = {{"", true, 0},        {"0000", true, 0},  {"1234", true, 1234},
                          {"0042", true, 42},   {"123", false, -1}, {"12a4", false, -1},
                          {"12345", false, -1}, {"12 4", false, -1}};
    for (const Case& c : cases) {
        int pin = -1;
        EXPECT_EQ(ScrPinFromAnswer(c.answer, pin), c.ok) << c.answer;
        EXPECT_EQ(pin, c.pin) << c.answer;
    }
}

}  // namespace

// ---- the hand-name label ----

TEST(NameLabel, FadesInStaysAndFadesOutShowingTheNameAndTheDealersImage) {
    TestDevice d(TableOptions());
    WalkToTable(d);
    Game& g = d.G();
    ObjHand& hand = ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Kim");
    d.Frames(Game::Frames(1));  // the hand slides in and is laid out
    ObjName* label = g.Find<ObjName>(hand.MyNameObj);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->HandObj, hand.id);

    ScrHandsArrange(g);  // laying out all hands shows every label again
    std::vector<double> seen;
    bool shownWithInk = false;
    for (int i = 0; i < 60; ++i) {
        d.Frames(1);
        seen.push_back(label->visible ? label->alpha : -1);
        if (label->visible && label->alpha >= 1 && !shownWithInk) {
            const double w = g.SpriteW(label->sprite) * label->xscale;
            const double h = g.SpriteH(label->sprite) * label->yscale;
            const InkBox ink =
                FindInk(d, static_cast<int>(label->x - w), static_cast<int>(label->y - h),
                        static_cast<int>(label->x + w), static_cast<int>(label->y + h));
            shownWithInk = !ink.Empty();
            if (shownWithInk && std::abs(std::fmod(label->angle, 180.0)) < 1e-9) {
                EXPECT_NEAR(ink.CentreX(), label->x, 4);
            }
        }
    }
    EXPECT_TRUE(shownWithInk);
    // In over about 10 frames, fully opaque for about 20, out over about 10, then hidden.
    const auto firstFull = std::find(seen.begin(), seen.end(), 1.0);
    ASSERT_NE(firstFull, seen.end());
    EXPECT_NEAR(firstFull - seen.begin(), 9, 2);
    const long full = std::count(seen.begin(), seen.end(), 1.0);
    EXPECT_NEAR(full, 20, 2);
    EXPECT_EQ(seen.back(), -1);
    const auto hidden = std::find(seen.begin(), seen.end(), -1.0);
    EXPECT_NEAR(hidden - seen.begin(), 9 + 20 + 10, 3);
    EXPECT_TRUE(std::all_of(hidden, seen.end(), [](double a) { return a == -1; }));

    // The label of the seat with the dealer right wears the dealer's image.
    const bool dealer = g.PGrid.Get(PCol::Deal, 0).Number() == 1 &&
                        g.PGrid.Get(PCol::Hand, 0).Number() == hand.HandNumber;
    EXPECT_EQ(label->sprite, g.SpriteIndex(dealer ? "SprNameDeal" : "SprName"));
    g.PGrid.Set(PCol::Hand, 0, hand.HandNumber);
    g.PGrid.Set(PCol::Deal, 0, 1);
    label->alarm[0] = 1;  // as the dealer button does for every label
    d.Frames(1);
    EXPECT_EQ(label->sprite, g.SpriteIndex("SprNameDeal"));
    g.PGrid.Set(PCol::Deal, 0, 0);
    label->alarm[0] = 1;
    d.Frames(1);
    EXPECT_EQ(label->sprite, g.SpriteIndex("SprName"));
}
