// The waits of a client, timed against a host that a test peer plays byte by byte: a join the
// host never answers gives up after 20 s; a joined client that hears nothing from its host
// for 30 s, counted from the acceptance or from the host's last datagram, says it lost the
// host and joins again; and it tells the host it is alive every 5 s. What the client sends
// is what the peer receives.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/Hit.h"
#include "net/Hosting.h"
#include "net/Transport.h"
#include "tests/support/NetPeer.h"
#include "tests/support/NetSession.h"
#include "tests/support/TestDevice.h"
#include "ui/MenuButtons.h"

namespace {

// A returning player, Bo, whose rendezvous server hears and never answers, beside a host
// played by a test peer.
struct PeerGame {
    NetPeer server;
    NetPeer host;
    TestDevice d{Options(server.Port())};
    long frame = 0;
    // What the host heard, with the frame it was sent in.
    std::vector<std::pair<long, rt::Datagram>> heard;

    static TestDeviceOptions Options(int serverPort) {
        TestDeviceOptions o;
        o.w = 360;
        o.h = 640;
        o.portServ = serverPort;
        o.settings = {{"Tutorial", 4}, {"MyName", "Bo"}};
        return o;
    }
    PeerGame() { d.GoToEmptyTable(); }

    void Frame() {
        d.Frames(1);
        ++frame;
        for (rt::Datagram& got : host.Take()) heard.emplace_back(frame, std::move(got));
        server.Take();
    }
    void RunTo(long until) {
        while (frame < until) Frame();
    }
    // The frames in which the host heard datagrams of this code.
    std::vector<long> Heard(uint8_t code) const {
        std::vector<long> out;
        for (const auto& [at, got] : heard)
            if (!got.data.empty() && got.data[0] == code) out.push_back(at);
        return out;
    }
    // The join menu, the host's cast heard, a tap on the connect button: Bo asks the host
    // to let him in. Returns the frame the request went out in.
    long AskToJoin(bool watch = false) {
        ScrNetJoinButton(d.G());
        for (int i = 0; i < 10 && !d.G().First<ObjButtonConnectNow>(); ++i) Frame();
        rt::ByteWriter cast;
        cast.U8(NetCode::CastHost);
        cast.U16(host.Port());
        cast.U32(4242);
        cast.Text(rt::NameField("Ann"));  // space-padded to 20 characters
        host.Send(cast.Take(), d.G().PortNum);
        RunTo(frame + Game::Frames(1));  // the menu has slid up, the connect button is white
        EXPECT_TRUE(ScrNetConnectNowEnabled(d.G()));
        ObjMenuParent* b = watch ? static_cast<ObjMenuParent*>(d.G().First<ObjButtonWatch>())
                                 : d.G().First<ObjButtonConnectNow>();
        EXPECT_NE(b, nullptr);
        if (!b) return -1;
        const auto box = ScrOutlineBox(d.G(), *b, 0);
        d.P().SetPointer(0, true, static_cast<float>((box[0] + box[2]) / 2),
                         static_cast<float>((box[1] + box[3]) / 2));
        Frame();
        d.P().SetPointer(0, false, static_cast<float>((box[0] + box[2]) / 2),
                         static_cast<float>((box[1] + box[3]) / 2));
        for (int i = 0; i < 10 && Heard(NetCode::Join).empty(); ++i) Frame();
        EXPECT_FALSE(Heard(NetCode::Join).empty()) << "the host was never asked";
        return Heard(NetCode::Join).empty() ? -1 : Heard(NetCode::Join).front();
    }
    // The host lets Bo in; returns the frame he took it in.
    long Accept() {
        host.Send(NetBytes(NetCode::JoinAccept, {1}), d.G().PortNum);
        for (int i = 0; i < 10; ++i) {
            Frame();
            if (d.G().NetType == NetRole::Client && d.G().ServerWait == NetWait::Nothing)
                return frame;
        }
        ADD_FAILURE() << "the acceptance was not taken";
        return -1;
    }
    bool LostShown() {
        return NetNotices(d.G()).find("Lost connection with host.") != std::string::npos;
    }
};

// Within a few frames of a wait's end.
constexpr int Slack = 3;

}  // namespace

// A join the host never answers; a join to watch, which is what a host whose app predates
// watchers does with it (the join is one byte longer than the joins it takes), says so too.
TEST(NetTimers, AJoinTheHostNeverAnswersGivesUpAfterTwentySeconds) {
    const std::string popup =
        "No response from the host.#Check that they are#still accepting players.";
    for (bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "to watch" : "to play");
        PeerGame p;
        const long asked = p.AskToJoin(watch);
        ASSERT_GE(asked, 0);
        for (const auto& [at, got] : p.heard)
            if (!got.data.empty() && got.data[0] == NetCode::Join) {
                EXPECT_EQ(got.data.size(), watch ? 27u : 26u);
            }
        p.RunTo(asked + Game::Frames(20) - Slack);
        EXPECT_EQ(NetPopupText(p.d.G()), "");
        EXPECT_EQ(p.d.G().ServerWait, NetWait::HostAccept) << "still waiting for the host";
        p.RunTo(asked + Game::Frames(20) + Slack);
        EXPECT_EQ(NetPopupText(p.d.G()),
                  popup + (watch ? "#An older app cannot#take watchers." : ""));
        EXPECT_EQ(p.d.G().NetType, NetRole::Alone);
    }
}

TEST(NetTimers, AJoinedClientThatHearsNothingForThirtySecondsJoinsAgain) {
    struct Case {
        const char* what;
        double pingAfter;  // seconds after the acceptance; < 0: the host says nothing
        double lostAfter;
    };
    const Case cases[] = {
        {"nothing from the host after its acceptance", -1, 30},
        {"a ping from the host 10 s after it", 10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeerGame p;
        ASSERT_GE(p.AskToJoin(), 0);
        const long accepted = p.Accept();
        ASSERT_GE(accepted, 0);
        if (c.pingAfter >= 0) {
            p.RunTo(accepted + Game::Frames(c.pingAfter) - 1);
            p.host.Send(NetBytes(NetCode::Ping, {1}), p.d.G().PortNum);
        }
        const long lost = accepted + Game::Frames(c.lostAfter);
        p.RunTo(lost - Slack);
        EXPECT_FALSE(p.LostShown());
        const size_t joins = p.Heard(NetCode::Join).size();
        p.RunTo(lost + Slack);
        EXPECT_TRUE(p.LostShown());
        EXPECT_EQ(p.Heard(NetCode::Join).size(), joins + 1) << "it asks to join again";
    }
}

TEST(NetTimers, AJoinedClientTellsTheHostItIsAliveEveryFiveSeconds) {
    PeerGame p;
    ASSERT_GE(p.AskToJoin(), 0);
    const long accepted = p.Accept();
    ASSERT_GE(accepted, 0);
    // Pings keep the host from losing the client; the host's own keep the client.
    for (int s = 4; s < 28; s += 4) {
        p.RunTo(accepted + Game::Frames(s));
        p.host.Send(NetBytes(NetCode::Ping, {1}), p.d.G().PortNum);
    }
    p.RunTo(accepted + Game::Frames(28));
    const std::vector<long> pings = p.Heard(NetCode::Ping);
    ASSERT_GE(pings.size(), 5u);
    EXPECT_NEAR(pings[0] - accepted, Game::Frames(2), Slack) << "the first soon after joining";
    for (size_t i = 1; i < pings.size(); ++i)
        EXPECT_NEAR(pings[i] - pings[i - 1], Game::Frames(5), Slack) << i;
}
