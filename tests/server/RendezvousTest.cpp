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
    }
    EXPECT_EQ(b.rdv.BucketCount(), 100u);
    b.now += 60;
    b.Feed(rvtest::Ping(1), kClient);
    EXPECT_EQ(b.rdv.BucketCount(), 1u);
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
    EXPECT_FALSE(rendezvous::ParseNameField("short"));
    EXPECT_EQ(rendezvous::NameKey("  Big Table "), "big table");
}

}  // namespace
