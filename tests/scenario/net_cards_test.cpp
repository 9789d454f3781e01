// Decks, hands and cards shared by a host and its clients over loopback: the whole table sent
// to two clients, a client's draws, drops and moves into a hand decided by the host, two
// players holding one card, deletions, and a client's draw that the host's own play has
// overtaken.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/Dump.h"
#include "game/PlayerTable.h"
#include "game/Tween.h"
#include "game/View.h"
#include "input/Delete.h"
#include "input/Icons.h"
#include "input/Press.h"
#include "net/SendCards.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/NetGame.h"
#include "ui/Input.h"
#include "ui/Popup.h"

namespace {

class NetCards : public NetGame {
  protected:
    // A host and two clients, joined; Bo's datagrams pass only while the test steps them.
    void ThreePlayers() {
        host = &Device("Ann", 1);
        HostOnline(*host);
        bo = &Device("Bo", 2);
        Join(*host, *bo, 0, 1, true);
        cy = &Device("Cy", 3);
        Join(*host, *cy);
    }
    Game& H() { return host->G(); }
    double Cx() { return H().TableW / 2; }
    double Cy() { return H().TableH / 2; }

    ObjCard& HostCard(double x, double y, int ImgNum, int Facing = 1) {
        ObjCard& c = H().Create<ObjCard>(x, y);
        c.ImgNum = ImgNum;
        c.Facing = Facing;
        return c;
    }
    // The host's table reaches every client.
    void Share() {
        ScrSendEverything(H(), AllClients);
        ASSERT_TRUE(Settle());
        ExpectAllSeeTheHostsTable();
    }
    void ExpectAllSeeTheHostsTable() {
        const std::vector<std::string> want = TableSeen(H());
        for (TestDevice* d : {bo, cy})
            EXPECT_EQ(TableSeen(d->G()), want) << d->G().SettingText("MyName");
    }
    // Drags a card or deck lying at table point (x, y) to another table point on the device,
    // as its player does, and lets the drop settle there.
    static void DragOn(TestDevice& d, double x0, double y0, double x1, double y1) {
        d.DragTable(x0, y0, x1, y1, 12);
    }
    // Drags what lies at table point (x, y) onto the trash target and answers its question;
    // a deck is selected as a whole by a long press first.
    static void DeleteOn(TestDevice& d, double x, double y, bool whole) {
        const auto at = d.OnScreen(x, y);
        if (whole) d.LongPress(at[0], at[1], LongPressSeconds + 0.2);
        d.Press(at[0], at[1]);
        d.MoveTo(at[0], at[1] + 60, 3);
        ASSERT_EQ(d.G().Count<ObjDelete>(), 1) << ScrDumpState(d.G());
        d.Hold(DeleteSlideSeconds);
        const ObjDelete& trash = *d.G().First<ObjDelete>();
        d.MoveTo(static_cast<float>(trash.x), static_cast<float>(trash.y), 8);
        d.Release();
        d.Hold(0.6);
        ObjPopupParent* q = ScrPopupShown(d.G());
        ASSERT_NE(q, nullptr);
        ScrPopupAnswer(d.G(), *q, true);
        d.Hold(0.6);
    }

    TestDevice* host = nullptr;
    TestDevice* bo = nullptr;
    TestDevice* cy = nullptr;
};

// The parts of the lists that reach a client: (hand number or deck NetId, part, count).
using Parts = std::vector<std::array<int64_t, 3>>;
void CountParts(Game& g, Parts& hands, Parts& decks) {
    for (const auto& [code, out, idBytes] :
         {std::tuple{NetCode::HandCards, &hands, 1}, std::tuple{NetCode::DeckCards, &decks, 4}}) {
        auto taker = g.NetTakers[code];
        Parts* into = out;
        const int idSize = idBytes;
        g.NetTakers[code] = [taker, into, idSize](Game& gg, const uint8_t* b, size_t n, int64_t s) {
            int64_t id = b[5];
            if (idSize == 4) id = static_cast<int32_t>(b[5] | b[6] << 8 | b[7] << 16 | b[8] << 24);
            into->push_back({id, b[5 + idSize], b[6 + idSize]});
            taker(gg, b, n, s);
        };
    }
}

}  // namespace

TEST_F(NetCards, TheWholeTableReachesTwoClientsInTheHostsOrderAndStacking) {
    ThreePlayers();
    Game& h = H();
    // A hand of 17 cards, an empty hand, a deck of 200, an empty deck, a small open deck,
    // and three cards stacked over each other.
    ObjHand& mine = ScrAddHand(h, PlayerId(h), "Ann");
    mine.Pin = 1234;
    for (int i = 0; i < 17; ++i) {
        ObjHandCard& c = h.Create<ObjHandCard>(mine.x, mine.y);
        c.ImgNum = (i * 7) % 54;
        c.MyHand = mine.id;
        mine.CardList.Add(c.id);
    }
    ScrAddHand(h, 4242, "Dee").Pin = 9;
    std::vector<double> big;
    for (int i = 0; i < 200; ++i) big.push_back(i % 54);
    const int64_t bigId = ScrCreateDeck(h, Cx() - 120, Cy(), big).NetId;
    const int64_t emptyId = ScrCreateDeck(h, Cx() + 120, Cy(), {}).NetId;
    ObjDeck& open = ScrCreateDeck(h, Cx(), Cy() + 150, {3, 40, 12});
    open.Facing = 1;
    open.Locked = 0;
    open.angle = 90;
    for (int i = 0; i < 3; ++i) {
        ObjCard& c = HostCard(Cx() + 10 * i, Cy() - 100 + 5 * i, 20 + i, i % 2);
        c.depth = 3 - i;  // the last one on top
        c.angle = 15 * i;
    }
    host->Frames(1);

    Parts boHands, boDecks, cyHands, cyDecks;
    CountParts(bo->G(), boHands, boDecks);
    CountParts(cy->G(), cyHands, cyDecks);
    Share();
    // Both rebuilt it from the same numbered messages.
    EXPECT_EQ(bo->G().MsgNumRcv, h.MsgNumSend);
    EXPECT_EQ(cy->G().MsgNumRcv, h.MsgNumSend);
    // Sixteen hand cards to a message, two hundred deck cards; an exact multiple ends with an
    // empty part, and an empty list is one empty part.
    const Parts wantHands{{1, 1, 16}, {1, 2, 1}, {2, 1, 0}};
    const Parts wantDecks{{bigId, 1, 200}, {bigId, 2, 0}, {emptyId, 1, 0}, {open.NetId, 1, 3}};
    EXPECT_EQ(boHands, wantHands);
    EXPECT_EQ(boDecks, wantDecks);
    EXPECT_EQ(cyHands, wantHands);
    EXPECT_EQ(cyDecks, wantDecks);
    const std::vector<std::string> seen = TableSeen(bo->G());
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].substr(0, 8), "card 20 ");
    EXPECT_EQ(seen[2].substr(0, 8), "card 22 ") << "the topmost card is on top everywhere";
}

TEST_F(NetCards, ACardAClientDrawsFromAHostDeckCarriesTheHostsIdentity) {
    ThreePlayers();
    const int64_t deckId = ScrCreateDeck(H(), Cx(), Cy(), {5, 6, 7}).NetId;
    host->Frames(1);
    Share();

    DragOn(*bo, Cx(), Cy(), Cx() + 60, Cy() - 90);
    ASSERT_EQ(bo->G().Count<ObjCard>(), 1);
    EXPECT_LT(bo->G().First<ObjCard>()->NetId, 0) << "its own until the host answers";
    EXPECT_EQ(bo->G().First<ObjCard>()->Valid, 0);
    ASSERT_TRUE(Settle());

    ASSERT_EQ(H().Count<ObjCard>(), 1);
    const ObjCard& made = *H().First<ObjCard>();
    EXPECT_EQ(made.ImgNum, 7);
    EXPECT_EQ(made.NetId, made.id);
    EXPECT_NEAR(made.x, Cx() + 60, 2);
    EXPECT_NEAR(made.y, Cy() - 90, 2);
    EXPECT_EQ(ScrFindDeckNet(H(), deckId)->CardList.Items(), (std::vector<double>{5, 6}));
    const ObjCard& drawn = *bo->G().First<ObjCard>();
    EXPECT_EQ(drawn.NetId, made.NetId);
    EXPECT_EQ(drawn.Valid, 1);
    ExpectAllSeeTheHostsTable();

    // From then on the client's moves of it are moves of the host's card.
    DragOn(*bo, drawn.x, drawn.y, Cx() - 60, Cy() + 90);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(H().Count<ObjCard>(), 1);
    EXPECT_NEAR(H().First<ObjCard>()->x, Cx() - 60, 2);
    ExpectAllSeeTheHostsTable();
}

TEST_F(NetCards, ACardMovedIntoAHandByAClientStartsInTheHandWhereTheTableCardWas) {
    ThreePlayers();
    ObjHand& seat = ScrAddHand(H(), PlayerId(H()), "Ann");
    seat.Pin = 1234;
    HostCard(Cx(), Cy(), 30);
    host->Frames(1);
    Share();

    Game& b = bo->G();
    ObjHand* hand = ScrFindHand(b, 1);
    ASSERT_NE(hand, nullptr);
    const auto at = bo->OnScreen(Cx(), Cy());
    bo->Drag(at[0], at[1], static_cast<float>(hand->x), static_cast<float>(hand->y), 12);
    // The card stays on the client's table until the host has put it into the hand.
    ASSERT_EQ(b.Count<ObjCard>(), 1);
    EXPECT_EQ(ScrFindHand(b, 1)->CardList.Size(), 0);
    const ObjCard& waiting = *b.First<ObjCard>();
    const auto was = ScrGetWinPos(b, waiting.x, waiting.y);

    bool arrived = false;
    for (int i = 0; i < Game::Frames(10) && !arrived; ++i) {
        for (auto& r : relays_) r->Step();
        host->Frames(1);
        cy->Frames(1);
        bo->Frames(1);
        arrived = ScrFindHand(b, 1)->CardList.Size() == 1;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(b.Count<ObjCard>(), 0);
    const rt::InstId handCard = ScrFindHand(b, 1)->CardList.Get(0, rt::None);
    const std::vector<ObjTween*> moves = ScrTweensOf(b, handCard);
    ASSERT_FALSE(moves.empty()) << "it flies into its place in the hand";
    EXPECT_NEAR(moves.front()->x, was[0], 3);
    EXPECT_NEAR(moves.front()->y, was[1], 3);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScrHandCardNumbers(b, *ScrFindHand(b, 1)), (std::vector<double>{30}));
    ExpectAllSeeTheHostsTable();
}

TEST_F(NetCards, TwoPlayersDragTheSameCardAndTheHostsPlayerKeepsIt) {
    ThreePlayers();
    HostCard(Cx(), Cy(), 44);
    host->Frames(1);
    Share();

    // The host's player picks the card up and holds it.
    const auto at = host->OnScreen(Cx(), Cy());
    host->Press(at[0], at[1]);
    host->MoveTo(at[0] + 20, at[1] + 60, 6);
    ASSERT_EQ(H().First<ObjCard>()->State, CardState::Carried);
    // Meanwhile the client's player drags it somewhere else and lets go.
    DragOn(*bo, Cx(), Cy(), Cx() - 60, Cy() + 100);
    Run(1.5);
    EXPECT_EQ(H().First<ObjCard>()->State, CardState::Carried) << "still in the host's hand";
    EXPECT_NEAR(bo->G().First<ObjCard>()->x, Cx() - 60, 2) << "where its own player left it";

    const auto to = host->OnScreen(Cx() + 60, Cy() - 120);
    host->MoveTo(to[0], to[1], 8);
    host->Release();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(H().Count<ObjCard>(), 1);
    EXPECT_NEAR(H().First<ObjCard>()->x, Cx() + 60, 3);
    EXPECT_NEAR(H().First<ObjCard>()->y, Cy() - 120, 3);
    ExpectAllSeeTheHostsTable();
}

// The client's player has the dealer right, so his device lets him delete. Where the host
// takes the right away while the deletion is on its way, the host refuses it and the thing
// comes back.
TEST_F(NetCards, AClientsDeletionHoldsOnEveryTableWhenItsPlayerMayDelete) {
    ThreePlayers();
    struct Case {
        bool deck;
        bool mayDelete;
    };
    for (const Case k :
         {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(std::string(k.deck ? "deck" : "card") + (k.mayDelete ? "" : " refused"));
        if (k.deck)
            ScrCreateDeck(H(), Cx(), Cy(), {8, 9});
        else
            HostCard(Cx(), Cy(), 9);
        host->Frames(1);
        Share();
        const std::vector<int> before = CardNumbers(H());

        DeleteOn(*bo, Cx(), Cy(), k.deck);
        EXPECT_EQ(bo->G().Count<ObjCardDeckParent>(), 0) << "gone at once on the client";
        // Bo's datagrams wait at the relay until the next frames of the whole game.
        if (!k.mayDelete) {
            const int row =
                ScrGridSearch(H().PGrid, PCol::Id, static_cast<double>(PlayerId(bo->G())));
            H().PGrid.Set(PCol::Deal, row, 0);
        }
        ASSERT_TRUE(Settle());
        EXPECT_EQ(H().Count<ObjCardDeckParent>(), k.mayDelete ? 0 : 1);
        EXPECT_EQ(CardNumbers(H()), k.mayDelete ? std::vector<int>{} : before);
        ExpectAllSeeTheHostsTable();
        for (TestDevice* d : {host, bo, cy}) ScrClearTable(d->G());
        DealerRight(*host, *bo, true);
    }
}

TEST_F(NetCards, AClientsDrawThatTheHostsPlayOvertookIsUndoneNotTurnedIntoAnotherCard) {
    ThreePlayers();
    const int64_t deckId = ScrCreateDeck(H(), Cx(), Cy(), {1, 2, 3, 4}).NetId;
    HostCard(Cx() + 60, Cy() + 120, 9);
    host->Frames(1);
    Share();

    // The client draws the 4 off the top; before the host hears of it, the host's player
    // has drawn the 4 himself and put the 9 on the deck, where the 4 was.
    DragOn(*bo, Cx(), Cy(), Cx() - 60, Cy() - 100);
    DragOn(*host, Cx(), Cy(), Cx() + 60, Cy() - 100);
    DragOn(*host, Cx() + 60, Cy() + 120, Cx(), Cy());
    host->Hold(0.6);
    ASSERT_EQ(ScrFindDeckNet(H(), deckId)->CardList.Items(), (std::vector<double>{1, 2, 3, 9}));
    ASSERT_TRUE(Settle());

    // The host made no card of the 9 for the client: its 4 went back, and everybody sees
    // the host's 4 beside the deck with the 9 on top.
    EXPECT_EQ(ScrFindDeckNet(H(), deckId)->CardList.Items(), (std::vector<double>{1, 2, 3, 9}));
    ASSERT_EQ(H().Count<ObjCard>(), 1);
    EXPECT_EQ(H().First<ObjCard>()->ImgNum, 4);
    EXPECT_EQ(CardNumbers(H()), (std::vector<int>{1, 2, 3, 4, 9}));
    ExpectAllSeeTheHostsTable();
}

// What a client's player does to a deck, the host decides and everybody sees: moved, turned
// over, sorted by suit or by number, shuffled.
TEST_F(NetCards, AClientsMovesTurnsSortsAndShufflesOfADeckAreTheHostsForEverybody) {
    ThreePlayers();
    const std::vector<double> cards{30, 3, 51, 16, 40, 7};
    const int64_t deckId = ScrCreateDeck(H(), Cx(), Cy(), cards).NetId;
    host->Frames(1);
    Share();
    auto tapDeck = [&] {
        const ObjDeck& mine = *ScrFindDeckNet(bo->G(), deckId);
        const auto at = bo->OnScreen(mine.x, mine.y);
        bo->Tap(at[0], at[1]);
        if (!bo->G().First<ObjIconSort>()) bo->Tap(at[0], at[1]);
    };
    // Presses the sort icon and lets go over one of its choices.
    auto choose = [&](auto* none) {
        using Choice = std::remove_pointer_t<decltype(none)>;
        tapDeck();
        const ObjIconSort* sort = bo->G().First<ObjIconSort>();
        ASSERT_NE(sort, nullptr);
        bo->Press(static_cast<float>(sort->x), static_cast<float>(sort->y));
        const Choice* c = bo->G().First<Choice>();
        ASSERT_NE(c, nullptr);
        bo->MoveTo(static_cast<float>(c->x), static_cast<float>(c->y), 6);
        bo->Release();
    };
    std::vector<double> bySuit = cards;
    std::sort(bySuit.begin(), bySuit.end());
    rt::DsNumList byNumber(cards);
    ScrSortCardsByNumber(H(), byNumber);

    // Picked up whole by a long press, the deck is carried somewhere else, and back.
    for (const double dy : {100.0, 0.0}) {
        const ObjDeck& mine = *ScrFindDeckNet(bo->G(), deckId);
        const auto at = bo->OnScreen(mine.x, mine.y);
        bo->LongPress(at[0], at[1], LongPressSeconds + 0.2);
        DragOn(*bo, mine.x, mine.y, Cx() + 40, Cy() + dy);
        ASSERT_TRUE(Settle());
        EXPECT_NEAR(ScrFindDeckNet(H(), deckId)->x, Cx() + 40, 2);
        EXPECT_NEAR(ScrFindDeckNet(H(), deckId)->y, Cy() + dy, 2);
        ExpectAllSeeTheHostsTable();
    }

    tapDeck();
    ASSERT_NE(bo->G().First<ObjIconFlip>(), nullptr);
    const ObjIconFlip& flip = *bo->G().First<ObjIconFlip>();
    bo->Tap(static_cast<float>(flip.x), static_cast<float>(flip.y));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScrFindDeckNet(H(), deckId)->Facing, 1);
    ExpectAllSeeTheHostsTable();

    choose(static_cast<ObjIconSuit*>(nullptr));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScrFindDeckNet(H(), deckId)->CardList.Items(), bySuit);
    ExpectAllSeeTheHostsTable();

    choose(static_cast<ObjIconNumber*>(nullptr));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScrFindDeckNet(H(), deckId)->CardList.Items(), byNumber.Items());
    ExpectAllSeeTheHostsTable();

    choose(static_cast<ObjIconShuffle*>(nullptr));
    bool shuffleShown = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            shuffleShown = shuffleShown || cy->G().Count<ObjShuffle>() > 0;
            return Settled() && shuffleShown;
        },
        20))
        << "the other client plays the deck's shuffle";
    std::vector<double> mixed = ScrFindDeckNet(H(), deckId)->CardList.Items();
    EXPECT_NE(mixed, byNumber.Items());
    std::sort(mixed.begin(), mixed.end());
    EXPECT_EQ(mixed, bySuit);
    Run(0.6);
    ExpectAllSeeTheHostsTable();
}

// The host's player turns a deck over by its flip icon: every client's deck turns too.
TEST_F(NetCards, AHostsFlipOfADeckReachesEveryClient) {
    ThreePlayers();
    const int64_t deckId = ScrCreateDeck(H(), Cx(), Cy(), {30, 3, 51}).NetId;
    host->Frames(1);
    Share();
    for (int turn = 1; turn <= 2; ++turn) {
        SCOPED_TRACE(turn);
        const ObjDeck& mine = *ScrFindDeckNet(H(), deckId);
        const int before = mine.Facing;
        const auto at = host->OnScreen(mine.x, mine.y);
        host->Tap(at[0], at[1]);
        if (!H().First<ObjIconFlip>()) host->Tap(at[0], at[1]);
        ASSERT_NE(H().First<ObjIconFlip>(), nullptr);
        const ObjIconFlip& flip = *H().First<ObjIconFlip>();
        host->Tap(static_cast<float>(flip.x), static_cast<float>(flip.y));
        ASSERT_TRUE(Settle());
        ASSERT_EQ(ScrFindDeckNet(H(), deckId)->Facing, 1 - before);
        for (TestDevice* d : {bo, cy}) {
            const ObjDeck* theirs = ScrFindDeckNet(d->G(), deckId);
            ASSERT_NE(theirs, nullptr);
            EXPECT_EQ(theirs->Facing, 1 - before) << d->G().SettingText("MyName");
        }
        ExpectAllSeeTheHostsTable();
    }
}

// A second seat at a client's device without a PIN (a friend playing there too): that
// device asks for one; the player's own seat and the other client ask nothing.
TEST_F(NetCards, ASecondSeatWithoutAPinAsksItsDeviceForOne) {
    ThreePlayers();
    ScrAddHand(H(), PlayerId(bo->G()), "Bo2");
    ScrAddHand(H(), PlayerId(bo->G()), "Bo");
    ScrSendEverything(H(), AllClients);
    ASSERT_TRUE(Settle());
    const ObjInput* asked = bo->G().First<ObjInput>();
    ASSERT_NE(asked, nullptr);
    const std::string shown = asked->Instructions + "|" + asked->Instructions2;
    EXPECT_NE(shown.find("Bo2,#please create a PIN for your hand"), std::string::npos) << shown;
    EXPECT_EQ(cy->G().First<ObjInput>(), nullptr);
}
