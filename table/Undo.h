#pragma once
// Undo and redo of this device's own moves. Every move a player of this device makes goes
// into its history as it is applied; the moves of one step are one entry (a drop that puts a
// card into a deck and moves the deck, a deal to every hand, a cleared table), and an entry
// is undone and redone whole. The last UndoMost entries are kept; a new move forgets what was
// undone before it.
//
// The rule: an undo applies the inverse of each of its moves, the last first, only when the
// table still shows what those moves made; otherwise nothing changes and the player is told
// what changed since. A redo applies the moves again by the same rule, when the table still
// shows what their undo made. Alone and on a host the rule is applied here; a client asks its
// host (net/UndoAsk.h), which keeps the moves it applied for each of the client's numbered
// messages and applies the same rule to them.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "table/Move.h"

// The entries kept.
constexpr size_t UndoMost = 50;
// A host keeps the moves of so many of each client's latest numbered messages.
constexpr size_t UndoPeerMessagesMost = 1000;

// What the table shows of one thing a move acted on: a digest of where it lies, which way up
// and what it holds, and what kind of thing it is ('c' a card, 'd' a deck, 'h' a hand, 't'
// the whole table, 's' its size, '-' nothing: gone).
struct UndoLook {
    uint64_t hash = 0;
    char kind = '-';
};
using UndoShows = std::map<rt::InstId, UndoLook>;

// The moves of one step or gesture, in the order they were applied.
struct UndoEntry {
    std::vector<Move> Moves;
    uint64_t Frame = 0;  // the step of its last move
    bool Held = false;   // a finger was down at its last move: the gesture goes on
    // Client: the numbered messages the moves went to the host as.
    int64_t FirstMsg = 0, LastMsg = 0;
    // What the table showed of the things the moves acted on once they were applied, and
    // once they were undone: the rule holds the table to it.
    UndoShows Shows, UndoneShows;
};

struct UndoHistory {
    std::deque<UndoEntry> Done;    // the last is undone first
    std::deque<UndoEntry> Undone;  // the last undone is redone first
    // Moves made since the start with no finger down (an entry complete): the undo chip
    // shows again each time it grows.
    uint64_t Made = 0;
    // Made as the undo chip last saw it.
    uint64_t ChipSeen = 0;
    // The table and the role the history belongs to: a table laid anew when the table room
    // starts, or a game joined or left, begins a history of its own.
    rt::InstId Table = rt::None;
    NetRole Role = NetRole::Alone;
    // An undo or a redo is applying its moves: they are not new moves of the player.
    bool Applying = false;

    // Host: what each client's numbered messages moved, by the client's player id, and the
    // ranges of messages undone at a client's request (with their moves, for a redo).
    struct PeerAsk {
        bool Redo = false;
        int64_t First = 0, Last = 0;
        friend bool operator==(const PeerAsk&, const PeerAsk&) = default;
    };
    struct PeerMoves {
        std::map<int64_t, UndoEntry> ByMsg;
        std::map<std::pair<int64_t, int64_t>, UndoEntry> Undone;
        std::optional<PeerAsk> Answered;  // the request answered last
    };
    std::map<int64_t, PeerMoves> Peers;

    // Client: the undo or redo asked of the host and not yet answered.
    struct Ask {
        bool Redo = false;
        int64_t First = 0, Last = 0;
        double NextAt = 0;  // when it is asked again (the request may be lost)
        int Tries = 0;
    };
    std::optional<Ask> Asked;
};

// This device's history, begun afresh for a new table room or role.
UndoHistory& ScrUndoHistory(Game& g);

// ScrApplyMove's report of a move it has applied and sent; SentBefore is the number of the
// last numbered message sent before it. A move of this device's player is kept in the
// history; on a host, a move made by a client's message is kept under that message.
void ScrUndoRecord(Game& g, const Move& m, int64_t SentBefore);

// Whether this device has an entry to undo, or to redo.
bool ScrCanUndo(Game& g);
bool ScrCanRedo(Game& g);

enum class UndoOutcome {
    Nothing,  // nothing to undo (or redo)
    Done,     // the moves were applied
    Refused,  // the table has changed since: Notice says how
};

// Alone or on a host: undoes (Redo false) or redoes this device's last entry by the rule.
UndoOutcome ScrUndoOwn(Game& g, bool Redo, std::string& Notice);
// Host: undoes or redoes a client's messages First..Last by the same rule.
UndoOutcome ScrUndoPeer(Game& g, int64_t Client, bool Redo, int64_t First, int64_t Last,
                        std::string& Notice);
// Client: the host has undone (or redone) the entry of messages First..Last, or refused to;
// the entry moves to the other list once done.
void ScrUndoAnswered(Game& g, bool Redo, int64_t First, int64_t Last, bool Refused);

// The words of the notices.
inline constexpr const char* NothingToUndo = "Nothing to undo.";
inline constexpr const char* NothingToRedo = "Nothing to redo.";
