// The undo rule alone, on moves applied directly: an entry is the moves of one step, undone
// and redone whole; an undo is refused once the table no longer shows what the moves made;
// the history holds its last 50 entries; a new move forgets what was undone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/Cards.h"
#include "table/Move.h"
#include "table/Undo.h"
#include "tests/support/TestDevice.h"

namespace {

// Two decks on a bare table, played alone.
struct RuleTable {
    RuleTable() {
        d.GoToEmptyTable();
        a = ScrCreateDeck(g(), 1000, 1000, {1, 2, 3}).id;
        b = ScrCreateDeck(g(), 1400, 1000, {4, 5}).id;
        d.Frames(1);
    }
    Game& g() { return d.G(); }
    int Facing(rt::InstId id) { return g().Find<ObjDeck>(id)->Facing; }
    // This device's player turns the deck over.
    void Flip(rt::InstId id) {
        MoveFlip m;
        m.Target = id;
        m.WasFacing = Facing(id);
        ScrApplyMove(g(), m);
    }
    // The same turn, made by somebody else: a message taken from a peer.
    void FlipByAnother(rt::InstId id) {
        g().TakingFrom = 77;
        Flip(id);
        g().TakingFrom = -1;
    }
    UndoOutcome Undo(bool redo = false) {
        notice.clear();
        return ScrUndoOwn(g(), redo, notice);
    }

    TestDevice d;
    rt::InstId a = rt::None, b = rt::None;
    std::string notice;
};

class UndoRule : public ::testing::Test, public RuleTable {};

}  // namespace

TEST_F(UndoRule, TheMovesOfOneStepAreUndoneAndRedoneTogether) {
    Flip(a);
    Flip(b);
    d.Frames(1);
    Flip(a);  // a step of its own
    d.Frames(1);
    EXPECT_EQ(Undo(), UndoOutcome::Done);
    EXPECT_EQ(Facing(a), 1);
    EXPECT_EQ(Facing(b), 1);
    EXPECT_EQ(Undo(), UndoOutcome::Done);
    EXPECT_EQ(Facing(a), 0);
    EXPECT_EQ(Facing(b), 0);
    EXPECT_EQ(Undo(), UndoOutcome::Nothing);
    EXPECT_EQ(notice, NothingToUndo);
    EXPECT_EQ(Undo(true), UndoOutcome::Done);
    EXPECT_EQ(Facing(a), 1);
    EXPECT_EQ(Facing(b), 1);
}

TEST_F(UndoRule, AnUndoIsRefusedOnceAnotherHasChangedWhatItMadeAndNothingChanges) {
    struct Case {
        const char* what;
        bool otherTurnsA, otherTurnsB;
        UndoOutcome out;
    };
    const Case cases[] = {
        {"nobody else", false, false, UndoOutcome::Done},
        {"the same deck turned back by another", true, false, UndoOutcome::Refused},
        {"another deck turned by another", false, true, UndoOutcome::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuleTable t;
        t.Flip(t.a);
        t.d.Frames(1);
        if (c.otherTurnsA) t.FlipByAnother(t.a);
        if (c.otherTurnsB) t.FlipByAnother(t.b);
        t.d.Frames(1);
        const int wasA = t.Facing(t.a), wasB = t.Facing(t.b);
        EXPECT_EQ(t.Undo(), c.out);
        if (c.out == UndoOutcome::Refused) {
            EXPECT_EQ(t.notice, "Can't undo.#That deck has changed since.");
            EXPECT_EQ(t.Facing(t.a), wasA);
            EXPECT_TRUE(ScrCanUndo(t.g())) << "the move stays to be undone";
        } else {
            EXPECT_EQ(t.Facing(t.a), 1 - wasA);
        }
        EXPECT_EQ(t.Facing(t.b), wasB);
    }
}

TEST_F(UndoRule, ARedoIsRefusedOnceAnotherHasChangedWhatTheUndoMade) {
    Flip(a);
    d.Frames(1);
    ASSERT_EQ(Undo(), UndoOutcome::Done);
    FlipByAnother(a);
    d.Frames(1);
    EXPECT_EQ(Undo(true), UndoOutcome::Refused);
    EXPECT_EQ(notice, "Can't redo.#That deck has changed since.");
    EXPECT_EQ(Facing(a), 1);
}

TEST_F(UndoRule, TheLastFiftyMovesAreKeptAndANewMoveForgetsTheUndone) {
    for (int i = 0; i < 55; ++i) {
        Flip(a);
        d.Frames(1);
    }
    int undone = 0;
    while (Undo() == UndoOutcome::Done) ++undone;
    EXPECT_EQ(undone, 50);
    EXPECT_EQ(Facing(a), 1) << "55 turns, 50 of them undone";
    EXPECT_TRUE(ScrCanRedo(g()));
    Flip(b);
    d.Frames(1);
    EXPECT_FALSE(ScrCanRedo(g()));
    EXPECT_EQ(Undo(true), UndoOutcome::Nothing);
    EXPECT_EQ(notice, NothingToRedo);
}

// A host keeps what each client's messages moved, under their numbers, and decides the
// client's undo of a run of them by the same rule.
TEST_F(UndoRule, AHostUndoesAClientsMessagesByTheSameRule) {
    g().NetType = NetRole::Host;
    auto byClient = [&](rt::InstId id, int64_t num) {
        g().TakingFrom = 5;
        g().TakingNum = num;
        Flip(id);
        g().TakingFrom = -1;
    };
    byClient(a, 2);
    byClient(b, 3);
    d.Frames(1);
    EXPECT_FALSE(ScrCanUndo(g())) << "the client's moves are not the host player's";
    EXPECT_EQ(ScrUndoPeer(g(), 5, false, 2, 3, notice), UndoOutcome::Done);
    EXPECT_EQ(Facing(a), 0);
    EXPECT_EQ(Facing(b), 0);
    EXPECT_EQ(ScrUndoPeer(g(), 5, false, 2, 3, notice), UndoOutcome::Nothing);
    EXPECT_EQ(ScrUndoPeer(g(), 5, true, 2, 3, notice), UndoOutcome::Done);
    EXPECT_EQ(Facing(a), 1);
    // Another client turns deck b back: the first one's undo is refused.
    g().TakingFrom = 6;
    g().TakingNum = 2;
    Flip(b);
    g().TakingFrom = -1;
    EXPECT_EQ(ScrUndoPeer(g(), 5, false, 2, 3, notice), UndoOutcome::Refused);
    EXPECT_EQ(Facing(a), 1);
    EXPECT_EQ(ScrUndoPeer(g(), 9, false, 1, 1, notice), UndoOutcome::Nothing)
        << "a client with no moves";
}
