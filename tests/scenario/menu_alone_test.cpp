// A device that cannot play over a network (a browser whose site names no gateway): the host
// and join buttons say so, and the device stays alone with its table, no socket opened.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/Transport.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestDevice.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"

namespace {

TEST(MenuAlone, HostAndJoinSayThatThisDevicePlaysAlone) {
    struct Case {
        const char* name;
        std::function<bool(MenuDriver&)> tap;
    };
    const Case cases[] = {
        {"host", [](MenuDriver& m) { return m.Tap<ObjButtonHost>(); }},
        {"join", [](MenuDriver& m) { return m.Tap<ObjButtonJoin>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDeviceOptions o;
        o.settings = {{"Tutorial", 4}};
        TestDevice d(o);
        d.P().SetDatagramNetworking(false);
        d.GoToTable();
        MenuDriver m(d);
        m.OpenMenu();
        ASSERT_TRUE(c.tap(m));
        d.Frames(30);
        EXPECT_EQ(m.Shown(), NoNetworkGamesText);
        EXPECT_EQ(d.G().NetType, NetRole::Alone);
        EXPECT_FALSE(d.G().Udp.IsOpen());
        EXPECT_EQ(d.G().Count<ObjMenuParent>(), 0) << "the menu stays open";
    }
}

}  // namespace
