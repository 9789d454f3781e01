/*
 * Searches, counts and trims grid rows, and answers questions about the players listed in g.PGrid.
 * The searches scan downwards and return the first match or -1, so the result needs a test before
 * it serves as a row, as in ScrIsWatcher. ScrPlayerRowReset cuts the table back to one freshly
 * filled row.
 */
#include "game/PlayerTable.h"

int ScrGridSearch(const rt::Grid& Grid, int GridX, const rt::Value& Val) {
    for (int y = 0; y < Grid.Height(); ++y) {
        const rt::Value& cell = Grid.Get(GridX, y);
        // The type of Val picks the comparison; a number skips cells that hold none, so no default
        // value can match.
        if (Val.IsText() ? cell.Text() == Val.text
                         : cell.IsNumber() && cell.Number() == Val.Number())
            return y;
    }
    return -1;
}

void ScrGridDeleteLine(rt::Grid& Grid, int GridX, int GridY) {
    if (GridY < 0 || GridY >= Grid.Height() || Grid.Height() == 0) return;
    // Same result as giving the row the largest key, sorting and cutting the last row,
    // but it cannot cut a different row that already held that key.
    Grid.DeleteRow(GridY);
    // Sorting can move the remaining rows too, so row numbers found before this call are stale
    // afterwards.
    Grid.SortByColumn(GridX, true);
}

int ScrGridCountGreater(const rt::Grid& Grid, int GridX, double Val) {
    int n = 0;
    for (int y = 0; y < Grid.Height(); ++y) {
        const rt::Value& cell = Grid.Get(GridX, y);
        if (cell.IsNumber() && cell.Number() > Val) ++n;
    }
    return n;
}

int64_t ScrGridGetId(const Game& g, const std::string& Addr, double Port) {
    for (int y = 0; y < g.PGrid.Height(); ++y) {
        // A port cell without a number reads as -2, so it cannot match a search for -1, the port
        // of a reset row.
        if (g.PGrid.Get(PCol::Addr, y).Text() == Addr &&
            g.PGrid.Get(PCol::Port, y).Number(-2) == Port)
            return static_cast<int64_t>(g.PGrid.Get(PCol::Id, y).Number());
    }
    return -1;
}

int ScrGridRemoteRow(const Game& g, int64_t Id) {
    for (int y = 1; y < g.PGrid.Height(); ++y)
        if (static_cast<int64_t>(g.PGrid.Get(PCol::Id, y).Number()) == Id) return y;
    return -1;
}

bool ScrRowWatching(const Game& g, int row) {
    // Both cells count: Watch 1 with Hand 2 is a seated player and gives false.
    return g.PGrid.Get(PCol::Watch, row).Number() == 1 &&
           g.PGrid.Get(PCol::Hand, row).Number() <= 0;
}

bool ScrIsWatcher(const Game& g, int64_t Id) {
    const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(Id));
    return row >= 0 && ScrRowWatching(g, row);
}

void ScrPlayerRowReset(Game& g) {
    g.PGrid.Resize(PCol::Count, 1);
    g.PGrid.Set(PCol::Hand, 0, 0);
    g.PGrid.Set(PCol::Id, 0, g.Setting("TempId"));
    g.PGrid.Set(PCol::Name, 0, g.SettingText("MyName"));
    g.PGrid.Set(PCol::Addr, 0, "");
    g.PGrid.Set(PCol::Port, 0, -1);
    g.PGrid.Set(PCol::Deal, 0, 1);
    g.PGrid.Set(PCol::ClientMsgNum, 0, -1);
    g.PGrid.Set(PCol::Ping, 0, 0);
    g.PGrid.Set(PCol::Score, 0, 0);
    g.PGrid.Set(PCol::Watch, 0, 0);
    g.SeatAsks.clear();
}
