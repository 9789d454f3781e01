// Ordered list of the runtime (a deck's card numbers, a hand's card ids, queues).
// Positions out of range are ignored by writes and give the default on reads, so a
// script that guards nothing still cannot corrupt memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/Rng.h"
#include "runtime/Value.h"

namespace rt {

template <typename T>
class DsListOf {
  public:
    DsListOf() = default;
    explicit DsListOf(std::vector<T> items) : items_(std::move(items)) {}

    int Size() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }

    void Add(T v) { items_.push_back(std::move(v)); }
    // Inserts before pos; pos == Size() appends. Other positions are ignored.
    void Insert(int pos, T v) {
        if (pos < 0 || pos > Size()) return;
        items_.insert(items_.begin() + pos, std::move(v));
    }
    void Delete(int pos) {
        if (InRange(pos)) items_.erase(items_.begin() + pos);
    }
    void Set(int pos, T v) {
        if (InRange(pos)) items_[pos] = std::move(v);
    }
    // Copy of the item at pos, or def when pos is out of range.
    T Get(int pos, T def = T{}) const { return InRange(pos) ? items_[pos] : def; }
    // nullptr when pos is out of range.
    const T* At(int pos) const { return InRange(pos) ? &items_[pos] : nullptr; }
    // First position holding v, or -1.
    int FindIndex(const T& v) const {
        auto it = std::find(items_.begin(), items_.end(), v);
        return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    }

    // Fisher-Yates with pick(lo, hi) returning a whole number in [lo, hi]: every order
    // is equally likely when pick is uniform, and a seeded pick replays the same order.
    template <typename Pick>
    void Shuffle(Pick&& pick) {
        for (int i = Size() - 1; i > 0; --i) {
            int j = static_cast<int>(pick(int64_t{0}, int64_t{i}));
            if (j < 0 || j > i) continue;  // a pick outside the range leaves this slot
            std::swap(items_[i], items_[j]);
        }
    }
    void Shuffle(Rng& rng) {
        Shuffle([&rng](int64_t lo, int64_t hi) { return rng.Int(lo, hi); });
    }

    // Stable: equal items keep their order, in either direction.
    void Sort(bool ascending = true) {
        std::stable_sort(items_.begin(), items_.end(), [ascending](const T& a, const T& b) {
            int c = Compare(a, b);
            return ascending ? c < 0 : c > 0;
        });
    }

    const std::vector<T>& Items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool operator==(const DsListOf& o) const { return items_ == o.items_; }

  private:
    bool InRange(int pos) const { return pos >= 0 && pos < Size(); }

    static int Compare(const T& a, const T& b) {
        if constexpr (std::is_same_v<T, Value>) {
            return CompareValues(a, b);
        } else {
            return CompareNumbers(static_cast<double>(a), static_cast<double>(b));
        }
    }

    std::vector<T> items_;
};

// A list of Values (numbers and texts mixed) and a list of plain numbers.
using DsList = DsListOf<Value>;
using DsNumList = DsListOf<double>;

}  // namespace rt
