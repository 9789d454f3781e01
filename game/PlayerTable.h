#pragma once
// The grid functions of the player table. The first three work on any grid; the fourth
// names the sender of a datagram from its address and port.

#include <cstdint>
#include <string>

#include "game/Fields.h"
#include "game/Game.h"
#include "runtime/Grid.h"

// The first row whose cell in column GridX equals Val, or -1. A text Val compares with
// each cell's text (so a numeric cell matches its decimal form); a number compares as a
// number.
int ScrGridSearch(const rt::Grid& Grid, int GridX, const rt::Value& Val);
// Removes row GridY, ordering the rest by column GridX: the row's key becomes 4294967295,
// the grid is sorted by that column (rows with equal keys keep their order) and shrunk by
// its last row.
void ScrGridDeleteLine(rt::Grid& Grid, int GridX, int GridY);
// How many rows hold a number greater than Val in column GridX.
int ScrGridCountGreater(const rt::Grid& Grid, int GridX, double Val);
// The player id of the first row of the player table with this address and port, or -1.
int64_t ScrGridGetId(const Game& g, const std::string& Addr, double Port);
// The row of another player with this id, from row 1 on, or -1 (row 0 is this device's own
// on a host, the host's on a client).
int ScrGridRemoteRow(const Game& g, int64_t Id);
// Whether the player of this row watches: it joined to watch and has no seat. A watcher
// moves nothing, and the host sends it no faces the table hides.
bool ScrRowWatching(const Game& g, int row);
// The same for a player id (false when no row carries it).
bool ScrIsWatcher(const Game& g, int64_t Id);
// Cuts the player table back to one row describing this device: seat 0, its own id and
// name, no address, the dealer right, not connected.
void ScrPlayerRowReset(Game& g);

// One row of a player table, as its saved fields see it.
struct PlayerRow {
    rt::Grid* grid = nullptr;
    int y = 0;
    rt::Value Get(int x) const { return grid->Get(x, y); }
    void Set(int x, const rt::Value& v) { grid->Set(x, y, v); }
};
// What each row of the player table keeps in a saved table: every column but
// ClientMsgNum (nobody is connected after a restart). Names and addresses are texts.
// A column of the row, saved as it is (Text: as its text).
template <int Col, bool Text = false>
constexpr Field<PlayerRow> ColumnField(FieldSpec spec) {
    Field<PlayerRow> f{spec};
    f.get = [](const PlayerRow& r) { return Text ? rt::Value(r.Get(Col).Text()) : r.Get(Col); };
    f.set = [](PlayerRow& r, const rt::Value& v) { r.Set(Col, v); };
    return f;
}
inline constexpr Field<PlayerRow> PlayerRowFieldArray[] = {
    ColumnField<PCol::Hand>({"PGridHand", nullptr, FieldType::SeatOrNone}),
    ColumnField<PCol::Id>({"PGridId", nullptr, FieldType::Whole, 0, HighestPlayerId}),
    ColumnField<PCol::Name, true>({"PGridName", nullptr, FieldType::Text, 0, MostTextLen}),
    ColumnField<PCol::Addr, true>({"PGridAddr", nullptr, FieldType::Text, 0, MostTextLen}),
    ColumnField<PCol::Port>({"PGridPort", nullptr, FieldType::Whole, -1, 65535}),
    ColumnField<PCol::Deal>({"PGridDeal", nullptr, FieldType::Whole, 0, 1}),
    ColumnField<PCol::Ping>({"PGridPing", nullptr, FieldType::Number, -1e12, 1e12}),
    ColumnField<PCol::Score>(
        {"PGridScore", nullptr, FieldType::Whole, -2147483648.0, 2147483647.0}),
    // Tables saved before watchers existed lack it: their players play.
    ColumnField<PCol::Watch>({"PGridWatch", nullptr, FieldType::Whole, 0, 1, true}),
};
inline constexpr FieldList<PlayerRow> PlayerRowFields{"GridCount", MostPlayers,
                                                      PlayerRowFieldArray};
