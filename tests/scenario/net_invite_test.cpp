// Joining where no broadcast reaches (a browser's socket): the join menu offers the host name
// only and says why, and the join by that name goes through the server. A host's invitation:
// shared or copied where the app has an address, told as text where it has none; and an
// invitation followed on another device opens the join flow with the host filled in.
// Real devices over loopback with the real rendezvous server, worked by touch.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/Hosting.h"
#include "net/Network.h"
#include "net/Transport.h"
#include "runtime/Udp.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/NetGame.h"
#include "tests/support/TestDevice.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"

namespace {

class NetInvite : public NetGame {
  protected:
    // A player at the table with every tutorial panel seen, named or not yet.
    TestDevice& Player(const std::string& name, uint64_t seed, bool broadcast = true) {
        TestDeviceOptions o;
        o.seed = seed;
        o.portBase = base_;
        o.portServ = server_.Port();
        o.w = 360;
        o.h = 640;
        o.settings = {{"Tutorial", 4}};
        if (!name.empty()) o.settings.emplace_back("MyName", name);
        devices_.push_back(std::make_unique<TestDevice>(o));
        TestDevice& d = *devices_.back();
        d.P().SetBroadcast(broadcast);
        drivers_.push_back(std::make_unique<MenuDriver>(d));
        return d;
    }
    MenuDriver& M(size_t i) { return *drivers_[i]; }

    void TapPopup(TestDevice& d, bool yes) {
        ObjPopupParent* p = ScrPopupShown(d.G());
        ASSERT_NE(p, nullptr);
        d.Tap(static_cast<float>(d.G().WinW * (yes ? 0.75 : 0.25)), static_cast<float>(p->y + 10));
        Run(0.1);
    }
    // Device 0 hosts under its name from the menu; the welcome is tapped away.
    void HostByMenu(TestDevice& host) {
        host.GoToTable();
        M(0).OpenMenu();
        M(0).Tap<ObjButtonHost>();
        ASSERT_TRUE(RunUntil([&] { return host.G().First<ObjInput>() != nullptr; }, 3));
        M(0).Type("");
        ASSERT_TRUE(RunUntil([&] { return host.G().NetType == NetRole::Host; }, 3));
        ASSERT_TRUE(RunUntil([&] { return ScrPopupShown(host.G()) != nullptr; }, 2));
        Run(0.6);
        TapPopup(host, true);
    }
    // The host's yes to the question waiting behind its badge.
    void AcceptThroughBadge(TestDevice& host) {
        ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(host.G()) > 0; }, 5));
        Run(1);
        const Game& g = host.G();
        const ObjMsg* badge = g.First<ObjMsg>();
        ASSERT_NE(badge, nullptr);
        const double w = g.SpriteW(badge->sprite) * badge->xscale;
        const double h = g.SpriteH(badge->sprite) * badge->yscale;
        host.Tap(static_cast<float>(badge->x + w / 2), static_cast<float>(badge->y - h / 2));
        Run(0.7);
        TapPopup(host, true);
    }
    bool Joined(TestDevice& client) {
        return RunUntil(
            [&] {
                return client.G().NetType == NetRole::Client &&
                       client.G().ServerWait == NetWait::Nothing && client.G().PGrid.Height() == 2;
            },
            5);
    }

    std::vector<std::unique_ptr<MenuDriver>> drivers_;
};

// How bright the middle of the screen is: the dimmed table behind a menu is dark, a notice
// card is light.
int MiddleBrightness(TestDevice& d) {
    const uint32_t p = d.Pixel(d.G().WinW / 2, d.G().WinH / 2 - 40);
    return static_cast<int>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3;
}

TEST_F(NetInvite, WithoutBroadcastTheJoinMenuOffersTheHostNameOnlyAndTheNameReachesTheHost) {
    TestDevice& ann = Player("Ann", 1);
    ASSERT_NO_FATAL_FAILURE(HostByMenu(ann));
    TestDevice& bo = Player("Bo", 2, false);
    bo.GoToTable();
    // Anything cast on the discovery ports is heard here.
    rt::UdpSocket ear;
    ASSERT_TRUE(ear.Bind("0.0.0.0", static_cast<uint16_t>(base_ + 4)));

    M(1).OpenMenu();
    M(1).Tap<ObjButtonJoin>();
    ASSERT_TRUE(RunUntil([&] { return bo.G().First<ObjButtonConnectNow>() != nullptr; }, 3));
    Run(3);
    int casts = 0;
    while (auto d = ear.Receive())
        if (!d->data.empty() && d->data[0] == NetCode::CastClient) ++casts;
    EXPECT_EQ(casts, 0) << "no discovery casts where no broadcast reaches";
    EXPECT_GT(MiddleBrightness(bo), 150) << "the menu says why only the host name is offered";

    // The player types the host's name and connects: the server says where the host is.
    M(1).Tap<ObjButtonHostName>();
    ASSERT_TRUE(RunUntil([&] { return bo.G().First<ObjInput>() != nullptr; }, 2));
    EXPECT_EQ(M(1).Asked(), "Ask the host for their host name");
    M(1).Type("Ann");
    ASSERT_TRUE(RunUntil([&] { return bo.G().First<ObjButtonConnectNow>() != nullptr; }, 3));
    Run(0.7);
    M(1).Tap<ObjButtonConnectNow>();
    ASSERT_NO_FATAL_FAILURE(AcceptThroughBadge(ann));
    ASSERT_TRUE(Joined(bo));
    EXPECT_EQ(bo.G().HostName, "Ann");
}

TEST_F(NetInvite, AJoinMenuWithBroadcastSaysNothingOverTheTable) {
    TestDevice& bo = Player("Bo", 2);
    bo.GoToTable();
    M(0).OpenMenu();
    M(0).Tap<ObjButtonJoin>();
    ASSERT_TRUE(RunUntil([&] { return bo.G().First<ObjButtonConnectNow>() != nullptr; }, 3));
    Run(1);
    EXPECT_LT(MiddleBrightness(bo), 120);
    EXPECT_TRUE(bo.G().JoinMenuOpen);
}

TEST_F(NetInvite, TheHostsInvitationIsSharedCopiedOrToldAsText) {
    using Shared = rt::Platform::Shared;
    struct Case {
        const char* what;
        const char* site;  // "" = the app has no address of its own
        Shared result;
        std::string shown;
    };
    const std::string link = "https://cards.example/play/?join=Ann Lee";
    const Case cases[] = {
        {"a desktop app", "", Shared::Nothing, std::string(InviteByNameText) + "Ann Lee"},
        {"a share sheet", "https://cards.example/play/", Shared::Sheet, ""},
        {"copied", "https://cards.example/play/", Shared::Copied, InviteCopiedText + link},
        {"neither", "https://cards.example/play/", Shared::Nothing, InviteAddressText + link},
    };
    TestDevice& ann = Player("Ann Lee", 1);
    ASSERT_NO_FATAL_FAILURE(HostByMenu(ann));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ann.P().SetJoinAddressBase(c.site);
        ann.P().SetShareResult(c.result);
        const size_t before = ann.P().Invitations().size();
        M(0).OpenMenu();
        M(0).Tap<ObjButtonInvite>();
        Run(0.5);
        EXPECT_FALSE(ScrMenuIsOpen(ann.G()));
        EXPECT_EQ(M(0).Shown(), c.shown);
        if (*c.site) {
            ASSERT_EQ(ann.P().Invitations().size(), before + 1);
            EXPECT_EQ(ann.P().Invitations().back().second, link);
            EXPECT_NE(ann.P().Invitations().back().first.find("Ann Lee"), std::string::npos);
        } else {
            EXPECT_EQ(ann.P().Invitations().size(), before) << "nothing to share";
        }
        if (!c.shown.empty()) TapPopup(ann, true);
    }
}

TEST_F(NetInvite, AFollowedInvitationOpensTheJoinMenuWithTheHostAfterTheNameIsTyped) {
    TestDevice& ann = Player("Ann", 1);
    ASSERT_NO_FATAL_FAILURE(HostByMenu(ann));
    TestDevice& bo = Player("", 2, false);
    bo.P().FollowInvitation("Ann");
    bo.GoToTable();
    // A newcomer is asked for a name first; then the menu shows the host, ready to connect.
    ASSERT_TRUE(RunUntil([&] { return bo.G().First<ObjInput>() != nullptr; }, 2));
    EXPECT_EQ(M(1).Asked(), "Enter your name");
    M(1).Type("Bo");
    ASSERT_TRUE(RunUntil([&] { return bo.G().First<ObjButtonConnectNow>() != nullptr; }, 3));
    EXPECT_EQ(bo.G().HostName, "Ann");
    EXPECT_EQ(bo.G().SettingText("MyName"), "Bo") << "the name is kept for next time";
    Run(0.7);
    EXPECT_EQ(bo.G().First<ObjButtonConnectNow>()->blend, rt::White);
    M(1).Tap<ObjButtonConnectNow>();
    ASSERT_NO_FATAL_FAILURE(AcceptThroughBadge(ann));
    ASSERT_TRUE(Joined(bo));
    // It is taken once: the end of the game does not open the join menu again.
    bo.P().FollowInvitation("");
    ScrDisconnectHost(bo.G());
    Run(1);
    EXPECT_FALSE(ScrMenuIsOpen(bo.G()));
}

TEST_F(NetInvite, AFollowedInvitationWaitsForWhatIsInFrontOfTheTable) {
    TestDevice& bo = Player("Bo", 2, false);
    bo.GoToTable();
    // An invitation followed while the menu is open waits until it closes.
    M(0).OpenMenu();
    bo.P().FollowInvitation("Ann");
    Run(1);
    EXPECT_EQ(bo.G().First<ObjButtonConnectNow>(), nullptr);
    EXPECT_TRUE(ScrMenuIsOpen(bo.G()));
    bo.P().PressKey(rt::KeyMenu);
    ASSERT_TRUE(RunUntil([&] { return bo.G().First<ObjButtonConnectNow>() != nullptr; }, 3));
    EXPECT_EQ(bo.G().HostName, "Ann");
}

TEST_F(NetInvite, AFollowedInvitationOnADeviceWithoutNetworkGamesSaysWhy) {
    using Why = rt::Platform::NoNetworkWhy;
    const std::pair<Why, const char*> cases[] = {{Why::NotSetUp, NoNetworkGamesText},
                                                 {Why::SetUpUnusable, NetworkSetUpUnusableText}};
    uint64_t seed = 2;
    for (const auto& [why, text] : cases) {
        SCOPED_TRACE(text);
        TestDevice& bo = Player("Bo", seed, false);
        MenuDriver& m = M(seed - 2);
        ++seed;
        bo.P().SetDatagramNetworking(false, why);
        bo.P().FollowInvitation("Ann");
        bo.GoToTable();
        Run(0.5);
        EXPECT_EQ(m.Shown(), text);
        EXPECT_EQ(bo.G().NetType, NetRole::Alone);
        EXPECT_FALSE(bo.G().Udp.IsOpen());
        TapPopup(bo, true);
        // The join button says the same.
        m.OpenMenu();
        m.Tap<ObjButtonJoin>();
        Run(0.5);
        EXPECT_EQ(m.Shown(), text);
        TapPopup(bo, true);
    }
}

}  // namespace
