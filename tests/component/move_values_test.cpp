// Moves as values, applied to a table alone: every kind gives the same table on a second
// device that holds the same table (whose random numbers differ), its inverse gives back the
// table before it, down to the last byte of the state dump, and the inverse of that (a redo)
// the table after it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Dump.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Move.h"
#include "tests/support/MoveTable.h"
#include "tests/support/TestDevice.h"

namespace {

// Frames enough for every slide, shuffle animation and hand layout to end.
constexpr int SettleFrames = 90;

struct Case {
    const char* name;
    // Makes the move from the table as it is (the first device's).
    std::function<Move(Game&, const MoveTable&)> make;
};

// The state dump, and whether each deck is locked, which the dump leaves out.
std::string Settled(TestDevice& d) {
    d.Frames(SettleFrames);
    std::string out = ScrDumpState(d.G());
    for (const ObjDeck* deck : d.G().All<ObjDeck>())
        out +=
            "deck " + std::to_string(deck->id) + " locked=" + std::to_string(deck->Locked) + "\n";
    return out;
}

// The dump without the player lines: who each device is comes from its own random numbers.
std::string TableOf(const std::string& dump) {
    std::string out;
    size_t at = 0;
    while (at < dump.size()) {
        const size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        if (line.rfind("player ", 0) != 0) out += line + '\n';
        at = end == std::string::npos ? dump.size() : end + 1;
    }
    return out;
}

// Applies the case's move to a table and to a copy of it on a device whose random numbers
// differ; both dumps must agree, and the inverse must bring the first table back as it was.
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    TestDeviceOptions first, second;
    first.seed = 1;
    second.seed = 2;
    TestDevice a(first), b(second);
    const MoveTable ta = MoveTable::Build(a);
    MoveTable::Build(b);
    const std::string before = Settled(a);
    ASSERT_EQ(TableOf(before), TableOf(Settled(b))) << "the copy differs before the move";

    const Move m = c.make(a.G(), ta);
    const Move applied = ScrMoveOnTable(a.G(), m);
    ScrMoveOnTable(b.G(), applied);
    const std::string after = Settled(a);
    EXPECT_NE(after, before) << "the move changed nothing";
    EXPECT_EQ(TableOf(after), TableOf(Settled(b)));

    const Move undone = ScrMoveOnTable(a.G(), ScrInverse(applied));
    EXPECT_EQ(Settled(a), before);
    // A redo is the inverse of the undo: the table the move made comes back.
    ScrMoveOnTable(a.G(), ScrInverse(undone));
    EXPECT_EQ(Settled(a), after);
}

Move Card(Game& g, rt::InstId id, int code) {
    return ScrCardMove(*g.Find<ObjCard>(id), code);
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"flip a card",
         [](Game& g, const MoveTable& t) {
             return MoveFlip{t.Card[0], g.Find<ObjCard>(t.Card[0])->Facing};
         }},
        {"flip a deck",
         [](Game& g, const MoveTable& t) {
             return MoveFlip{t.Deck, g.Find<ObjDeck>(t.Deck)->Facing};
         }},
        {"turn a hand over",
         [](Game& g, const MoveTable& t) {
             return MoveFlip{t.Hand[0], g.Find<ObjHand>(t.Hand[0])->Facing};
         }},
        {"shuffle a deck",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Deck, -1); }},
        {"sort a deck by suit",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Deck, 1); }},
        {"sort a deck by number",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Deck, 0); }},
        {"shuffle a hand",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Hand[0], -1); }},
        {"sort a hand by suit",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Hand[0], 1); }},
        {"unlock a deck",
         [](Game& g, const MoveTable& t) {
             return MoveLock{t.Deck, 0, g.Find<ObjDeck>(t.Deck)->Locked};
         }},
        {"fill an empty deck",
         [](Game& g, const MoveTable& t) -> Move {
             return ScrFillMove(g, *g.Find<ObjDeck>(t.Empty));
         }},
        {"lay a card elsewhere, on top",
         [](Game& g, const MoveTable& t) -> Move {
             MoveCard m = ScrCardLaidMove(*g.Find<ObjCard>(t.Card[2]), 420, 380, 45, 1);
             m.Facing = 1;
             m.Raise = 1;
             return m;
         }},
        {"take a card away",
         [](Game& g, const MoveTable& t) { return Card(g, t.Card[1], CardGone); }},
        {"put a card on a deck",
         [](Game& g, const MoveTable& t) -> Move {
             MoveCard m = ScrCardMove(*g.Find<ObjCard>(t.Card[0]), CardIntoDeck);
             m.IntoDeck = t.Deck;
             return m;
         }},
        {"put a card into a deck's middle",
         [](Game& g, const MoveTable& t) -> Move {
             MoveCard m = ScrCardMove(*g.Find<ObjCard>(t.Card[1]), CardIntoDeck);
             m.IntoDeck = t.Deck;
             m.IntoIndex = 2;
             return m;
         }},
        {"put a card into a hand",
         [](Game& g, const MoveTable& t) -> Move {
             MoveCard m = ScrCardMove(*g.Find<ObjCard>(t.Card[2]), CardIntoHand);
             m.IntoHand = t.Hand[1];
             m.DestHand = g.Find<ObjHand>(t.Hand[1])->HandNumber;
             return m;
         }},
        {"take a card off a deck",
         [](Game& g, const MoveTable& t) -> Move {
             const ObjDeck& d = *g.Find<ObjDeck>(t.Deck);
             return ScrTakeFromDeckMoves(g, d, d.Size() - 2, 1).at(0);
         }},
        {"take a card out of a hand",
         [](Game& g, const MoveTable& t) -> Move {
             const ObjHand& h = *g.Find<ObjHand>(t.Hand[0]);
             MoveCard m;
             m.Code = CardTaken;
             m.FromHand = h.id;
             m.HandCard.Id = h.CardList.Get(1, rt::None);
             m.WasImgNum = g.Find<ObjHandCard>(m.HandCard.Id)->ImgNum;
             m.X = 300;
             m.Y = 500;
             m.Raise = 1;
             m.Depth = 1;
             return m;
         }},
        {"move a deck and give it cards",
         [](Game& g, const MoveTable& t) -> Move {
             const ObjDeck& d = *g.Find<ObjDeck>(t.Deck);
             std::vector<double> list = d.CardList.Items();
             list.insert(list.begin(), 40);
             return ScrDeckMoveTo(d, 150, 600, 90, list);
         }},
        {"take a deck away",
         [](Game& g, const MoveTable& t) -> Move {
             return ScrDeckMove(*g.Find<ObjDeck>(t.Deck), 1);
         }},
        {"put a new deck down",
         [](Game&, const MoveTable&) -> Move {
             MoveDeck m;
             m.Remove = -1;
             m.X = 700;
             m.Y = 650;
             m.Angle = 30;
             m.List = {8, 21};
             m.Facing = 1;
             return m;
         }},
        {"resize the table",
         [](Game& g, const MoveTable&) -> Move {
             MoveSeats m = ScrTableSizeMove(g, g.TableW, g.TableH);
             m.TableW = 1200;
             m.TableH = 700;
             return m;
         }},
        {"rename a seat and give it a PIN",
         [](Game& g, const MoveTable&) -> Move {
             MoveSeats m;
             m.WasSeats = m.Seats = ScrSeatValues(g);
             m.Seats[1].HandName = "Zoe";
             m.Seats[1].Pin = 1234;
             return m;
         }},
        {"clear the table", [](Game& g, const MoveTable&) -> Move { return ScrClearMove(g); }},
        {"lay out a layout",
         [](Game& g, const MoveTable&) -> Move {
             ObjCard probe;
             probe.ImgNum = 12;
             probe.Facing = 1;
             probe.x = 100;
             probe.y = 120;
             ObjDeck deck;
             deck.CardList.Add(3);
             deck.CardList.Add(4);
             deck.x = 500;
             deck.y = 500;
             return ScrLayoutMove(g, {ScrItemValues(ObjCardFields, g, probe)},
                                  {ScrItemValues(ObjDeckFields, g, deck)}, 900, 800, 720, 1280);
         }},
        {"deal a round",
         [](Game& g, const MoveTable& t) -> Move {
             return ScrDealMove(g, *g.Find<ObjDeck>(t.Deck));
         }},
    };
    return cases;
}

TEST(MoveValues, EachKindAppliesAlikeOnACopyAndItsInverseRestoresTheTable) {
    for (const Case& c : Cases()) Check(c);
}

// A move applied twice in a row on two devices, and undone in the reverse order, still
// brings both back: the inverse of a move that took a card away brings the same card back,
// so the next inverse finds it.
TEST(MoveValues, InversesUndoASequenceInReverse) {
    TestDevice a;
    const MoveTable t = MoveTable::Build(a);
    const std::string before = Settled(a);
    std::vector<Move> done;
    done.push_back(
        ScrMoveOnTable(a.G(), ScrTakeFromDeckMoves(a.G(), *a.G().Find<ObjDeck>(t.Deck),
                                                   a.G().Find<ObjDeck>(t.Deck)->Size() - 1, 1)
                                  .at(0)));
    const rt::InstId taken = std::get<MoveCard>(done.back()).Self.Id;
    ASSERT_NE(a.G().Find<ObjCard>(taken), nullptr);
    MoveCard into = ScrCardMove(*a.G().Find<ObjCard>(taken), CardIntoHand);
    into.IntoHand = t.Hand[0];
    done.push_back(ScrMoveOnTable(a.G(), into));
    done.push_back(ScrMoveOnTable(a.G(), ScrClearMove(a.G())));
    a.Frames(SettleFrames);
    for (auto it = done.rbegin(); it != done.rend(); ++it) ScrMoveOnTable(a.G(), ScrInverse(*it));
    EXPECT_EQ(Settled(a), before);
}

}  // namespace
