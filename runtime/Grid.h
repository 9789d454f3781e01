// Two-dimensional table of Values (the player table is one): x is the column, y the
// row. Cells outside the grid read as 0 and ignore writes.
#pragma once

#include <vector>

#include "runtime/Value.h"

namespace rt {

class Grid {
  public:
    Grid() = default;
    // Every cell starts as the number 0; negative sides count as 0.
    Grid(int w, int h);

    int Width() const { return w_; }
    int Height() const { return h_; }
    // Keeps each existing cell at its (x, y); cells that appear are 0.
    void Resize(int w, int h);

    bool InRange(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    // The cell, or a 0 when (x, y) is outside the grid.
    const Value& Get(int x, int y) const { return InRange(x, y) ? cells_[Index(x, y)] : zero_; }
    void Set(int x, int y, Value v);
    // Every cell becomes v.
    void Fill(const Value& v);

    // Reorders the rows by the cells of column x. Stable: rows with equal keys keep
    // their relative order, ascending or not. Numbers compare as numbers, texts as texts,
    // and every number comes before every text.
    void SortByColumn(int x, bool ascending = true);

    // Row helpers. A row is Width() cells, column 0 first.
    std::vector<Value> Row(int y) const;
    // Writes the first Width() cells of row (missing ones become 0).
    void SetRow(int y, const std::vector<Value>& row);
    // Row `to` becomes a copy of row `from`.
    void CopyRow(int from, int to);
    // Appends a row of zeros and returns its index.
    int AddRow();
    // Removes row y and moves the rows below it up by one.
    void DeleteRow(int y);

    bool operator==(const Grid& o) const { return w_ == o.w_ && h_ == o.h_ && cells_ == o.cells_; }

  private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * w_ + x; }

    int w_ = 0;
    int h_ = 0;
    std::vector<Value> cells_;  // row-major
    Value zero_;                // what reads outside the grid return
};

}  // namespace rt
