/*
 * Builds the mail, tweet and share addresses from the game's configuration and runs the feedback
 * menu that opens them. ScrMenuFeedback places four buttons; each Action passes its address to
 * ScrOpenAddress, except the share, which tries the platform's login first. A failed opening ends
 * in a notice there, so the actions ignore the result and close the menu either way.
 */
#include "ui/Feedback.h"

#include <cctype>

#include "game/Talk.h"
#include "runtime/Platform.h"

namespace {

bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// The notice of an address the device could not open: centred, drifting up for 2.5 s.
constexpr double NoticeW = 520, NoticeH = 130, NoticeSeconds = 2.5;

}  // namespace

// Works byte by byte, so a two-byte UTF-8 character becomes two escapes. The unsigned cast keeps
// bytes from 0x80 up from becoming negative indexes into hex. '?' is 0x3F, digits 3 and 15, giving
// %3F.
std::string ScrUrlEncode(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool ScrMailAddressValid(const std::string& mail) {
    const size_t at = mail.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= mail.size()) return false;
    // A second '@' is refused here, so the loop below can let '@' through.
    if (mail.find('@', at + 1) != std::string::npos || mail.size() > 254) return false;
    for (const char ch : mail) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-' &&
            c != '@')
            return false;
    }
    return true;
}

bool ScrWebAddressValid(const std::string& url) {
    return rt::AddressOpenable(url) &&
           (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0);
}

std::string ScrSupportMailAddress(const GameConfig& c) {
    return "mailto:" + c.supportMail +
           "?subject=Bugs%20and%20Suggestions&body=How%20can%20I%20improve%20Tavlio%20for%20you%3F";
}

// The text is already encoded (%23 is '#', %0A a line break), but the store link must be encoded
// here, or an '&' in it would end the url value.
std::string ScrTweetAddress(const GameConfig& c) {
    return "https://twitter.com/intent/tweet?text=One+playing+card+app+to+rule+them+all!+%23Tavlio%"
           "0A&url=" +
           ScrUrlEncode(c.storeLink);
}

std::string ScrWebShareAddress(const GameConfig& c) {
    return "https://www.facebook.com/sharer/sharer.php?u=" + ScrUrlEncode(c.storeLink);
}

bool ScrOpenAddress(Game& g, const std::string& url) {
    if (g.P.OpenAddress(url)) return true;
    ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, "This device cannot#open the link.",
              NoticeW * g.GuiScale, NoticeH * g.GuiScale, 0, -1, Game::Frames(NoticeSeconds));
    return false;
}

void ScrShareStart(Game& g) {
    if (!g.P.StartLogin({})) ScrOpenAddress(g, ScrWebShareAddress(g.Config));
    g.Facebook = 1;
}

// ---- the feedback menu ----

FeedbackPlaces ScrFeedbackPlaces(int w, int h) {
    const double W = w, H = h;
    if (w >= h) {
        // Two columns by two rows: at 1000 x 600 the columns stand at 275 and 725, the rows near
        // 200 and 400.
        const double left = 0.275 * W, right = W - 0.275 * W;
        return {{left, 0.3333 * H}, {right, 0.3333 * H}, {left, 0.6666 * H}, {right, 0.6666 * H}};
    }
    // The values follow the struct's order, so from top to bottom stand bugs, rate, share, tweet.
    return {{W / 2, 0.2 * H}, {W / 2, 0.6 * H}, {W / 2, 0.4 * H}, {W / 2, 0.8 * H}};
}

void ScrMenuFeedback(Game& g) {
    // Uses up the request that a press on the feedback icon left here.
    g.ViewFeedback = 0;
    ScrMenuOpen(g, false);
    const FeedbackPlaces p = ScrFeedbackPlaces(g.WinW, g.WinH);
    ScrMenuAddAt<ObjButtonBugs>(g, p.Bugs.x, p.Bugs.y);
    ScrMenuAddAt<ObjButtonFacebook>(g, p.Facebook.x, p.Facebook.y);
    ScrMenuAddAt<ObjButtonRate>(g, p.Rate.x, p.Rate.y);
    ScrMenuAddAt<ObjButtonTweet>(g, p.Tweet.x, p.Tweet.y);
}

void ObjButtonBugs::Action(Game& g) {
    ScrOpenAddress(g, ScrSupportMailAddress(g.Config));
    Pop(g);
    ScrMenuClose(g);
}

void ObjButtonFacebook::Action(Game& g) {
    Pop(g);
    ScrShareStart(g);
    ScrMenuClose(g);
}

void ObjButtonRate::Action(Game& g) {
    ScrOpenAddress(g, g.Config.storeLink);
    Pop(g);
    ScrMenuClose(g);
}

void ObjButtonTweet::Action(Game& g) {
    ScrOpenAddress(g, ScrTweetAddress(g.Config));
    Pop(g);
    ScrMenuClose(g);
}
