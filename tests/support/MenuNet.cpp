/*
 * Plays several test devices against one server, doing by menu what players do to host, join or
 * watch a game. Player creates a device with its driver, HostByMenu opens a game on one, and
 * JoinByMenu then asks from another and has the host accept. The waits have limits, so a step that
 * never happens fails the test instead of hanging it. An ASSERT here leaves only the helper it is
 * in; the caller carries on.
 */
#include "tests/support/MenuNet.h"

#include <stdexcept>

#include "net/Hosting.h"
#include "net/Transport.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"

TestDevice& MenuNet::Player(const std::string& name, uint64_t seed) {
    TestDeviceOptions o;
    o.seed = seed;
    o.portBase = base_;
    o.portServ = server_.Port();
    o.w = 360;
    o.h = 640;
    o.settings = {{"MyName", name}};
    // Held by pointer, so the reference returned stays good when the list grows for later players.
    devices_.push_back(std::make_unique<TestDevice>(o));
    TestDevice& d = *devices_.back();
    EXPECT_TRUE(d.RunUntilRoom(RoomTitle));
    d.G().SetSetting("Tutorial", 4);
    d.GoToTable();
    drivers_.push_back(std::make_unique<MenuDriver>(d));
    return d;
}

MenuDriver& MenuNet::M(TestDevice& d) {
    // A device and its driver share an index, which holds because Player adds one to each list.
    for (size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].get() == &d) return *drivers_[i];
    throw std::runtime_error("no such device");
}

void MenuNet::TapPopup(TestDevice& d, bool yes) {
    ObjPopupParent* p = ScrPopupShown(d.G());
    ASSERT_NE(p, nullptr);
    // Yes is on the right half and no on the left: on a window 360 wide the taps land at x = 270
    // and x = 90.
    d.Tap(static_cast<float>(d.G().WinW * (yes ? 0.75 : 0.25)), static_cast<float>(p->y + 10));
    Run(0.1);
}

void MenuNet::HostByMenu(TestDevice& host) {
    MenuDriver& m = M(host);
    m.OpenMenu();
    m.Tap<ObjButtonHost>();
    ASSERT_TRUE(RunUntil([&] { return host.G().First<ObjInput>() != nullptr; }, 3));
    EXPECT_EQ(m.Asked(), "Enter a name to host with");
    m.Type("");
    ASSERT_TRUE(RunUntil([&] { return host.G().NetType == NetRole::Host; }, 3));
    ASSERT_TRUE(RunUntil([&] { return ScrPopupShown(host.G()) != nullptr; }, 2));
    Run(0.6);
    TapPopup(host, true);
}

// Opens the waiting request from the host's message badge and answers yes. An empty `asked` skips
// the check of the question's text.
void MenuNet::AcceptThroughBadge(TestDevice& host, const std::string& asked) {
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(host.G()) > 0; }, 3));
    Run(1);  // the badge grows in
    ObjMsg* badge = host.G().First<ObjMsg>();
    ASSERT_NE(badge, nullptr);
    const Game& g = host.G();
    const double w = g.SpriteW(badge->sprite) * badge->xscale;
    const double h = g.SpriteH(badge->sprite) * badge->yscale;
    // The middle of the badge lies right of and above its position, hence plus half the width and
    // minus half the height, both scaled as drawn.
    host.Tap(static_cast<float>(badge->x + w / 2), static_cast<float>(badge->y - h / 2));
    Run(0.7);
    if (!asked.empty()) {
        EXPECT_EQ(M(host).Shown(), asked);
    }
    TapPopup(host, true);
}

void MenuNet::JoinByMenu(TestDevice& host, TestDevice& client, bool watch) {
    MenuDriver& m = M(client);
    m.OpenMenu();
    m.Tap<ObjButtonJoin>();
    ASSERT_TRUE(RunUntil([&] { return client.G().First<ObjButtonConnectNow>() != nullptr; }, 3));
    // The connect button can exist before it is enabled, so both are awaited before the tap.
    ASSERT_TRUE(RunUntil([&] { return ScrNetConnectNowEnabled(client.G()); }, 3));
    Run(0.7);
    if (watch)
        m.Tap<ObjButtonWatch>();
    else
        m.Tap<ObjButtonConnectNow>();
    AcceptThroughBadge(host, "Allow " + client.G().SettingText("MyName") +
                                 (watch ? "#to watch your game?" : "#to join your game?"));
    // Being a client is not enough: the join is complete only when nothing is awaited from the
    // server any more.
    ASSERT_TRUE(RunUntil(
        [&] {
            return client.G().NetType == NetRole::Client &&
                   client.G().ServerWait == NetWait::Nothing;
        },
        3));
}
