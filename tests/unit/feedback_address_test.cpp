// The addresses the feedback menu hands to the system: what the opener takes, how a link is
// carried inside another address, and which configured addresses are refused.

#include <gtest/gtest.h>

#include <string>

#include "runtime/Platform.h"
#include "ui/Feedback.h"

namespace {

// Tables of literal inputs and exact expected strings pin down three layers. The opener's check
// judges a finished address, the builders make mail, tweet and share links from a GameConfig, and
// the validators judge single configured values. The layers meet where links built from a default
// GameConfig are passed back through the opener's check.
TEST(FeedbackAddress, OnlyPlainWebAndMailAddressesReachTheOpener) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme matches in either case, but a scheme with nothing after it is refused, as are a
    // space, a line break or a raw non-ASCII byte anywhere later.
    for (const Case c : {Case{"https://tavlio.app/", true}, Case{"HTTP://x.org", true},
                         Case{"mailto:a@b.org?subject=x", true}, Case{"https://", false},
                         Case{"mailto:", false}, Case{"file:///etc/passwd", false},
                         Case{"--help", false}, Case{"javascript:alert(1)", false},
                         Case{"https://x.org/a b", false}, Case{"https://x.org/\n-x", false},
                         Case{"https://x.org/\xc3\xa9", false}, Case{"", false}}) {
        EXPECT_EQ(rt::AddressOpenable(c.url), c.openable) << c.url;
    }
    // A runaway value is refused rather than handed on whole.
    EXPECT_TRUE(rt::AddressOpenable("https://x.org/" + std::string(3000, 'a')));
    // The prefix is 14 characters, so 3014 pass and 5014 do not; the exact limit between them is
    // left open.
    EXPECT_FALSE(rt::AddressOpenable("https://x.org/" + std::string(5000, 'a')));
}

TEST(FeedbackAddress, AStorePageInsideAnotherAddressIsEncodedWhole) {
    EXPECT_EQ(ScrUrlEncode("https://a.org/p?id=1&x=y z#top"),
              "https%3A%2F%2Fa.org%2Fp%3Fid%3D1%26x%3Dy%20z%23top");
    EXPECT_EQ(ScrUrlEncode("AZaz09-._~"), "AZaz09-._~");
    // Escaping works per byte: the two UTF-8 bytes of this one character become two escapes.
    EXPECT_EQ(ScrUrlEncode("\xc3\xa9"), "%C3%A9");

    GameConfig c;
    c.supportMail = "help@cards.example";
    c.storeLink = "https://store.example/app?id=7&hl=en";
    EXPECT_EQ(ScrSupportMailAddress(c),
              "mailto:help@cards.example?subject=Bugs%20and%20Suggestions&body=How%20can%20I%"
              "20improve%20Tavlio%20for%20you%3F");
    // The link's own & must arrive as %26, or hl=en would become a parameter of the outer address.
    // The fixed text writes spaces as +.
    EXPECT_EQ(ScrTweetAddress(c),
              "https://twitter.com/intent/tweet?text=One+playing+card+app+to+rule+them+all!+%"
              "23Tavlio%0A&url=https%3A%2F%2Fstore.example%2Fapp%3Fid%3D7%26hl%3Den");
    EXPECT_EQ(ScrWebShareAddress(c),
              "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fstore.example%2Fapp%"
              "3Fid%3D7%26hl%3Den");
    // What the app makes of its own defaults, the opener takes.
    const GameConfig defaults;
    for (const std::string& url :
         {ScrSupportMailAddress(defaults), ScrTweetAddress(defaults), ScrWebShareAddress(defaults)})
        EXPECT_TRUE(rt::AddressOpenable(url)) << url;
    EXPECT_TRUE(ScrMailAddressValid(defaults.supportMail));
    EXPECT_TRUE(ScrWebAddressValid(defaults.storeLink));
    EXPECT_TRUE(ScrWebAddressValid(defaults.shareImage));
}

TEST(FeedbackAddress, AConfiguredAddressThatWouldChangeTheLinkIsRefused) {
    struct Case {
        const char* mail;
        bool valid;
    };
    // A ? or & would let the configured value add its own fields ahead of the subject. A domain
    // without a dot passes.
    for (const Case c :
         {Case{"a.b+c_d%e-f@x.example", true}, Case{"a@b", true}, Case{"a@b.org?cc=c@d.org", false},
          Case{"a@b.org&body=x", false}, Case{"@b.org", false}, Case{"a@", false},
          Case{"ab.org", false}, Case{"a@b@c", false}, Case{"a b@c.org", false}, Case{"", false}})
        EXPECT_EQ(ScrMailAddressValid(c.mail), c.valid) << c.mail;
    // Stricter than the opener, which takes mailto addresses.
    EXPECT_FALSE(ScrWebAddressValid("mailto:a@b.org"));
    EXPECT_FALSE(ScrWebAddressValid("ftp://x.org"));
    EXPECT_TRUE(ScrWebAddressValid("http://x.org/share.png"));
}

}  // namespace
