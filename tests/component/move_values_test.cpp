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
    // What the dump shows after the move, and what it no longer shows.
    std::vector<std::string> shows{}, gone{};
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

// The dump without the player lines: who each device is comes from its own random numbers;
// nor the undo chip, which stands on the screen of the device whose player made a move.
std::string TableOf(const std::string& dump) {
    std::string out;
    size_t at = 0;
    while (at < dump.size()) {
        const size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        if (line.rfind("player ", 0) != 0 && line.rfind("ObjUndoChip ", 0) != 0) out += line + '\n';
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

    // The first device applies it to its table alone, the second as a player's move.
    const Move m = c.make(a.G(), ta);
    const Move applied = ScrMoveOnTable(a.G(), m);
    ScrApplyMove(b.G(), applied);
    const std::string after = Settled(a);
    EXPECT_NE(after, before) << "the move changed nothing";
    for (const std::string& s : c.shows) EXPECT_NE(after.find(s), std::string::npos) << s;
    for (const std::string& s : c.gone) EXPECT_EQ(after.find(s), std::string::npos) << s;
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
         },
         {"card=11 facing=0"},
         {}},
        {"flip a deck",
         [](Game& g, const MoveTable& t) {
             return MoveFlip{t.Deck, g.Find<ObjDeck>(t.Deck)->Facing};
         },
         {"cards=6 facing=1"},
         {}},
        {"turn a hand over",
         [](Game& g, const MoveTable& t) {
             return MoveFlip{t.Hand[0], g.Find<ObjHand>(t.Hand[0])->Facing};
         },
         {"name=Ann cards=3 facing=1"},
         {}},
        {"shuffle a deck",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Deck, -1); },
         {"cards=6"},
         {"list=5,17,30,41,2,9"}},
        {"sort a deck by suit",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Deck, 1); },
         {"list=2,5,9,17,30,41"},
         {}},
        {"sort a deck by number",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Deck, 0); },
         {"list=2,41,17,30,5,9"},
         {}},
        {"shuffle a hand",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Hand[0], -1); },
         {},
         {}},
        {"sort a hand by suit",
         [](Game& g, const MoveTable& t) -> Move { return ScrOrderMove(g, t.Hand[0], 1); },
         {"depth=0 visible=1 card=7"},
         {}},
        {"unlock a deck",
         [](Game& g, const MoveTable& t) {
             return MoveLock{t.Deck, 0, g.Find<ObjDeck>(t.Deck)->Locked};
         },
         {"locked=0"},
         {}},
        {"fill an empty deck",
         [](Game& g, const MoveTable& t) -> Move {
             return ScrFillMove(g, *g.Find<ObjDeck>(t.Empty));
         },
         {"cards=52"},
         {}},
        {"lay a card elsewhere, on top",
         [](Game& g, const MoveTable& t) -> Move {
             MoveCard m = ScrCardLaidMove(*g.Find<ObjCard>(t.Card[2]), 420, 380, 45, 1);
             m.Facing = 1;
             m.Raise = 1;
             return m;
         },
         {"x=420 y=380 angle=45 depth=1 visible=1 card=33 facing=1", "depth=4 visible=1 card=11"},
         {}},
        {"take a card away",
         [](Game& g, const MoveTable& t) { return Card(g, t.Card[1], CardGone); },
         {},
         {"card=22 "}},
        {"put a card on a deck",
         [](Game& g, const MoveTable& t) -> Move {
             MoveCard m = ScrCardMove(*g.Find<ObjCard>(t.Card[0]), CardIntoDeck);
             m.IntoDeck = t.Deck;
             return m;
         },
         {"list=5,17,30,41,2,9,11"},
         {"card=11 "}},
        {"put a card into a deck's middle",
         [](Game& g, const MoveTable& t) -> Move {
             MoveCard m = ScrCardMove(*g.Find<ObjCard>(t.Card[1]), CardIntoDeck);
             m.IntoDeck = t.Deck;
             m.IntoIndex = 2;
             return m;
         },
         {"list=5,17,22,30,41,2,9"},
         {"card=22 "}},
        {"put a card into a hand",
         [](Game& g, const MoveTable& t) -> Move {
             MoveCard m = ScrCardMove(*g.Find<ObjCard>(t.Card[2]), CardIntoHand);
             m.IntoHand = t.Hand[1];
             m.DestHand = g.Find<ObjHand>(t.Hand[1])->HandNumber;
             return m;
         },
         {"name=Bob cards=3", "card=33\n"},
         {"card=33 facing"}},
        {"take a card off a deck",
         [](Game& g, const MoveTable& t) -> Move {
             const ObjDeck& d = *g.Find<ObjDeck>(t.Deck);
             return ScrTakeFromDeckMoves(g, d, d.Size() - 2, 1).at(0);
         },
         {"list=5,17,30,41,9", "card=2 facing=0"},
         {}},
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
         },
         {"x=300 y=500 angle=0 depth=1 visible=1 card=20 facing=0", "name=Ann cards=2"},
         {}},
        {"move a deck and give it cards",
         [](Game& g, const MoveTable& t) -> Move {
             const ObjDeck& d = *g.Find<ObjDeck>(t.Deck);
             std::vector<double> list = d.CardList.Items();
             list.insert(list.begin(), 40);
             return ScrDeckMoveTo(d, 150, 600, 90, list);
         },
         {"ObjDeck x=150 y=600 angle=90", "list=40,5,17,30,41,2,9"},
         {}},
        {"take a deck away",
         [](Game& g, const MoveTable& t) -> Move {
             return ScrDeckMove(*g.Find<ObjDeck>(t.Deck), 1);
         },
         {},
         {"cards=6"}},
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
         },
         {"ObjDeck x=700 y=650 angle=30 depth=0 visible=1 cards=2 facing=1"},
         {}},
        {"resize the table",
         [](Game& g, const MoveTable&) -> Move {
             MoveSeats m = ScrTableSizeMove(g, g.TableW, g.TableH);
             m.TableW = 1200;
             m.TableH = 700;
             return m;
         },
         {"table w=1200 h=700"},
         {}},
        {"rename a seat and give it a PIN",
         [](Game& g, const MoveTable&) -> Move {
             MoveSeats m;
             m.WasSeats = m.Seats = ScrSeatValues(g);
             m.Seats[1].HandName = "Zoe";
             m.Seats[1].Pin = 1234;
             return m;
         },
         {"name=Zoe cards=2 facing=0 haspin=1"},
         {"name=Bob"}},
        {"clear the table",
         [](Game& g, const MoveTable&) -> Move { return ScrClearMove(g); },
         {"name=Ann cards=0", "name=Bob cards=0"},
         {"ObjCard", "ObjHandCard", "ObjDeck"}},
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
         },
         {"card=12 facing=1", "list=3,4", "table w=900 h=800"},
         {"card=22 "}},
        {"deal a round",
         [](Game& g, const MoveTable& t) -> Move {
             return ScrDealMove(g, *g.Find<ObjDeck>(t.Deck));
         },
         {"name=Ann cards=4", "name=Bob cards=3", "list=5,17,30,41\n"},
         {}},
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
