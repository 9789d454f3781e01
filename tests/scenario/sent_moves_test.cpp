// A short game played by touch on a device that is a client and on one that hosts: every
// change the player makes is one move, and what the network is handed shows it. The client
// sends each move to the host and leaves what the host decides (a sort, a card into a hand)
// to the host's answer; the host applies each move and sends it on to every client.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/Icons.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/TestDevice.h"
#include "tests/support/ZoomedTable.h"

namespace {

class SentMoves : public ZoomedEmptyTable, public ::testing::WithParamInterface<NetRole> {
  protected:
    // The moves handed to the network, each as its kind (the text before its first id).
    std::vector<std::string> Kinds() {
        std::vector<std::string> out;
        for (const std::string& line : g().MovesSent) {
            const size_t digit = line.find_first_of("-0123456789");
            std::string kind = line.substr(0, digit);
            // A card's move keeps its code: laid, gone or asked into a hand, into a hand.
            if (const size_t code = line.find(" code "); code != std::string::npos)
                kind += line.substr(code + 1, 6);
            out.push_back(kind);
        }
        return out;
    }
    template <class T>
    T* Icon() {
        return g().First<T>();
    }
    void TapOn(const rt::Instance& i) { d.Tap(static_cast<float>(i.x), static_cast<float>(i.y)); }
};

TEST_P(SentMoves, AShortGameByTouchIsHandedOnAsMoves) {
    const NetRole role = GetParam();
    const bool client = role == NetRole::Client;
    ObjHand& hand = ScrAddHand(g(), static_cast<int64_t>(g().Setting("TempId")), "Me");
    const rt::InstId handId = hand.id;
    const std::vector<double> cards{30, 3, 51, 16};
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), cards);
    const rt::InstId deckId = deck.id;
    d.Frames(40);
    // The device takes its role with the table already agreed (as after a join).
    g().NetType = role;
    g().MovesSent.clear();

    // Turn the deck over.
    d.TapTable(deck.x, deck.y);
    ASSERT_NE(Icon<ObjIconFlip>(), nullptr);
    TapOn(*Icon<ObjIconFlip>());
    EXPECT_EQ(g().Find<ObjDeck>(deckId)->Facing, 1) << "turned over on every device";

    // Sort it by suit: press the sort icon, slide onto the suit choice, lift.
    d.TapTable(deck.x, deck.y);
    if (!Icon<ObjIconSort>()) d.TapTable(deck.x, deck.y);
    ASSERT_NE(Icon<ObjIconSort>(), nullptr);
    const ObjIconSort& sort = *Icon<ObjIconSort>();
    d.Press(static_cast<float>(sort.x), static_cast<float>(sort.y));
    ASSERT_NE(Icon<ObjIconSuit>(), nullptr);
    d.MoveTo(static_cast<float>(Icon<ObjIconSuit>()->x), static_cast<float>(Icon<ObjIconSuit>()->y),
             6);
    d.Release();
    std::vector<double> bySuit = cards;
    std::sort(bySuit.begin(), bySuit.end());
    EXPECT_EQ(g().Find<ObjDeck>(deckId)->CardList.Items(), client ? cards : bySuit)
        << "a client's sort waits for the host";
    d.TapTable(Cx() + 150, Cy() + 250);  // lets go of the deck
    d.Frames(30);

    // Pull the top card onto the table, then carry it into the hand.
    d.DragTable(deck.x, deck.y, Cx() + 100, Cy() - 80);
    d.Hold(0.6);
    ASSERT_EQ(g().Count<ObjCard>(), 1);
    const ObjCard& pulled = *g().First<ObjCard>();
    const auto at = d.OnScreen(pulled.x, pulled.y);
    d.Drag(at[0], at[1], static_cast<float>(hand.x), static_cast<float>(hand.y), 12);
    d.Hold(0.6);
    EXPECT_EQ(g().Find<ObjHand>(handId)->CardList.Size(), client ? 0 : 1)
        << "a client's card waits for the host to put it into the hand";
    EXPECT_EQ(g().Count<ObjCard>(), client ? 1 : 0);
    EXPECT_EQ(g().Find<ObjDeck>(deckId)->Size(), 3);

    const std::string to = client ? "to host: " : "to all: ";
    const std::vector<std::string> want = {to + "flip ", to + "sort by suit ", to + "card code 0",
                                           to + (client ? "card code 1" : "card code 3"),
                                           to + "hand cards "};
    EXPECT_EQ(Kinds(), want);
}

TEST_F(SentMoves, ADeviceAloneHandsTheNetworkNothing) {
    ObjDeck& deck = ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3});
    d.Frames(1);
    d.DragTable(deck.x, deck.y, Cx() + 100, Cy());
    d.Hold(0.6);
    EXPECT_EQ(g().Count<ObjCard>(), 1);
    EXPECT_TRUE(g().MovesSent.empty());
}

INSTANTIATE_TEST_SUITE_P(ClientAndHost, SentMoves,
                         ::testing::Values(NetRole::Client, NetRole::Host),
                         [](const ::testing::TestParamInfo<NetRole>& i) {
                             return i.param == NetRole::Client ? std::string("Client")
                                                               : std::string("Host");
                         });

}  // namespace
