// A short game played by touch on a device that is a client and on one that hosts, with a
// bare peer on the other side that reads every datagram as the peers' messages: the client
// sends each move to the host and leaves what the host decides (a sort, a card into a hand)
// to the host's answer; the host applies each move and sends its result on to every client.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "input/Icons.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "tests/support/NetPeer.h"
#include "tests/support/NetRig.h"
#include "tests/support/NetTable.h"
#include "tests/support/TestDevice.h"
#include "tests/support/ZoomedTable.h"

namespace {

class SentMoves : public ZoomedEmptyTable, public ::testing::WithParamInterface<NetRole> {
  protected:
    // What the peer has received since the last look, after a few frames for it to arrive.
    std::vector<NetMsg> Received() {
        std::vector<NetMsg> got;
        for (int i = 0; i < 3; ++i) {
            d.Frames(1);
            for (NetMsg& m : peer.TakeMessages()) got.push_back(std::move(m));
        }
        return got;
    }
    template <class T>
    T* Icon() {
        return g().First<T>();
    }
    void TapOn(const rt::Instance& i) { d.Tap(static_cast<float>(i.x), static_cast<float>(i.y)); }

    NetPeer peer;
};

using Codes = std::vector<int>;

TEST_P(SentMoves, AShortGameByTouchReachesThePeerAsItsMessages) {
    const bool client = GetParam() == NetRole::Client;
    ObjHand& hand = ScrAddHand(g(), static_cast<int64_t>(g().Setting("TempId")), "Me");
    const rt::InstId handId = hand.id;
    const std::vector<double> cards{30, 3, 51, 16};
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), cards);
    const rt::InstId deckId = deck.id;
    const int64_t deckNet = deck.NetId;
    d.Frames(40);
    // The device takes its side with the table already agreed (as after a join).
    if (client)
        peer.ServeAsHost(g());
    else
        peer.JoinAsClient(g());
    std::vector<double> bySuit = cards;
    std::sort(bySuit.begin(), bySuit.end());

    struct Step {
        const char* what;
        std::function<void()> act;
        Codes onClient, onHost;
        // What the messages say, beyond their codes.
        std::function<void(const std::vector<NetMsg>&)> check;
    };
    const std::vector<Step> steps = {
        {"turn the deck over",
         [&] {
             d.TapTable(deck.x, deck.y);
             ASSERT_NE(Icon<ObjIconFlip>(), nullptr);
             TapOn(*Icon<ObjIconFlip>());
             EXPECT_EQ(g().Find<ObjDeck>(deckId)->Facing, 1) << "turned over on every device";
         },
         {NetCode::Flip, NetCode::Deck},
         {NetCode::Deck, NetCode::DeckCards},
         [&](const std::vector<NetMsg>& got) {
             for (const NetMsg& m : NetOfCode(got, NetCode::Deck)) {
                 EXPECT_EQ(m.Num("NetId"), static_cast<double>(deckNet));
                 EXPECT_EQ(m.Int("Facing"), 1);
             }
             for (const NetMsg& m : NetOfCode(got, NetCode::Flip)) {
                 EXPECT_EQ(m.Int("IsDeck"), 1);
                 EXPECT_EQ(m.Num("Target"), static_cast<double>(deckNet));
             }
         }},
        {"sort it by suit: press the sort icon, slide onto the suit choice, lift",
         [&] {
             d.TapTable(deck.x, deck.y);
             if (!Icon<ObjIconSort>()) d.TapTable(deck.x, deck.y);
             ASSERT_NE(Icon<ObjIconSort>(), nullptr);
             const ObjIconSort& sort = *Icon<ObjIconSort>();
             d.Press(static_cast<float>(sort.x), static_cast<float>(sort.y));
             ASSERT_NE(Icon<ObjIconSuit>(), nullptr);
             d.MoveTo(static_cast<float>(Icon<ObjIconSuit>()->x),
                      static_cast<float>(Icon<ObjIconSuit>()->y), 6);
             d.Release();
             EXPECT_EQ(g().Find<ObjDeck>(deckId)->CardList.Items(), client ? cards : bySuit)
                 << "a client's sort waits for the host";
         },
         {NetCode::Sort},
         {NetCode::Deck, NetCode::DeckCards, NetCode::Shuffle},
         [&](const std::vector<NetMsg>& got) {
             for (const NetMsg& m : NetOfCode(got, NetCode::Sort)) {
                 EXPECT_EQ(m.Int("BySuit"), 1);
                 EXPECT_EQ(m.Num("Target"), static_cast<double>(deckNet));
             }
             for (const NetMsg& m : NetOfCode(got, NetCode::DeckCards))
                 EXPECT_EQ(m.List("Cards"), bySuit) << "the clients get the sorted deck";
         }},
        {"let go of the deck", [&] { d.TapTable(Cx() + 150, Cy() + 250); }, {}, {}, nullptr},
        {"pull the top card onto the table",
         [&] {
             d.Frames(30);
             d.DragTable(deck.x, deck.y, Cx() + 100, Cy() - 80);
             d.Hold(0.6);
             ASSERT_EQ(g().Count<ObjCard>(), 1);
         },
         {NetCode::Card},
         {NetCode::Card, NetCode::DeckCards},
         [&](const std::vector<NetMsg>& got) {
             const std::vector<NetMsg> card = NetOfCode(got, NetCode::Card);
             ASSERT_EQ(card.size(), 1u);
             EXPECT_EQ(card[0].Int("Code"), 0);
             EXPECT_EQ(card[0].Num("SourceDeck"), static_cast<double>(deckNet));
             EXPECT_NEAR(card[0].Num("X"), Cx() + 100, 2);
             EXPECT_NEAR(card[0].Num("Y"), Cy() - 80, 2);
             if (client) {
                 EXPECT_EQ(card[0].Int("ListIndex"), 3) << "the top of four";
             }
             for (const NetMsg& m : NetOfCode(got, NetCode::DeckCards))
                 EXPECT_EQ(m.List("Cards").size(), 3u);
         }},
        {"carry it into the hand",
         [&] {
             const ObjCard& pulled = *g().First<ObjCard>();
             const auto at = d.OnScreen(pulled.x, pulled.y);
             d.Drag(at[0], at[1], static_cast<float>(hand.x), static_cast<float>(hand.y), 12);
             d.Hold(0.6);
             EXPECT_EQ(g().Find<ObjHand>(handId)->CardList.Size(), client ? 0 : 1)
                 << "a client's card waits for the host to put it into the hand";
             EXPECT_EQ(g().Count<ObjCard>(), client ? 1 : 0);
             EXPECT_EQ(g().Find<ObjDeck>(deckId)->Size(), 3);
         },
         {NetCode::Card},
         {NetCode::Card, NetCode::HandCards},
         [&](const std::vector<NetMsg>& got) {
             const std::vector<NetMsg> card = NetOfCode(got, NetCode::Card);
             ASSERT_EQ(card.size(), 1u);
             EXPECT_EQ(card[0].Int("Code"), client ? 1 : 3);
             EXPECT_EQ(card[0].Int("DestHand"), hand.HandNumber);
             for (const NetMsg& m : NetOfCode(got, NetCode::HandCards))
                 EXPECT_EQ(m.List("Cards").size(), 5u) << "one card's record";
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const std::vector<NetMsg> got = Received();
        EXPECT_EQ(NetCodes(got), client ? s.onClient : s.onHost);
        if (s.check) s.check(got);
    }
    EXPECT_EQ(peer.Unreadable(), 0) << "every datagram is one the peers read";
}

TEST_F(SentMoves, ADeviceAloneSendsNothingToPeersItOnceHad) {
    // The device was a host of the peer and its client at once (its rows and its host's
    // address are still there), and is alone now.
    peer.JoinAsClient(g());
    peer.ServeAsHost(g());
    g().NetType = NetRole::Alone;
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    d.Frames(1);
    d.DragTable(deck.x, deck.y, Cx() + 100, Cy());
    d.Hold(0.6);
    EXPECT_EQ(g().Count<ObjCard>(), 1);
    d.Frames(3);
    EXPECT_TRUE(peer.Take().empty());
}

INSTANTIATE_TEST_SUITE_P(ClientAndHost, SentMoves,
                         ::testing::Values(NetRole::Client, NetRole::Host),
                         [](const ::testing::TestParamInfo<NetRole>& i) {
                             return i.param == NetRole::Client ? std::string("Client")
                                                               : std::string("Host");
                         });

}  // namespace

namespace {

// A seat's PIN set on the host goes with the whole table to every client, the PIN itself to
// the seat's own device alone: the other clients are told to step over that message, and
// keep taking what follows in order.
TEST(SeatPins, APinGoesToItsSeatsDeviceAloneAndTheOthersStepOverIt) {
    NetRig rig(2);
    Game& h = rig.H();
    ObjHand& seat = ScrAddHand(h, PlayerId(rig.C(0)), "P1");
    const int number = seat.HandNumber;
    ScrApplyMove(h, ScrPinMove(h, seat, 1234));
    const int64_t sent = h.MsgNumSend;
    // Both clients take every number the host used within the first round trips.
    rig.Frames(3);
    EXPECT_EQ(rig.C(0).MsgNumRcv, sent);
    EXPECT_EQ(rig.C(1).MsgNumRcv, sent) << "stepped over the PIN meant for the other";
    ASSERT_NE(ScrFindHand(rig.C(0), number), nullptr);
    ASSERT_NE(ScrFindHand(rig.C(1), number), nullptr);
    EXPECT_EQ(ScrFindHand(rig.C(0), number)->Pin, 1234);
    EXPECT_NE(ScrFindHand(rig.C(1), number)->Pin, 1234);
}

}  // namespace

namespace {

// A client sorts the cards of its own seat: the host decides the order and sends the hand
// back, and the client's hand shows the host's order.
TEST(SeatOrder, AClientsSortOfItsHandComesBackInTheHostsOrder) {
    NetRig rig(1);
    Game& h = rig.H();
    ObjHand& seat = ScrAddHand(h, PlayerId(rig.C(0)), "P1");
    const rt::InstId seatId = seat.id;
    for (int n : {51, 3, 30, 14}) {
        ObjCard& c = h.Create<ObjCard>(h.TableW / 2, h.TableH / 2);
        c.ImgNum = n;
        ScrCard2Hand(h, c, *h.Find<ObjHand>(seatId));
    }
    ScrSendEverything(h, -1);
    ASSERT_TRUE(rig.Settle());
    Game& c = rig.C(0);
    ObjHand* mine = ScrFindHand(c, seat.HandNumber);
    ASSERT_NE(mine, nullptr);
    const std::vector<double> before = ScrHandCardNumbers(c, *mine);
    ASSERT_EQ(before, ScrHandCardNumbers(h, *h.Find<ObjHand>(seatId)));

    ScrApplyMove(c, ScrOrderMove(c, mine->id, 0));
    ASSERT_TRUE(rig.Settle());
    const std::vector<double> sorted = ScrHandCardNumbers(h, *h.Find<ObjHand>(seatId));
    EXPECT_NE(sorted, before) << "the host sorted it";
    mine = ScrFindHand(c, seat.HandNumber);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(ScrHandCardNumbers(c, *mine), sorted);
}

}  // namespace
