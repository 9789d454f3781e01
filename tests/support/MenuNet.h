#pragma once
// A network game worked through the menus by touch, as its players would: devices at their
// tables that host and join over loopback through the real rendezvous server, each with a
// player working its menus.

#include <memory>
#include <string>
#include <vector>

#include "tests/support/MenuDriver.h"
#include "tests/support/NetGame.h"
#include "tests/support/TestDevice.h"

class MenuNet : public NetGame {
  protected:
    // A returning player with this name at the table with its fresh pack, the table locked
    // as it starts, every tutorial panel seen.
    TestDevice& Player(const std::string& name, uint64_t seed);
    MenuDriver& M(TestDevice& d);

    // A tap on the pop-up on `d`'s screen: a message anywhere, a question on its answer.
    void TapPopup(TestDevice& d, bool yes);
    // The host button of the menu, the host name taken as offered, the welcome dismissed.
    void HostByMenu(TestDevice& host);
    // The join question waits behind the host's badge: a tap on the badge shows it, and a
    // tap on its right half lets the player in. `asked`: the question it must be.
    void AcceptThroughBadge(TestDevice& host, const std::string& asked = "");
    // The join button, the join menu's connect button (or, to watch, its watch button) once
    // the host's casts are heard, and the host's yes, given through its badge.
    void JoinByMenu(TestDevice& host, TestDevice& client, bool watch = false);

    std::vector<std::unique_ptr<MenuDriver>> drivers_;
};
