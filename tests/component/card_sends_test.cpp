// A client's card messages as they leave it, read by a bare peer that stands for the host:
// the place in the list each card was taken from, and how the places of the cards still
// waiting follow the lists the host will change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/SendCards.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/NetPeer.h"
#include "tests/support/TestDevice.h"

namespace {

int16_t ListIndexSent(const rt::Datagram& d) {
    return d.data.size() == 30 ? static_cast<int16_t>(d.data[28] | d.data[29] << 8) : -99;
}

}  // namespace

TEST(CardSends, AClientShiftsTheWaitingCardsOfAHandButNeverThoseOfADeck) {
    TestDevice d;
    d.GoToEmptyTable();
    Game& g = d.G();
    NetPeer host;
    ASSERT_EQ(ScrUdpSetup(g), 1);
    g.HostAddress = "127.0.0.1";
    g.HostPort = host.Port();
    ObjHand& hand = ScrAddHand(g, 7, "Dee");
    ObjDeck& deck = ScrCreateDeck(g, 200, 200, {1, 2});
    g.NetType = NetRole::Client;
    // Cards taken and not yet sent: two from the deck (as one drag of two cards takes them,
    // each from the same place), two from the hand.
    auto taken = [&](rt::InstId from, bool fromHand, int index, int img) -> ObjCard& {
        ObjCard& c = g.Create<ObjCard>(100, 100);
        c.ImgNum = img;
        (fromHand ? c.MyHand : c.MyDeck) = from;
        c.ListIndex = index;
        return c;
    };
    ObjCard& deckLow = taken(deck.id, false, 3, 30);
    ObjCard& deckHigh = taken(deck.id, false, 3, 31);
    ObjCard& handFirst = taken(hand.id, true, 1, 40);
    ObjCard& handLater = taken(hand.id, true, 4, 41);

    struct Step {
        ObjCard* card;
        int destHand;
        int sentIndex;
        int deckHighAfter, handLaterAfter;
    };
    const Step steps[] = {
        // Onto the table from the deck: no hand changes, nothing waiting moves.
        {&deckLow, 0, 3, 3, 4},
        // Out of the hand: the hand's later card moves one place down.
        {&handFirst, 0, 1, 3, 3},
        // Into the hand: every card waiting from it moves one place up; the deck's stay.
        {&deckHigh, hand.HandNumber, 3, 3, 4},
    };
    for (const Step& s : steps) {
        ScrSendCard(g, *s.card, AllClients, s.destHand == 0 ? 0 : 1, s.destHand, rt::None);
        std::vector<rt::Datagram> got;
        for (int i = 0; i < 200 && got.empty(); ++i) got = host.Take(NetCode::Card);
        ASSERT_EQ(got.size(), 1u) << s.card->ImgNum;
        EXPECT_EQ(ListIndexSent(got[0]), s.sentIndex) << s.card->ImgNum;
        EXPECT_EQ(deckHigh.ListIndex, s.deckHighAfter) << s.card->ImgNum;
        EXPECT_EQ(handLater.ListIndex, s.handLaterAfter) << s.card->ImgNum;
    }
}
