// The keyboard and dialog layers over the platform's text entry, fed by the headless
// platform as a user types.

#include <gtest/gtest.h>

#include "platform/HeadlessPlatform.h"
#include "runtime/TextEntry.h"

namespace {

class TextEntry : public ::testing::Test {
  protected:
    // Types and lets a frame begin, as the platform gathers input at the start of a frame.
    void Type(const std::string& s) {
        p.TypeText(s);
        p.PumpEvents();
    }
    plat::HeadlessPlatform p{320, 480, TAVLIO_ASSET_DIR};
};

TEST_F(TextEntry, KeyboardGathersTypingReportsReturnAndChangesPerFrame) {
    rt::OnScreenKeyboard kb(p);
    Type("lost");  // typed before it opened: not for it
    kb.Open(rt::KeyboardKind::Text, rt::ReturnKeyStyle::Done);
    kb.SetText(" ");
    EXPECT_TRUE(kb.IsOpen());
    Type("Zo\xC3\xAB");
    kb.Poll();
    EXPECT_TRUE(kb.TextChanged());
    EXPECT_EQ(kb.GetText(), " Zo\xC3\xAB");
    Type("\b\bx");  // a backspace takes a whole character
    kb.Poll();
    EXPECT_EQ(kb.GetText(), " Zx");
    kb.Poll();
    EXPECT_FALSE(kb.TextChanged());
    Type("\n");
    kb.Poll();
    EXPECT_TRUE(kb.ReturnPressed());
    EXPECT_FALSE(kb.TextChanged());
    EXPECT_EQ(kb.GetText(), " Zx");
    p.HideKeyboard();
    p.PumpEvents();
    EXPECT_FALSE(kb.IsOpen());
    kb.Close();
    EXPECT_FALSE(p.TextInputActive());
}

TEST_F(TextEntry, DialogAnswersOnceWithItsRequestNumber) {
    rt::TextDialog dlg(p);
    const int first = dlg.AskText("Enter your name", "Kim", "Max 20 characters");
    const int second = dlg.AskNumber("PIN", "", "Must be 4 digits");  // replaces the first
    EXPECT_NE(first, second);
    EXPECT_TRUE(p.NumericTextInput());
    Type("0a04");
    EXPECT_FALSE(dlg.Poll().has_value());
    EXPECT_EQ(dlg.Text(), "004");
    Type("2\n");
    auto a = dlg.Poll();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->request, second);
    EXPECT_TRUE(a->ok);
    EXPECT_EQ(a->text, "0042");
    EXPECT_EQ(a->value, 42);
    EXPECT_FALSE(dlg.Poll().has_value());  // once
    EXPECT_FALSE(dlg.Open());
    EXPECT_FALSE(p.TextInputActive());

    const int third = dlg.AskText("Save layout as", "", "");
    dlg.Cancel();
    a = dlg.Poll();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->request, third);
    EXPECT_FALSE(a->ok);
}

TEST(Utf8, LengthPrefixAndPop) {
    const std::string s =
        "a\xC3\xA9"
        "b";  // a, e acute, b
    EXPECT_EQ(rt::Utf8Length(s), 3u);
    EXPECT_EQ(rt::Utf8Prefix(s, 2), "a\xC3\xA9");
    EXPECT_EQ(rt::Utf8Prefix(s, 5), s);
    std::string t = "a\xC3\xA9";
    rt::PopUtf8(t);
    EXPECT_EQ(t, "a");
    std::string empty;
    rt::PopUtf8(empty);
    EXPECT_EQ(empty, "");
}

}  // namespace
