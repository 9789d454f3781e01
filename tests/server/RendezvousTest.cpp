// The protocol handler driven directly, with a virtual clock: limits and id bookkeeping
// that a real socket cannot show exactly.
#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "runtime/Wire.h"
#include "server/Rendezvous.h"

namespace {

using rendezvous::Output;
using rendezvous::Peer;
using rendezvous::Rendezvous;

struct Bench {
    explicit Bench(rendezvous::Limits limits = {}) : rdv(limits) { rdv.GrantIds(1, 1000); }
    // Codes of the answers to `to`.
    std::vector<int> Feed(const std::vector<uint8_t>& msg, const Peer& from) {
        Output out;
        rdv.Handle(msg.data(), msg.size(), from, now, out);
        EXPECT_TRUE(rdv.Consistent());
        std::vector<int> codes;
        for (const auto& o : out.send) codes.push_back(o.data.empty() ? -1 : o.data[0]);
        last = out;
        return codes;
    }
    Rendezvous rdv;
    double now = 100;
    Output last;
};

const Peer kHost{"10.0.0.1", 5888, ""};
const Peer kClient{"10.0.0.2", 5888, ""};

TEST(RendezvousHandler, AnswersPerAddressFollowTheTokenBucket) {
    rendezvous::Limits limits;
    limits.answers_per_second = 10;
    limits.answer_burst = 20;
    Bench b(limits);
    size_t answered = 0;
    for (int i = 0; i < 100; ++i) answered += b.Feed(rvtest::Ping(77), kClient).size();
    EXPECT_EQ(answered, 20u);
    // Another address has its own bucket.
    EXPECT_EQ(b.Feed(rvtest::Ping(77), kHost), std::vector<int>{8});
    b.now += 1;
    answered = 0;
    for (int i = 0; i < 100; ++i) answered += b.Feed(rvtest::Ping(77), kClient).size();
    EXPECT_EQ(answered, 10u);
}

TEST(RendezvousHandler, IdRequestsAreLimitedSoIdsCannotBeDrained) {
    rendezvous::Limits limits;
    limits.ids_per_second = 5;
    limits.id_burst = 10;
    Bench b(limits);
    for (int i = 0; i < 50; ++i) b.Feed(rvtest::IdRequest(), kClient);
    EXPECT_EQ(b.rdv.NextId(), 11u);  // ten ids issued, the rest dropped unanswered
}

TEST(RendezvousHandler, NoIdIsIssuedAtOrAboveTheAppsRandomRange) {
    Bench b;
    b.rdv.GrantIds(rendezvous::kIdLimit - 2, 0xFFFFFFFFu);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 4; ++i) {
        auto codes = b.Feed(rvtest::IdRequest(), kClient);
        ASSERT_EQ(codes.size(), 1u);
        if (codes[0] == 1) {
            rt::Datagram d{b.last.send[0].data, "", 0, ""};
            ids.push_back(*rvtest::IdFromAnswer(d));
        } else {
            EXPECT_EQ(codes[0], 5);  // out of ids: an error, not a repeat
        }
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{0xEFFFFFFEu, 0xEFFFFFFFu}));
}

TEST(RendezvousHandler, JoinNoticesToAHostAreLimitedByTheHostsBucket) {
    rendezvous::Limits limits;
    limits.answers_per_second = 1;
    limits.answer_burst = 3;
    Bench b(limits);
    ASSERT_EQ(b.Feed(rvtest::Register(5, "Ann"), kHost), std::vector<int>{4});
    // Many clients behind many addresses cannot turn the server into a flood at the host.
    size_t notices = 0;
    for (int i = 0; i < 20; ++i) {
        Peer c{"10.1.0." + std::to_string(i + 1), 6000, ""};
        b.Feed(rvtest::JoinByName("Ann"), c);
        for (const auto& o : b.last.send) notices += o.to.addr == kHost.addr;
    }
    EXPECT_EQ(notices, 2u);  // the burst of 3 less the registration's answer
}

TEST(RendezvousHandler, ExpiryForgetsOnlyHostsThatWentQuiet) {
    rendezvous::Limits limits;
    limits.expire_seconds = 30;
    Bench b(limits);
    for (uint32_t id = 1; id <= 50; ++id) {
        Peer p{"10.2.0." + std::to_string(id), 5888, ""};
        b.Feed(rvtest::Register(id, "host " + std::to_string(id)), p);
        b.now += 0.1;
    }
    b.now += 20;
    // Even ids keep sending keep-alives.
    for (uint32_t id = 2; id <= 50; id += 2) {
        b.Feed(rvtest::Ping(id), Peer{"10.2.0." + std::to_string(id), 5888, ""});
    }
    b.now += 15;
    Output out;
    b.rdv.Expire(b.now, out);
    EXPECT_EQ(b.rdv.HostCount(), 25u);
    EXPECT_EQ(out.log.size(), 25u);
    EXPECT_TRUE(b.rdv.Consistent());
    EXPECT_EQ(b.Feed(rvtest::JoinByName("host 3"), kClient), std::vector<int>{37});
    EXPECT_EQ(b.Feed(rvtest::JoinByName("host 4"), kClient), (std::vector<int>{4, 9}));
}

TEST(RendezvousHandler, SameSocketUnderANewIdReplacesItsOldRegistration) {
    Bench b;
    ASSERT_EQ(b.Feed(rvtest::Register(5, "Ann"), kHost), std::vector<int>{4});
    EXPECT_EQ(b.Feed(rvtest::Register(6, "ann"), kHost), std::vector<int>{4});
    EXPECT_EQ(b.Feed(rvtest::Ping(5), kHost), std::vector<int>{8});
    EXPECT_EQ(b.rdv.HostCount(), 1u);
}

TEST(RendezvousHandler, IdleRateBucketsAreDropped) {
    Bench b;
    for (int i = 0; i < 100; ++i) {
        b.Feed(rvtest::Ping(1), Peer{"10.3.0." + std::to_string(i), 5888, ""});
        b.Feed(rvtest::IdRequest(), Peer{"10.3." + std::to_string(i + 1) + ".1", 5888, ""});
    }
    EXPECT_EQ(b.rdv.BucketCount(), 200u);
    EXPECT_EQ(b.rdv.NetworkCount(), 100u);
    b.now += 60;
    b.Feed(rvtest::IdRequest(), kClient);
    EXPECT_EQ(b.rdv.BucketCount(), 1u);
    EXPECT_EQ(b.rdv.NetworkCount(), 1u);
}

// Ids asked for by a flood from 1000 addresses, each at its own per-address rate, and
// by one new device asking once a second as the app does. The flood comes packed into a
// few networks or spread over a network each.
TEST(RendezvousHandler, ANewDeviceGetsItsIdWhileAThousandAddressesFlood) {
    struct Case {
        const char* what;
        std::string (*addr)(int i);
    };
    const Case cases[] = {
        {"four networks",
         [](int i) {
             return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
         }},
        {"a network each",
         [](int i) {
             return "127." + std::to_string(2 + i / 200) + "." + std::to_string(i % 200) + ".1";
         }},
    };
    for (const auto& c : cases) {
        rendezvous::Limits limits;
        Rendezvous rdv(limits);
        rdv.GrantIds(1, rendezvous::kIdLimit);
        std::vector<Peer> flood;
        for (int i = 0; i < 1000; ++i) flood.push_back({c.addr(i), 40000, ""});
        const Peer device{"127.0.0.9", 5888, ""};
        const std::vector<uint8_t> ask = rvtest::IdRequest();
        Output out;
        int first_answer = 0;  // try number that got the id, 0 while none did
        int tries = 0;
        const double start = 100, seconds = 15;
        for (double t = start; t < start + seconds; t += 0.05) {
            for (const Peer& p : flood) rdv.Handle(ask.data(), ask.size(), p, t, out);
            out.Clear();
            // The device asks once a second, after the flood has had its go.
            if (t >= start + 1 + tries && first_answer == 0) {
                ++tries;
                rdv.Handle(ask.data(), ask.size(), device, t, out);
                for (const auto& o : out.send) {
                    if (o.to.addr == device.addr && o.data[0] == rendezvous::kIdRequest)
                        first_answer = tries;
                }
                out.Clear();
            }
        }
        EXPECT_GE(first_answer, 1) << c.what << ": no id in " << tries << " tries";
        EXPECT_LE(first_answer, 3) << c.what;
        // The flood itself stays near the server-wide rate.
        const double issued = rdv.NextId() - 1.0;
        EXPECT_LE(issued, 1.5 * (limits.id_burst_total + limits.ids_per_second_total * seconds))
            << c.what;
        EXPECT_TRUE(rdv.Consistent()) << c.what;
    }
}

// The first-try promise has a bound: the tables of addresses and networks. A flood from
// fewer sources than they hold leaves a new device its id on the first try; sources
// beyond them (the new device among them) share one bucket, which such a flood keeps
// empty, so the device's tries go unanswered until the flood stops or shrinks.
TEST(RendezvousHandler, TheFirstTryPromiseHoldsUpToTheTrackedSources) {
    struct Case {
        const char* what;
        int sources;
        bool first_try;
    };
    const Case cases[] = {
        {"flood from fewer sources than the tables hold", 40, true},
        {"flood from more sources than the tables hold", 200, false},
    };
    for (const auto& c : cases) {
        rendezvous::Limits limits;
        limits.max_tracked = 50;
        Rendezvous rdv(limits);
        rdv.GrantIds(1, rendezvous::kIdLimit);
        std::vector<Peer> flood;
        for (int i = 0; i < c.sources; ++i)
            flood.push_back({"127.8." + std::to_string(i) + ".1", 40000, ""});
        const Peer device{"127.0.0.9", 5888, ""};
        const std::vector<uint8_t> ask = rvtest::IdRequest();
        Output out;
        auto device_asks = [&](double t) {
            out.Clear();
            rdv.Handle(ask.data(), ask.size(), device, t, out);
            for (const auto& o : out.send) {
                if (o.to.addr == device.addr && o.data[0] == rendezvous::kIdRequest) return true;
            }
            return false;
        };
        int answered = 0, tries = 0;
        const double start = 100;
        for (double t = start; t < start + 6; t += 0.05) {
            for (const Peer& p : flood) rdv.Handle(ask.data(), ask.size(), p, t, out);
            out.Clear();
            if (t >= start + 1 + tries) {
                ++tries;
                answered += device_asks(t);
            }
        }
        EXPECT_EQ(answered > 0, c.first_try) << c.what;
        if (c.first_try) {
            EXPECT_EQ(answered, tries) << c.what;
        }
        // Once the flood is over, the shared bucket refills and the device is served.
        EXPECT_TRUE(device_asks(start + 12)) << c.what;
        EXPECT_LE(rdv.BucketCount(), limits.max_tracked);
        EXPECT_LE(rdv.NetworkCount(), limits.max_tracked);
    }
}

TEST(RendezvousHandler, RegistrationsPerAddressAreBoundedAndRefusalsSummarised) {
    // Answers are not limited here, so that every refusal can be counted.
    rendezvous::Limits limits;
    limits.answers_per_second = 1e9;
    limits.answer_burst = 1e9;
    Bench b(limits);
    // One socket tries to take ten thousand names within a second.
    const Peer squatter{"10.9.0.1", 4000, ""};
    size_t accepted = 0, refused = 0, log_lines = 0;
    for (uint32_t i = 0; i < 10000; ++i) {
        Output out;
        auto msg = rvtest::Register(100000 + i, "name " + std::to_string(i));
        b.rdv.Handle(msg.data(), msg.size(), squatter, b.now + i * 1e-4, out);
        for (const auto& o : out.send) (o.data[0] == 4 ? accepted : refused) += 1;
        log_lines += out.log.size();
    }
    EXPECT_EQ(accepted, limits.hosts_per_address);
    EXPECT_EQ(refused, 10000 - limits.hosts_per_address);
    EXPECT_EQ(b.rdv.HostCount(), limits.hosts_per_address);
    EXPECT_LE(log_lines, limits.hosts_per_address + 2);
    // Another port of the same address shares its limit; another address does not.
    EXPECT_EQ(b.Feed(rvtest::Register(7, "Other Port"), Peer{"10.9.0.1", 4001, ""}),
              std::vector<int>{5});
    // The real host of a name the squatter asked for gets it.
    EXPECT_EQ(b.Feed(rvtest::Register(8, "name 5000"), kHost), std::vector<int>{4});
    // Renewals of what the address holds still work.
    EXPECT_EQ(b.Feed(rvtest::Register(100000, "name 0"), squatter), std::vector<int>{4});
    // The refusals come back as one summary line.
    b.now += 11;
    Output out;
    b.rdv.Expire(b.now, out);
    std::string summary;
    for (const auto& l : out.log) {
        if (l.find("summary") != std::string::npos) summary = l;
    }
    EXPECT_NE(summary.find("refused " + std::to_string(10000 - limits.hosts_per_address + 1) +
                           " registrations over the per-address limit"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("10.9.0.1:4001"), std::string::npos) << summary;
}

// The server's own tables: registrations beyond the total get 5 with one log line, and
// addresses beyond the rate table share one bucket instead of growing it.
TEST(RendezvousHandler, FullTablesRefuseWithoutGrowing) {
    rendezvous::Limits limits;
    limits.max_hosts = 3;
    limits.max_tracked = 4;
    limits.answer_burst = 5;
    limits.answers_per_second = 1;
    Bench b(limits);
    std::vector<int> codes;
    size_t limit_lines = 0;
    for (int i = 0; i < 4; ++i) {
        const Peer p{"10.4.0." + std::to_string(i + 1), 5888, ""};
        for (int again = 0; again < 3; ++again) {
            auto got = b.Feed(
                rvtest::Register(60 + i * 3 + again, "host " + std::to_string(i * 3 + again)), p);
            codes.insert(codes.end(), got.begin(), got.end());
            for (const auto& l : b.last.log)
                limit_lines += l.find("the limit") != std::string::npos;
        }
    }
    EXPECT_EQ(codes, (std::vector<int>{4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(b.rdv.HostCount(), 3u);
    EXPECT_EQ(limit_lines, 1u);
    b.now += 11;
    Output out;
    b.rdv.Expire(b.now, out);
    ASSERT_FALSE(out.log.empty());
    EXPECT_NE(out.log.back().find("refused 9 registrations with the server full"),
              std::string::npos)
        << out.log.back();

    // Twenty new addresses (the first ones have gone idle and were dropped): the table
    // keeps four, with an answer each, and the other sixteen share one bucket of five.
    size_t beyond = 0;
    for (int i = 0; i < 20; ++i) {
        const Peer p{"10.5.0." + std::to_string(i + 1), 5888, ""};
        beyond += b.Feed(rvtest::Ping(1), p).size();
    }
    EXPECT_EQ(b.rdv.BucketCount(), 4u);
    EXPECT_EQ(beyond, 4u + 5u);
}

// A name that looks like the rest of a log line must stay inside its quotes.
TEST(RendezvousHandler, PeerTextCannotForgeLogLines) {
    struct Case {
        std::string name;
        std::string logged;
    };
    const Case cases[] = {
        {"x\" from 9.9.9.9:1 \"", "\"x\\\" from 9.9.9.9:1 \\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"plain Name", "\"plain Name\""},
    };
    uint32_t id = 10;
    for (const auto& c : cases) {
        Bench b;
        ++id;
        const std::string who = rt::IdField(id) + " name=" + c.logged;
        ASSERT_EQ(b.Feed(rvtest::Register(id, c.name), kHost), std::vector<int>{4});
        ASSERT_EQ(b.last.log.size(), 1u);
        EXPECT_EQ(b.last.log[0], "register id=" + who + " from 10.0.0.1:5888");
        b.Feed(rvtest::JoinById(id), kClient);
        ASSERT_EQ(b.last.log.size(), 1u);
        EXPECT_EQ(b.last.log[0], "join id=" + who + " by 10.0.0.2:5888");
        b.Feed(rvtest::Close(id, c.name), kHost);
        ASSERT_EQ(b.last.log.size(), 1u);
        EXPECT_EQ(b.last.log[0], "close id=" + who + " from 10.0.0.1:5888");
        b.now += 31;
        Output out;
        b.rdv.Expire(b.now, out);
        ASSERT_FALSE(out.log.empty());
        EXPECT_EQ(out.log[0], "expire id=" + who + " at 10.0.0.1:5888");
    }
}

// Sources whose answer would go to many machines, or nowhere, get nothing and change
// nothing.
TEST(RendezvousHandler, BroadcastMulticastAndUnspecifiedSourcesAreNeverAnswered) {
    const Peer sources[] = {
        {"255.255.255.255", 5888, ""}, {"127.255.255.255", 5888, ""}, {"224.0.0.1", 5888, ""},
        {"239.255.255.250", 1900, ""}, {"240.0.0.1", 5888, ""},       {"0.0.0.0", 5888, ""},
        {"10.0.0.7", 0, ""},           {"not an address", 5888, ""},  {"10.0.0.256", 5888, ""},
        {"010.0.0.1", 5888, ""},       {"10.0.0.1 ", 5888, ""},       {"10.0.0", 5888, ""},
    };
    for (const Peer& from : sources) {
        Bench b;
        ASSERT_EQ(b.Feed(rvtest::Register(5, "Ann"), kHost), std::vector<int>{4});
        const std::vector<uint8_t> requests[] = {
            rvtest::IdRequest(), rvtest::Register(6, "Bob"), rvtest::JoinByName("Ann"),
            rvtest::Ping(6),     rvtest::Close(6, "Bob"),    {2, 'x'},
        };
        for (const auto& msg : requests) {
            EXPECT_TRUE(b.Feed(msg, from).empty()) << from.addr << ":" << from.port;
        }
        EXPECT_EQ(b.rdv.HostCount(), 1u) << from.addr;
        EXPECT_EQ(b.rdv.NextId(), 1u) << from.addr;
    }
}

TEST(RendezvousFields, ParsersAcceptExactlyTheFieldWidths) {
    EXPECT_EQ(rendezvous::ParseIdField("0000000042"), 42u);
    EXPECT_EQ(rendezvous::ParseIdField("4294967295"), 4294967295u);
    EXPECT_FALSE(rendezvous::ParseIdField("4294967296"));
    EXPECT_FALSE(rendezvous::ParseIdField("0000000000"));
    EXPECT_FALSE(rendezvous::ParseIdField("000000042"));
    EXPECT_FALSE(rendezvous::ParseIdField("00000000-1"));
    EXPECT_EQ(rendezvous::ParseNameField(rt::NameField("Two Words")), "Two Words");
    EXPECT_FALSE(rendezvous::ParseNameField(std::string(20, ' ')));
    EXPECT_FALSE(rendezvous::ParseNameField(rt::NameField("tab\there")));
    // Names in every alphabet, as UTF-8; bytes that are not UTF-8 are refused.
    EXPECT_EQ(rendezvous::ParseNameField(rt::NameField("Jos\xC3\xA9 \xC3\x9Cnal")),
              "Jos\xC3\xA9 \xC3\x9Cnal");
    EXPECT_EQ(rendezvous::ParseNameField(rt::NameField("\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F")),
              "\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F");
    EXPECT_FALSE(rendezvous::ParseNameField(rt::NameField("Jos\xC3")));
    EXPECT_FALSE(rendezvous::ParseNameField(rt::NameField("\xC2\x85next line")));
    EXPECT_FALSE(rendezvous::ParseNameField("short"));
    EXPECT_EQ(rendezvous::NameKey("  Big Table "), "big table");
}

}  // namespace
