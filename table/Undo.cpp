#include "table/Undo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "table/Cards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"

namespace {

// ---- what a move acts on, and what the table shows of it ----

// The subjects of moves: the things they act on, by instance id, and two that stand for more
// than one thing.
constexpr rt::InstId WholeTable = -100, TableSize = -101;

// Whether the rule undoes a move of this kind: every change of the table. The seats, their
// names and PINs are the players' own and stay as they are set.
bool Undoable(const Move& m) {
    if (const MoveSeats* s = std::get_if<MoveSeats>(&m)) return s->Sized && s->Seats.empty();
    return true;
}

void AddSubjects(const Move& m, std::vector<rt::InstId>& out) {
    auto add = [&out](rt::InstId id) {
        if (id != rt::None && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    };
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MoveFlip> || std::is_same_v<T, MoveOrder>) {
                add(v.Target);
            } else if constexpr (std::is_same_v<T, MoveLock> || std::is_same_v<T, MoveFill>) {
                add(v.Deck);
            } else if constexpr (std::is_same_v<T, MoveCard>) {
                for (rt::InstId id :
                     {v.Card, v.Self.Id, v.IntoDeck, v.IntoHand, v.FromDeck, v.FromHand})
                    add(id);
            } else if constexpr (std::is_same_v<T, MoveDeck>) {
                for (rt::InstId id : {v.Deck, v.Self.Id, v.DroppedOn}) add(id);
            } else if constexpr (std::is_same_v<T, MoveHandCards>) {
                add(v.Hand);
            } else if constexpr (std::is_same_v<T, MoveSeats>) {
                add(TableSize);
            } else if constexpr (std::is_same_v<T, MoveClear> || std::is_same_v<T, MoveLayout>) {
                add(WholeTable);
            } else if constexpr (std::is_same_v<T, MoveMany>) {
                for (const Move& part : v.Moves) AddSubjects(part, out);
            }
        },
        m);
}

// A digest of numbers (FNV-1a over their bits): what the table showed of a thing, kept small.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Add(double v) {
        const double x = v == 0 ? 0.0 : v;
        uint64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            h ^= (bits >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    void Add(std::initializer_list<double> vs) {
        for (double v : vs) Add(v);
    }
    void AddList(const std::vector<double>& list) {
        Add(static_cast<double>(list.size()));
        for (double v : list) Add(v);
    }
};

// What a player sees of one thing: where it lies and which way up, and what it holds. Its
// depth among the others is left out: it changes as other cards are laid over it.
void AddCard(Digest& d, const ObjCard& c) {
    d.Add({1, c.x, c.y, c.angle, static_cast<double>(c.Facing), static_cast<double>(c.ImgNum)});
}

void AddDeck(Digest& d, const ObjDeck& deck) {
    d.Add({2, deck.x, deck.y, deck.angle, static_cast<double>(deck.Facing),
           static_cast<double>(deck.Locked)});
    d.AddList(deck.CardList.Items());
}

void AddHand(const Game& g, Digest& d, const ObjHand& h) {
    d.Add({3, static_cast<double>(h.Facing)});
    d.AddList(ScrHandCardNumbers(g, h));
}

// What the table shows of one subject, and what kind of thing it is ('-': nothing).
UndoLook Shown(const Game& g, rt::InstId id) {
    Digest d;
    char kind = '-';
    if (id == TableSize) {
        kind = 's';
        d.Add({g.TableW, g.TableH});
    } else if (id == WholeTable) {
        kind = 't';
        for (const ObjCard* c : g.All<ObjCard>()) AddCard(d, *c);
        for (const ObjDeck* deck : g.All<ObjDeck>()) AddDeck(d, *deck);
        for (const ObjHand* h : g.All<ObjHand>()) AddHand(g, d, *h);
    } else if (const ObjCard* c = g.Find<ObjCard>(id)) {
        kind = 'c';
        AddCard(d, *c);
    } else if (const ObjDeck* deck = g.Find<ObjDeck>(id)) {
        kind = 'd';
        AddDeck(d, *deck);
    } else if (const ObjHand* h = g.Find<ObjHand>(id)) {
        kind = 'h';
        AddHand(g, d, *h);
    }
    return {d.h, kind};
}

// Marks what the table shows now of the moves' subjects (a later look at one overrides).
void Look(const Game& g, const std::vector<Move>& moves, UndoShows& shows) {
    std::vector<rt::InstId> subjects;
    for (const Move& m : moves) AddSubjects(m, subjects);
    for (rt::InstId id : subjects) shows[id] = Shown(g, id);
}

// What changed of a thing that was seen as `was` and is seen as `now`, for the notice.
std::string ChangeOf(const UndoLook& was, const UndoLook& now) {
    switch (was.kind == '-' ? now.kind : was.kind) {
        case 't':
            return "The table has changed since.";
        case 's':
            return "The table was resized since.";
        case 'd':
            return now.kind == '-' ? "That deck is gone." : "That deck has changed since.";
        case 'h':
            return now.kind == '-' ? "That hand is gone." : "That hand has changed since.";
        default:
            return now.kind == '-' ? "That card is gone." : "That card has moved since.";
    }
}

// "" when the table shows every subject as it was marked; else what changed of the first
// that differs.
std::string ChangedSince(const Game& g, const UndoShows& shows) {
    for (const auto& [id, was] : shows) {
        const UndoLook now = Shown(g, id);
        if (now.hash != was.hash || now.kind != was.kind) return ChangeOf(was, now);
    }
    return "";
}

// ---- the rule ----

// The inverses of moves, in the order they undo them (the last move first).
std::vector<Move> Inverses(const std::vector<Move>& moves) {
    std::vector<Move> out;
    out.reserve(moves.size());
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) out.push_back(ScrInverse(*it));
    return out;
}

// Applies the moves as an undo or a redo: they are not new moves of the player. A host then
// tells its clients every deck and hand the moves touched as it lies now: a card put back
// into a deck or a hand reaches them as the player's own drop does, with the list it joined.
void ApplyAll(Game& g, UndoHistory& h, const std::vector<Move>& moves) {
    h.Applying = true;
    for (const Move& m : moves) ScrApplyMove(g, m);
    if (g.NetType == NetRole::Host) {
        std::vector<rt::InstId> subjects;
        for (const Move& m : moves) AddSubjects(m, subjects);
        for (rt::InstId id : subjects) {
            if (const ObjDeck* d = g.Find<ObjDeck>(id)) ScrApplyMove(g, ScrDeckMove(*d, 0));
            if (g.Find<ObjHand>(id)) ScrApplyMove(g, MoveHandCards{id});
        }
    }
    h.Applying = false;
}

std::string Refusal(bool Redo, const std::string& why) {
    return std::string(Redo ? "Can't redo." : "Can't undo.") + "#" + why;
}

// Undoes or redoes an entry by the rule: the table must show what its moves made (for a
// redo, what their undo made). Notice says why not. Marks what the table shows afterwards,
// for the way back.
UndoOutcome ByTheRule(Game& g, UndoHistory& h, UndoEntry& e, bool Redo, std::string& Notice) {
    const std::string why = ChangedSince(g, Redo ? e.UndoneShows : e.Shows);
    if (!why.empty()) {
        Notice = Refusal(Redo, why);
        return UndoOutcome::Refused;
    }
    ApplyAll(g, h, Redo ? e.Moves : Inverses(e.Moves));
    Look(g, e.Moves, Redo ? e.Shows : e.UndoneShows);
    return UndoOutcome::Done;
}

bool PointerDown(const Game& g) {
    return g.P.Pointer(0).down || g.P.Pointer(1).down;
}

}  // namespace

UndoHistory& ScrUndoHistory(Game& g) {
    const ObjTable* t = g.First<ObjTable>();
    const rt::InstId table = t ? t->id : rt::None;
    if (!g.History || g.History->Table != table || g.History->Role != g.NetType) {
        const uint64_t made = g.History ? g.History->Made : 0;
        g.History = std::make_shared<UndoHistory>();
        g.History->Table = table;
        g.History->Role = g.NetType;
        g.History->Made = g.History->ChipSeen = made;
    }
    return *g.History;
}

void ScrUndoRecord(Game& g, const Move& m, int64_t SentBefore) {
    UndoHistory& h = ScrUndoHistory(g);
    if (h.Applying || !Undoable(m)) return;
    const std::vector<Move> one{m};
    if (g.TakingFrom >= 0) {
        // A move made by a message: on a host a client's, kept under its message; on a
        // client the host's, which is nobody's here.
        if (g.NetType != NetRole::Host) return;
        UndoHistory::PeerMoves& p = h.Peers[g.TakingFrom];
        // Its numbers only grow while it stays: a lower one is a new count after a new join.
        if (!p.ByMsg.empty() && g.TakingNum < p.ByMsg.rbegin()->first) p = {};
        UndoEntry& e = p.ByMsg[g.TakingNum];
        e.Moves.push_back(m);
        Look(g, one, e.Shows);
        while (p.ByMsg.size() > UndoPeerMessagesMost) p.ByMsg.erase(p.ByMsg.begin());
        return;
    }
    const bool client = g.NetType == NetRole::Client;
    // A client's move that sent nothing to the host cannot be undone there.
    if (client && g.MsgNumSend == SentBefore) return;
    // The moves of one step, or of one gesture from the press to the release (a card picked
    // off a deck and laid), are one entry.
    const uint64_t frame = g.FrameCount();
    if (h.Done.empty() || (h.Done.back().Frame != frame && !h.Done.back().Held)) {
        UndoEntry e;
        e.FirstMsg = SentBefore + 1;
        h.Done.push_back(std::move(e));
        while (h.Done.size() > UndoMost) h.Done.pop_front();
    }
    UndoEntry& e = h.Done.back();
    e.Frame = frame;
    e.Held = PointerDown(g);
    e.Moves.push_back(m);
    e.LastMsg = g.MsgNumSend;
    // A client's host holds what its table shows.
    if (!client) Look(g, one, e.Shows);
    h.Undone.clear();
    if (!e.Held) ++h.Made;
}

bool ScrCanUndo(Game& g) {
    return !ScrUndoHistory(g).Done.empty();
}

bool ScrCanRedo(Game& g) {
    return !ScrUndoHistory(g).Undone.empty();
}

UndoOutcome ScrUndoOwn(Game& g, bool Redo, std::string& Notice) {
    UndoHistory& h = ScrUndoHistory(g);
    std::deque<UndoEntry>& from = Redo ? h.Undone : h.Done;
    std::deque<UndoEntry>& to = Redo ? h.Done : h.Undone;
    if (from.empty()) {
        Notice = Redo ? NothingToRedo : NothingToUndo;
        return UndoOutcome::Nothing;
    }
    UndoEntry e = from.back();
    const UndoOutcome out = ByTheRule(g, h, e, Redo, Notice);
    if (out != UndoOutcome::Done) return out;
    from.pop_back();
    e.Held = false;
    to.push_back(std::move(e));
    return out;
}

UndoOutcome ScrUndoPeer(Game& g, int64_t Client, bool Redo, int64_t First, int64_t Last,
                        std::string& Notice) {
    UndoHistory& h = ScrUndoHistory(g);
    UndoHistory::PeerMoves& p = h.Peers[Client];
    const std::pair<int64_t, int64_t> range{First, Last};
    UndoEntry e;
    if (Redo) {
        auto it = p.Undone.find(range);
        if (it == p.Undone.end()) {
            Notice = NothingToRedo;
            return UndoOutcome::Nothing;
        }
        e = it->second;
    } else {
        // The client's messages, in order, as one entry: a later look at a thing overrides.
        for (auto it = p.ByMsg.lower_bound(First); it != p.ByMsg.end() && it->first <= Last; ++it) {
            e.Moves.insert(e.Moves.end(), it->second.Moves.begin(), it->second.Moves.end());
            for (const auto& [id, look] : it->second.Shows) e.Shows[id] = look;
        }
        if (e.Moves.empty()) {
            Notice = NothingToUndo;
            return UndoOutcome::Nothing;
        }
    }
    const UndoOutcome out = ByTheRule(g, h, e, Redo, Notice);
    if (out != UndoOutcome::Done) return out;
    if (Redo) {
        p.Undone.erase(range);
        p.ByMsg[First] = std::move(e);
    } else {
        p.ByMsg.erase(p.ByMsg.lower_bound(First), p.ByMsg.upper_bound(Last));
        p.Undone[range] = std::move(e);
        while (p.Undone.size() > UndoMost) p.Undone.erase(p.Undone.begin());
    }
    return out;
}

void ScrUndoAnswered(Game& g, bool Redo, int64_t First, int64_t Last, bool Refused) {
    UndoHistory& h = ScrUndoHistory(g);
    if (h.Asked && h.Asked->Redo == Redo && h.Asked->First == First && h.Asked->Last == Last)
        h.Asked.reset();
    if (Refused) return;
    std::deque<UndoEntry>& from = Redo ? h.Undone : h.Done;
    std::deque<UndoEntry>& to = Redo ? h.Done : h.Undone;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->FirstMsg == First && it->LastMsg == Last) {
            UndoEntry e = std::move(*it);
            from.erase(it);
            e.Held = false;
            to.push_back(std::move(e));
            return;
        }
}
