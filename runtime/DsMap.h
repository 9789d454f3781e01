// Key-value map of the runtime: text keys to Values, iterated and saved in the order
// in which keys were first set, so a saved file reads in the order it was written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/Value.h"

namespace rt {

class DsMap {
  public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    // Setting a key that exists replaces its value and keeps its place in the order.
    void Set(std::string_view key, Value v);
    bool Has(std::string_view key) const { return Find(key) >= 0; }
    // nullptr when the key is absent; valid until the map changes.
    const Value* Get(std::string_view key) const;
    // The number under key, or def when the key is absent or holds no number.
    double Real(std::string_view key, double def = 0) const;
    // The text under key (numbers in decimal), or def when the key is absent.
    std::string Text(std::string_view key, std::string_view def = {}) const;
    // The list under key; empty when absent or not a list.
    std::vector<double> List(std::string_view key) const;
    // Returns whether the key was there.
    bool Erase(std::string_view key);
    // Removes every one of these keys in one pass (the others keep their order); one
    // Erase after another costs a pass each.
    void EraseAll(const std::vector<std::string>& keys);
    void Clear();
    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // Same keys with equal values in the same order.
    bool operator==(const DsMap& o) const { return entries_ == o.entries_; }

  private:
    long Find(std::string_view key) const;

    // Lets the index be searched with a string_view without building a string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;
};

}  // namespace rt
