// The compact registration table against a plain model of it: random adds, removals,
// renames and touches, through enough growth and deletion that its indexes rehash and
// fill with cells of removed records.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "server/HostTable.h"
#include "server/Rendezvous.h"

namespace {

using rendezvous::Host;
using rendezvous::HostTable;

// Each step applies one random operation to the table and to the model. Only presence is compared
// along the way; names, counts and age order are compared once at the end. The fixed seed makes a
// failing step repeatable.
TEST(HostTable, AgreesWithAPlainModelThroughGrowthAndRemovals) {
    HostTable table;
    std::map<uint32_t, std::string> model;  // id -> offered name ("" when not offered)
    std::vector<uint32_t> age;              // least recently touched first
    std::mt19937 rng(7);
    // With 5000 names for up to 20000 ids, clashes are common: 5003 and 3 both give "Table 3".
    auto name_of = [](uint32_t n) { return "Table " + std::to_string(n % 5000); };
    for (int step = 0; step < 200000; ++step) {
        const uint32_t id = 1 + rng() % 20000;
        Host* h = table.Find(id);
        ASSERT_EQ(h != nullptr, model.count(id) == 1) << step;
        const int op = static_cast<int>(rng() % 4);
        // An absent id is added and then goes on to operation 0, 1 or 2; for a removal there is
        // nothing to do.
        if (!h && op != 3) {
            Host& fresh = table.Add(id);
            model[id] = "";
            age.push_back(id);
            h = &fresh;
        }
        if (!h) continue;
        if (op == 0) {  // rename: the name goes to this host if nobody holds it
            const std::string name = name_of(rng());
            Host* holder = table.FindName(rendezvous::NameKey(name));
            // This also skips a host that already holds the name itself.
            if (holder) continue;
            // The host gives up its old name before the text changes. Fresh hosts come here too,
            // so Unname must accept a host without a name.
            table.Unname(*h);
            h->SetName(name);
            table.Name(*h);
            model[id] = name;
        } else if (op == 1) {
            table.Unname(*h);
            model[id] = "";
        } else if (op == 2) {
            table.Touch(*h);
            // The search cannot miss, because age holds exactly the ids in the model.
            age.erase(std::find(age.begin(), age.end(), id));
            age.push_back(id);
        } else {
            table.Remove(*h);
            model.erase(id);
            age.erase(std::find(age.begin(), age.end(), id));
        }
    }
    ASSERT_EQ(table.Size(), model.size());
    size_t named = 0;
    for (const auto& [id, name] : model) {
        const Host* h = table.Find(id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->offered, !name.empty());
        if (name.empty()) continue;
        ++named;
        EXPECT_EQ(h->Name(), name);
        EXPECT_EQ(table.FindName(rendezvous::NameKey(name)), h);
    }
    EXPECT_EQ(table.Named(), named);
    std::vector<uint32_t> order;
    // Adding or touching moves a host to the newest end, renaming does not: add 5, add 9, touch 5
    // gives 9, 5.
    for (const Host* h = table.Oldest(); h; h = table.Newer(*h)) order.push_back(h->id);
    EXPECT_EQ(order, age);
}

TEST(HostTable, NamesCompareWithoutCaseAndAddressesRoundTrip) {
    HostTable table;
    Host& h = table.Add(42);
    h.SetName("Kitchen Table");
    table.Name(h);
    EXPECT_EQ(table.FindName("kitchen table"), &h);
    // One letter short and one letter long, so a prefix match would fail.
    EXPECT_EQ(table.FindName("kitchen tabl"), nullptr);
    EXPECT_EQ(table.FindName("kitchen tables"), nullptr);
    for (const char* text : {"0.0.0.0", "10.0.0.1", "203.0.113.9", "255.255.255.255"}) {
        uint32_t a = 1;
        ASSERT_TRUE(rendezvous::ParseAddress(text, a)) << text;
        EXPECT_EQ(rendezvous::AddressText(a), text);
    }
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "01.2.3.4", "256.1.1.1", "1.2.3.4 "}) {
        uint32_t a = 0;
        EXPECT_FALSE(rendezvous::ParseAddress(bad, a)) << bad;
    }
}

}  // namespace
