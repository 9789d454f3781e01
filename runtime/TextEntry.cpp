/*
 * Collects typed characters from the platform into UTF-8 text, for a keyboard whose text the app
 * reads at will and for a dialog that ends in a single answer. Each Poll drains the platform's
 * typed text and handles it byte by byte, with newline as the return key and backspace as removal
 * of a whole character. Opening either one first discards earlier typing, so Poll sees only what
 * came later.
 */
#include "runtime/TextEntry.h"

namespace rt {

namespace {

bool IsContinuation(unsigned char c) {
    // Continuation bytes have the form 10xxxxxx: in "é" (C3 A9) A9 is one and C3, the lead byte,
    // is not.
    return (c & 0xC0) == 0x80;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void PopUtf8(std::string& text) {
    while (!text.empty() && IsContinuation(static_cast<unsigned char>(text.back())))
        text.pop_back();
    // The continuation bytes are gone, so this removes the lead byte or a plain ASCII character.
    if (!text.empty()) text.pop_back();
}

size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

std::string Utf8Prefix(const std::string& text, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
        // The cut falls where character n + 1 starts, so no sequence is split: for "éa" and n = 1
        // that is byte 2. A shorter text is returned whole.
        if (seen == n) return text.substr(0, i);
        ++seen;
    }
    return text;
}

// ---- the on-screen keyboard ----

void OnScreenKeyboard::Init() {
    init_ = true;
}

void OnScreenKeyboard::Open(KeyboardKind kind, ReturnKeyStyle style) {
    kind_ = kind;
    style_ = style;
    open_ = true;
    returned_ = changed_ = false;
    p_.TakeTypedText();  // what was typed before it opened is not for it
    p_.StartTextInput(kind == KeyboardKind::NumberPad);
}

void OnScreenKeyboard::SetText(const std::string& text) {
    text_ = text;
}

bool OnScreenKeyboard::IsOpen() const {
    return open_ && p_.TextInputActive() && p_.ScreenKeyboardShown();
}

void OnScreenKeyboard::Close() {
    // Closing a keyboard that is not open leaves the platform's text input alone, as something
    // else may be using it.
    if (open_) p_.StopTextInput();
    open_ = false;
    returned_ = changed_ = false;
}

void OnScreenKeyboard::Poll() {
    returned_ = changed_ = false;
    if (!open_) return;
    for (char c : p_.TakeTypedText()) {
        if (c == '\n') {
            returned_ = true;
        } else if (c == '\b') {
            // Backspace on an empty text does not count as a change.
            if (!text_.empty()) {
                PopUtf8(text_);
                changed_ = true;
            }
        } else {
            text_.push_back(c);
            changed_ = true;
        }
    }
}

// ---- the text-entry dialog ----

int TextDialog::Ask(const std::string& message, const std::string& initial, const std::string& hint,
                    bool numeric) {
    p_.StartTextInput(numeric);  // a replaced dialog may have asked for the other kind
    p_.TakeTypedText();
    request_ = next_++;
    open_ = true;
    shown_ = false;
    numeric_ = numeric;
    message_ = message;
    hint_ = hint;
    text_.clear();
    // In a numeric dialog "12a3" starts as "123", so text_ holds digits only and Poll can compute
    // with it.
    for (char c : initial)
        if (!numeric || IsDigit(c)) text_.push_back(c);
    // An answer not yet fetched belongs to the replaced dialog and is dropped.
    answer_.reset();
    return request_;
}

int TextDialog::AskText(const std::string& message, const std::string& initial,
                        const std::string& hint) {
    return Ask(message, initial, hint, false);
}

int TextDialog::AskNumber(const std::string& message, const std::string& initial,
                          const std::string& hint) {
    return Ask(message, initial, hint, true);
}

void TextDialog::Cancel() {
    if (!open_) return;
    open_ = false;
    p_.StopTextInput();
    // The answer waits here until Poll hands it out. A second Cancel returns early and does not
    // touch it.
    answer_ = Answer{request_, false, "", 0};
}

std::optional<TextDialog::Answer> TextDialog::Poll() {
    if (open_) {
        // The user put the keyboard away after it came up: the dialog is cancelled.
        const bool shown = p_.ScreenKeyboardShown();
        // Remembers that the keyboard was up once; without this, the frames before it appears
        // would cancel the dialog.
        if (shown) shown_ = true;
        if (!shown && shown_) {
            Cancel();
        } else {
            for (char c : p_.TakeTypedText()) {
                if (c == '\n') {
                    open_ = false;
                    p_.StopTextInput();
                    double value = 0;
                    // "407" goes 4, 40, 407; an empty text gives 0. For a text dialog the result
                    // is discarded below.
                    for (char d : text_) value = value * 10 + (d - '0');
                    answer_ = Answer{request_, true, text_, numeric_ ? value : 0};
                    break;
                }
                if (c == '\b')
                    PopUtf8(text_);
                else if (!numeric_ || IsDigit(c))
                    text_.push_back(c);
            }
        }
    }
    std::optional<Answer> out = std::move(answer_);
    // Moving from an optional leaves it engaged, so without the reset the next Poll would answer
    // again.
    answer_.reset();
    return out;
}

}  // namespace rt
