#pragma once
// The two ways the app lets the user type, both built on the platform's text entry:
// - the on-screen keyboard package: opened with a kind and a return-key style, it holds a
//   text that the app may set and read, and reports its return key and its changes; the
//   app draws what is typed itself;
// - the text-entry dialog: asked for a text or a number with a message and an initial
//   text, it collects the typing on its own and delivers one answer with its request
//   number, a success flag and the text (or the number's digits).
// Both take what was typed once a frame, in Poll.

#include <optional>
#include <string>

#include "runtime/Platform.h"

namespace rt {

// Removes the last UTF-8 character of `text` (a whole multi-byte sequence).
void PopUtf8(std::string& text);
// Number of UTF-8 characters in `text`.
size_t Utf8Length(const std::string& text);
// The first `n` UTF-8 characters of `text`.
std::string Utf8Prefix(const std::string& text, size_t n);

enum class KeyboardKind { Text, NumberPad };
enum class ReturnKeyStyle { Done, Send };

class OnScreenKeyboard {
  public:
    explicit OnScreenKeyboard(Platform& p) : p_(p) {}

    // Once at start-up.
    void Init();
    bool Initialised() const { return init_; }
    void Open(KeyboardKind kind, ReturnKeyStyle style);
    void SetText(const std::string& text);
    // Open and shown: false once it was closed, or once the user put it away.
    bool IsOpen() const;
    // Since the last Poll.
    bool ReturnPressed() const { return returned_; }
    bool TextChanged() const { return changed_; }
    const std::string& GetText() const { return text_; }
    KeyboardKind Kind() const { return kind_; }
    ReturnKeyStyle ReturnStyle() const { return style_; }
    void Close();
    // Takes what was typed since the last call into the text.
    void Poll();

  private:
    Platform& p_;
    bool init_ = false, open_ = false;
    KeyboardKind kind_ = KeyboardKind::Text;
    ReturnKeyStyle style_ = ReturnKeyStyle::Done;
    std::string text_;
    bool returned_ = false, changed_ = false;
};

class TextDialog {
  public:
    struct Answer {
        int request = -1;
        bool ok = false;
        std::string text;  // the text, or the number's digits as typed
        double value = 0;  // a number's value
    };

    explicit TextDialog(Platform& p) : p_(p) {}

    // Each returns the request number of the new dialog; a dialog still open is replaced
    // and never answers. `initial` is the text to edit; `hint` is shown greyed while the
    // text is empty and is never part of the answer.
    int AskText(const std::string& message, const std::string& initial,
                const std::string& hint = "");
    int AskNumber(const std::string& message, const std::string& initial,
                  const std::string& hint = "");
    // Cancels the open dialog: it answers with failure.
    void Cancel();

    bool Open() const { return open_; }
    bool Numeric() const { return numeric_; }
    const std::string& Message() const { return message_; }
    const std::string& Hint() const { return hint_; }
    const std::string& Text() const { return text_; }
    // Takes what was typed; the answer, once, when the dialog has ended.
    std::optional<Answer> Poll();

  private:
    int Ask(const std::string& message, const std::string& initial, const std::string& hint,
            bool numeric);
    Platform& p_;
    int next_ = 1;
    int request_ = -1;
    bool open_ = false, numeric_ = false, shown_ = false;
    std::string message_, hint_, text_;
    std::optional<Answer> answer_;
};

}  // namespace rt
