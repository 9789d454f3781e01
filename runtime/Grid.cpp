/*
 * Stores the table as one row-major vector with cell (x, y) at y * width + x. A row is thus a
 * contiguous run of cells, and a change of width shifts the rows and needs a new vector. The
 * methods keep cells_ at exactly w_ * h_ cells, which the index arithmetic relies on.
 */
#include "runtime/Grid.h"

#include <algorithm>
#include <numeric>

namespace rt {

Grid::Grid(int w, int h) {
    Resize(w, h);
}

void Grid::Resize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    // With the width unchanged every index stays valid, so only the end grows or shrinks: 3 x 2
    // made 3 x 4 keeps cells 0 to 5 and gains 6 to 11.
    if (w == w_) {
        cells_.resize(static_cast<size_t>(w) * h);
        h_ = h;
        return;
    }
    std::vector<Value> cells(static_cast<size_t>(w) * h);
    for (int y = 0; y < std::min(h, h_); ++y) {
        for (int x = 0; x < std::min(w, w_); ++x) {
            cells[static_cast<size_t>(y) * w + x] = std::move(cells_[Index(x, y)]);
        }
    }
    cells_ = std::move(cells);
    w_ = w;
    h_ = h;
}

void Grid::Set(int x, int y, Value v) {
    if (InRange(x, y)) cells_[Index(x, y)] = std::move(v);
}

void Grid::Fill(const Value& v) {
    std::fill(cells_.begin(), cells_.end(), v);
}

void Grid::SortByColumn(int x, bool ascending) {
    if (x < 0 || x >= w_ || h_ < 2) return;
    // Row numbers are sorted rather than rows, so the cells being compared stay in place until the
    // order is settled.
    std::vector<int> order(h_);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int c = CompareValues(cells_[Index(x, a)], cells_[Index(x, b)]);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<Value> cells;
    cells.reserve(cells_.size());
    for (int y : order) {
        // Each row number occurs once in order, so no cell is moved from twice.
        for (int cx = 0; cx < w_; ++cx) cells.push_back(std::move(cells_[Index(cx, y)]));
    }
    cells_ = std::move(cells);
}

std::vector<Value> Grid::Row(int y) const {
    if (y < 0 || y >= h_) return {};
    auto first = cells_.begin() + static_cast<long>(Index(0, y));
    return std::vector<Value>(first, first + w_);
}

void Grid::SetRow(int y, const std::vector<Value>& row) {
    if (y < 0 || y >= h_) return;
    for (int x = 0; x < w_; ++x) {
        cells_[Index(x, y)] = x < static_cast<int>(row.size()) ? row[x] : Value();
    }
}

void Grid::CopyRow(int from, int to) {
    if (from == to || from < 0 || from >= h_ || to < 0 || to >= h_) return;
    for (int x = 0; x < w_; ++x) cells_[Index(x, to)] = cells_[Index(x, from)];
}

int Grid::AddRow() {
    Resize(w_, h_ + 1);
    return h_ - 1;
}

void Grid::DeleteRow(int y) {
    if (y < 0 || y >= h_) return;
    auto first = cells_.begin() + static_cast<long>(Index(0, y));
    cells_.erase(first, first + w_);
    --h_;
}

}  // namespace rt
