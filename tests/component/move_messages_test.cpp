// Moves and the messages the peers speak, alone: every kind of move a host or a client sends
// is written as the peers' messages, and those messages, taken as their reader takes the
// bytes and read back on the table the move was made on, give the move again.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "net/MoveMessages.h"
#include "net/Transport.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "tests/support/NetPeer.h"
#include "tests/support/ZoomedTable.h"

namespace {

// Builds moves on a small table, writes each one out as wire messages, decodes those messages one
// by one and joins them into a single move again. The two moves are then compared as text, so
// whatever the text leaves out goes unchecked. The fixture supplies the table and the ids that the
// moves refer to, and the network role set on the game before a move is made stays in force while
// it is written and read. A second test covers the opposite result, where the messages amount to
// no change.
std::string List(const std::vector<double>& l) {
    std::ostringstream o;
    // An empty list gives "[ ]" and {30, 3} gives "[ 30 3 ]", so a missing list still shows up in
    // the comparison.
    o << "[";
    for (double v : l) o << " " << v;
    o << " ]";
    return o.str();
}

// What a move does and what it replaced, field by field, as text a failure shows. An order
// travels as the order, not as how it was found: a host's sort reads back as a mixing into
// that order.
std::string Said(const Move& m) {
    std::ostringstream o;
    std::visit(
        [&o, &m](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branches must be if constexpr: each names fields that the other move types lack,
            // and only the matching branch is compiled for a given type.
            if constexpr (std::is_same_v<T, MoveFlip>) {
                o << "flip " << v.Target << " was " << v.WasFacing << " now " << v.NewFacing();
            } else if constexpr (std::is_same_v<T, MoveOrder>) {
                // With a list present the sort prints as -1, whatever Sort holds, so only the
                // resulting order counts. With no list the sort itself is all there is to compare:
                // a client's sort by suit prints "sort 1" and "now [ ]".
                o << "order " << v.Target << " sort " << (v.List.empty() ? v.Sort : -1) << " was "
                  << List(v.WasList) << " now " << List(v.List);
            } else if constexpr (std::is_same_v<T, MoveLock>) {
                o << "lock " << v.Deck << " was " << v.WasLocked << " now " << v.Locked;
            } else if constexpr (std::is_same_v<T, MoveFill>) {
                o << "fill " << v.Deck << " was " << List(v.WasList) << " now " << List(v.List);
            } else if constexpr (std::is_same_v<T, MoveCard>) {
                o << "card " << v.Card << " code " << v.Code << " into deck " << v.IntoDeck
                  << " hand " << v.IntoHand << " number " << v.DestHand;
                // The new place counts only for a card laid on the table; for any other code these
                // fields stay out of the text, so a difference in them fails nothing.
                if (v.Code == CardLaid)
                    o << " at " << v.X << " " << v.Y << " " << v.Angle << " facing " << v.Facing
                      << " depth " << v.Depth << " raise " << v.Raise;
                // The former values are compared for every code, so the reader has to come up with
                // them too. No step of the test applies the move, so the table still holds them at
                // that point.
                o << " was " << v.WasX << " " << v.WasY << " " << v.WasAngle << " facing "
                  << v.WasFacing << " depth " << v.WasDepth << " card " << v.WasImgNum;
            } else if constexpr (std::is_same_v<T, MoveDeck>) {
                o << "deck " << v.Deck << " remove " << v.Remove << " on " << v.DroppedOn;
                // Place and cards are compared only when the move sets them.
                if (v.Set)
                    o << " at " << v.X << " " << v.Y << " " << v.Angle << " " << List(v.List);
                o << " was " << List(v.WasList);
            } else if constexpr (std::is_same_v<T, MoveSeats>) {
                o << "seats pin " << v.Pin << " name " << v.Name;
            } else if constexpr (std::is_same_v<T, MoveMany>) {
                o << "many:";
                // Parts are described by recursion and in sequence, so the same parts in another
                // order do not compare equal.
                for (const Move& part : v.Moves) o << " {" << Said(part) << "}";
            } else {
                // A kind without a branch of its own shows only its index in the variant, so two
                // different moves of that kind would look equal. Give a new kind a branch before
                // relying on this comparison.
                o << "kind " << m.index();
            }
        },
        m);
    return o.str();
}

// A table of a deck, an empty deck, a loose card and a seat of this device's player, on a
// device that hosts a bare peer or is its client.
class MoveMessages : public ZoomedEmptyTable {
  protected:
    MoveMessages() {
        // The cards are out of ascending order, and the angle of 30 differs from the 45 that the
        // deck moves below ask for, so old and new values can be told apart in the text.
        ObjDeck& full = ScrCreateDeck(g(), 600, 400, {30, 3, 51, 16});
        full.angle = 30;
        deck = full.id;
        empty = ScrCreateDeck(g(), 450, 400, {}).id;
        ObjCard& c = g().Create<ObjCard>(700, 420);
        c.ImgNum = 7;
        c.depth = 3;
        card = c.id;
        hand = ScrAddHand(g(), static_cast<int64_t>(g().Setting("TempId")), "Me").id;
        d.Frames(2);
    }
    // The id must belong to a deck that still exists, since the result of the lookup is
    // dereferenced at once.
    ObjDeck& Deck(rt::InstId id) { return *g().Find<ObjDeck>(id); }
    ObjCard& Card() { return *g().Find<ObjCard>(card); }
    ObjHand& Hand() { return *g().Find<ObjHand>(hand); }

    NetPeer peer;
    rt::InstId deck = rt::None, empty = rt::None, card = rt::None, hand = rt::None;
};

TEST_F(MoveMessages, EveryKindReadBackFromItsMessagesIsItself) {
    struct Case {
        const char* what;
        NetRole role;
        // Called only after the loop has set the role, so a maker that consults the game sees the
        // right one. The return type also turns each concrete move into the variant.
        std::function<Move()> make;
    };
    auto laid = [&] {
        MoveCard m = ScrCardLaidMove(Card(), 650, 300, 90, 1);
        m.Facing = 1;
        m.Raise = 1;
        return m;
    };
    const std::vector<Case> cases = {
        {"a deck turned over", NetRole::Host,
         [&] {
             return MoveFlip{deck, 0, 1};
         }},
        {"a card turned over", NetRole::Host,
         [&] {
             return MoveFlip{card, 0, 1};
         }},
        {"a hand turned over", NetRole::Host,
         [&] {
             return MoveFlip{hand, 0, 1};
         }},
        {"a deck sorted", NetRole::Host, [&] { return ScrOrderMove(g(), deck, 0); }},
        {"a deck mixed up", NetRole::Host, [&] { return ScrOrderMove(g(), deck, -1); }},
        {"a deck locked", NetRole::Host,
         [&] {
             // The new value is the opposite of the present one, 1 for 0 and 0 for 1, so the move
             // is a real change whichever way the deck starts.
             return MoveLock{deck, 1 - Deck(deck).Locked, Deck(deck).Locked};
         }},
        {"an empty deck filled", NetRole::Host, [&] { return ScrFillMove(g(), Deck(empty)); }},
        {"a card laid", NetRole::Host, laid},
        {"a card taken away", NetRole::Host, [&] { return ScrCardMove(Card(), CardGone); }},
        {"a card put into a deck", NetRole::Host,
         [&] {
             MoveCard m = ScrCardMove(Card(), CardIntoDeck);
             m.IntoDeck = deck;
             return m;
         }},
        {"a deck moved", NetRole::Host,
         [&] { return ScrDeckMoveTo(Deck(deck), 610, 420, 45, Deck(deck).CardList.Items()); }},
        {"a deck taken away", NetRole::Host, [&] { return ScrDeckMove(Deck(deck), 1); }},
        {"a client turns a deck over", NetRole::Client,
         [&] {
             return MoveFlip{deck, 0, 1};
         }},
        {"a client turns a hand over", NetRole::Client,
         [&] {
             return MoveFlip{hand, 0, 1};
         }},
        {"a client mixes a deck up", NetRole::Client,
         [&] {
             // The new order is left empty: this move carries the wish to mix, not a result.
             return MoveOrder{deck, -1, Deck(deck).CardList.Items(), {}};
         }},
        {"a client sorts a deck by suit", NetRole::Client,
         [&] {
             return MoveOrder{deck, 1, Deck(deck).CardList.Items(), {}};
         }},
        {"a client lays a card", NetRole::Client, laid},
        {"a client puts a card into a deck", NetRole::Client,
         [&] {
             MoveCard m = ScrCardMove(Card(), CardIntoDeck);
             m.IntoDeck = deck;
             return m;
         }},
        {"a client puts a card into a hand", NetRole::Client,
         [&] {
             MoveCard m = ScrCardMove(Card(), CardIntoHand);
             m.IntoHand = hand;
             m.DestHand = Hand().HandNumber;
             return m;
         }},
        {"a client takes a card away", NetRole::Client,
         [&] { return ScrCardMove(Card(), CardGone); }},
        {"a client moves a deck", NetRole::Client,
         [&] { return ScrDeckMoveTo(Deck(deck), 610, 420, 45, Deck(deck).CardList.Items()); }},
        {"a client takes a deck away", NetRole::Client, [&] { return ScrDeckMove(Deck(deck), 1); }},
        {"a client asks for a seat with a PIN", NetRole::Client,
         [&] {
             MoveSeats m;
             m.Pin = 1234;
             m.Name = "Kim";
             m.WasTableW = g().TableW;
             m.WasTableH = g().TableH;
             return Move{m};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g().NetType = c.role;
        const Move m = c.make();
        const std::vector<WireMsg> written = ScrMoveMessages(g(), m);
        EXPECT_FALSE(written.empty());
        std::vector<NetMsg> read;
        for (const WireMsg& w : written) {
            NetMsg in;
            // A failed read is reported but does not stop the loop, so the remaining messages and
            // cases still run.
            EXPECT_TRUE(ScrWireRead(g(), w, in)) << "code " << int{w.code};
            read.push_back(in);
        }
        Move back;
        EXPECT_TRUE(ScrReadMoves(g(), read, back));
        EXPECT_EQ(Said(back), Said(m));
    }
    g().NetType = NetRole::Alone;
}

// The 0 asks for no removal and no new place is given, so the messages merely restate the deck as
// it stands. Reading them must return false; the same call with 1 is a real move in the test
// above.
TEST_F(MoveMessages, AMessageThatSaysWhatTheTableShowsGivesNoMove) {
    g().NetType = NetRole::Host;
    std::vector<NetMsg> read;
    for (const WireMsg& w : ScrMoveMessages(g(), ScrDeckMove(Deck(deck), 0))) {
        NetMsg in;
        ASSERT_TRUE(ScrWireRead(g(), w, in));
        read.push_back(in);
    }
    Move back;
    EXPECT_FALSE(ScrReadMoves(g(), read, back)) << Said(back);
    g().NetType = NetRole::Alone;
}

}  // namespace
