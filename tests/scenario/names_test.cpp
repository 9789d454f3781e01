// Names and messages in every alphabet between two devices over loopback, as their players
// type them: a friend who names himself with accents and signs joins a host, which asks about
// him and announces him by that name; a message with an exclamation mark reaches the host
// with it; a friend on another network finds a host by a name with accents through the
// rendezvous server. The host's screen is kept in build-test/artefacts/ for people to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/PlayerTable.h"
#include "game/Text.h"
#include "net/Hosting.h"
#include "net/Transport.h"
#include "tests/support/MenuTaps.h"
#include "tests/support/NetSession.h"
#include "tests/support/UiProbe.h"
#include "ui/Input.h"
#include "ui/Popup.h"

namespace {

namespace fs = std::filesystem;

std::string ArtefactPath(const std::string& name) {
    const fs::path dir = fs::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts";
    fs::create_directories(dir);
    return (dir / name).string();
}

class Names : public NetSessionTest {
  protected:
    // A device on a phone-sized window, so that its pictures can be read.
    TestDevice& Phone(const std::string& name, uint64_t seed) {
        TestDeviceOptions o;
        o.seed = seed;
        o.portBase = base_;
        o.portServ = server_.Port();
        o.settings = {{"Tutorial", 1}, {"MyName", name}};
        devices_.push_back(std::make_unique<TestDevice>(o));
        devices_.back()->GoToEmptyTable();
        return *devices_.back();
    }
    // A friend without a name yet joins by the host's casts: the join asks for his name first.
    void JoinTyping(TestDevice& host, TestDevice& joiner, const std::string& typed) {
        ScrNetJoinButton(joiner.G());
        ASSERT_TRUE(RunUntil([&] { return joiner.G().First<ObjInput>() != nullptr; }, 3));
        EXPECT_EQ(joiner.G().First<ObjInput>()->Instructions, "Enter your name");
        Answer(joiner, typed);
        Run(0.5);
        ConnectByCasts(joiner);
        ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(host.G()) > 0; }, 3));
    }
    // The host's player opens the question waiting behind the badge, as he would by a tap.
    std::string OpenQuestion(TestDevice& host) {
        ScrMsgDequeue(host.G());
        Run(1);
        return NetPopupText(host.G());
    }
    // The ink where line `line` of the pop-up on screen lays out `letter` after `before`.
    static InkBox LetterInk(TestDevice& d, int line, const std::string& before,
                            const std::string& letter) {
        ObjPopupParent* q = ScrPopupShown(d.G());
        if (!q) return {};
        const std::string text = q->MyText[static_cast<size_t>(line)];
        const double h = q->TextHeight(d.G()), k = h / TextSheetH;
        const double cy = q->y + (line + 0.5 - q->MyTextLines / 2.0) * q->MyLineH;
        const double left = q->x - ScrTextWidth(d.G(), text) * k / 2;
        const double x0 = left + ScrTextWidth(d.G(), before) * k;
        const double x1 = left + ScrTextWidth(d.G(), before + letter) * k;
        return FindInk(d, static_cast<int>(x0) + 1, static_cast<int>(cy - h),
                       static_cast<int>(x1) - 1, static_cast<int>(cy + h / 2));
    }
    static double GlyphHeight(TestDevice& d) {
        ObjPopupParent* q = ScrPopupShown(d.G());
        return q ? q->TextHeight(d.G()) : 0;
    }
    static std::string NameOnDisk(TestDevice& d) {
        return d.G().Files.LoadMap("favicon.ico").map.Text("MyName", "?");
    }
};

TEST_F(Names, ANameTypedWithAccentsAndSignsIsKeptSavedSentAndShownOnTheHostAsTyped) {
    const std::string typed = "Jos\xC3\xA9 \xC3\x9Cnal-O'Neil";  // José Ünal-O'Neil, 18 bytes
    TestDevice& host = Phone("Ann", 1);
    HostOnline(host);
    TestDevice& joiner = Device("", 2);
    JoinTyping(host, joiner, typed);
    EXPECT_EQ(joiner.G().SettingText("MyName"), typed);
    EXPECT_EQ(NameOnDisk(joiner), typed);

    EXPECT_EQ(OpenQuestion(host), "Allow " + typed + "#to join your game?");
    ASSERT_TRUE(host.Screenshot(ArtefactPath("names_join_question_accents.png")));
    // The accents are drawn: where the line lays out "Ü" its ink reaches above the top of
    // the capital "A", and where it lays out "é" above the top of the "s".
    const double h = GlyphHeight(host);
    const int capital = LetterInk(host, 0, "", "A").top,
              s = LetterInk(host, 0, "Allow Jo", "s").top;
    EXPECT_LT(LetterInk(host, 0, "Allow Jos\xC3\xA9 ", "\xC3\x9C").top, capital - 0.08 * h);
    EXPECT_LT(LetterInk(host, 0, "Allow Jos", "\xC3\xA9").top, s - 0.12 * h);
    ScrPopupAnswer(host.G(), *ScrPopupShown(host.G()), true);
    ASSERT_TRUE(RunUntil([&] { return joiner.G().ServerWait == NetWait::Nothing; }, 3));
    Run(0.5);
    EXPECT_NE(NetNotices(host.G()).find(typed + "#has joined the game."), std::string::npos)
        << NetNotices(host.G());
    bool listed = false;
    for (int row = 0; row < host.G().PGrid.Height(); ++row)
        listed = listed || host.G().PGrid.Get(PCol::Name, row).Text() == typed;
    EXPECT_TRUE(listed);
}

TEST_F(Names, AMessageTypedWithAnExclamationMarkReachesTheHostWithIt) {
    const std::string typed = "Hello from Dev! Deal me in";
    TestDevice& host = Phone("Ann", 1);
    HostOnline(host);
    TestDevice& dev = Phone("Dev", 2);
    JoinAccepted(host, dev);
    Run(1);
    // Dev's player sends it from the menu, as typed.
    dev.Key(rt::KeyMenu);
    ASSERT_TRUE(TapMenuButton(dev, "SprButtonSendMsg"));
    ASSERT_TRUE(RunUntil([&] { return dev.G().First<ObjInput>() != nullptr; }, 3));
    Answer(dev, typed);
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(host.G()) > 0; }, 3));

    // The host's player taps the badge: the message opens with its "!".
    host.Frames(Game::Frames(1));
    ObjMsg* badge = host.G().First<ObjMsg>();
    ASSERT_NE(badge, nullptr);
    host.Tap(static_cast<float>(badge->x + host.G().SpriteW(badge->sprite) * badge->xscale / 2),
             static_cast<float>(badge->y - host.G().SpriteH(badge->sprite) * badge->yscale / 2));
    host.Frames(Game::Frames(1));
    EXPECT_EQ(NetPopupText(host.G()), "Message from#Dev#" + typed);
    ASSERT_TRUE(host.Screenshot(ArtefactPath("names_message_exclamation.png")));
    // The mark is ink as tall as the capital "D" beside it, where the line lays it out.
    const InkBox mark = LetterInk(host, 2, "Hello from Dev", "!");
    const InkBox capital = LetterInk(host, 2, "Hello from ", "D");
    ASSERT_FALSE(mark.Empty());
    EXPECT_NEAR(mark.top, capital.top, 2);
    EXPECT_NEAR(mark.bottom, capital.bottom, 2);
}

TEST_F(Names, AFriendOnAnotherNetworkFindsAHostByANameWithAccentsThroughTheServer) {
    const std::string name = "Zo\xC3\xAB \xC5\x81ukasz";  // Zoë Łukasz, 13 bytes
    TestDevice& host = Device(name, 1);
    HostOnline(host);
    EXPECT_TRUE(server_.WaitForLog("register"));
    // On another network: only the server can say where the host is. The friend types the
    // host's name on the join menu.
    TestDevice& joiner = Device("Bo", 2, true);
    ScrNetJoinButton(joiner.G());
    Run(1);
    ASSERT_TRUE(TapMenuButton(joiner, "SprButtonHostName"));
    ASSERT_TRUE(RunUntil([&] { return joiner.G().First<ObjInput>() != nullptr; }, 3));
    Answer(joiner, name);
    EXPECT_EQ(joiner.G().HostName, name);
    // The join menu comes back with the name on it; the friend taps its connect button.
    ASSERT_TRUE(RunUntil([&] { return ScrNetConnectNowEnabled(joiner.G()); }, 3));
    Run(1);
    ASSERT_TRUE(TapMenuButton(joiner, "SprButtonConnectNow"));
    ASSERT_TRUE(RunUntil([&] { return joiner.G().HostPort == host.G().PortNum; }, 3));
    AnswerQuestion(host, true);
    ASSERT_TRUE(RunUntil(
        [&] {
            return joiner.G().ServerWait == NetWait::Nothing &&
                   joiner.G().NetType == NetRole::Client;
        },
        3));
}

}  // namespace
