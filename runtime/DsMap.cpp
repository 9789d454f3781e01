/*
 * Keeps the entries in a vector in first-set order and, beside it, a hash index from key to
 * position in that vector. Lookups go through Find, and a method that adds, moves or drops entries
 * brings the index back in step before it returns, so a position found there is used without a
 * bounds check.
 */
#include "runtime/DsMap.h"

namespace rt {

long DsMap::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? -1 : static_cast<long>(it->second);
}

void DsMap::Set(std::string_view key, Value v) {
    long i = Find(key);
    if (i >= 0) {
        entries_[i].second = std::move(v);
        return;
    }
    index_.emplace(std::string(key), entries_.size());
    entries_.emplace_back(std::string(key), std::move(v));
}

const Value* DsMap::Get(std::string_view key) const {
    long i = Find(key);
    return i < 0 ? nullptr : &entries_[i].second;
}

double DsMap::Real(std::string_view key, double def) const {
    const Value* v = Get(key);
    return v ? v->Number(def) : def;
}

std::string DsMap::Text(std::string_view key, std::string_view def) const {
    const Value* v = Get(key);
    return v ? v->Text() : std::string(def);
}

std::vector<double> DsMap::List(std::string_view key) const {
    const Value* v = Get(key);
    return v ? v->List() : std::vector<double>{};
}

bool DsMap::Erase(std::string_view key) {
    long i = Find(key);
    if (i < 0) return false;
    // The index goes first, while entries_[i] still holds the key to look it up by.
    index_.erase(entries_[i].first);
    entries_.erase(entries_.begin() + i);
    // Later entries moved down by one.
    for (size_t j = i; j < entries_.size(); ++j) index_[entries_[j].first] = j;
    return true;
}

// Marks first, then compacts, so absent or repeated keys do no harm: dropping b and c from a, b,
// c, d leaves a at 0 and d at 1.
void DsMap::EraseAll(const std::vector<std::string>& keys) {
    std::vector<bool> doomed(entries_.size(), false);
    bool any = false;
    for (const std::string& k : keys) {
        const long i = Find(k);
        if (i < 0) continue;
        doomed[static_cast<size_t>(i)] = true;
        any = true;
    }
    if (!any) return;
    size_t to = 0;
    for (size_t from = 0; from < entries_.size(); ++from) {
        if (doomed[from]) continue;
        // Skipped until something has been dropped, since moving an entry onto itself could lose
        // its contents.
        if (to != from) entries_[to] = std::move(entries_[from]);
        ++to;
    }
    entries_.resize(to);
    index_.clear();
    for (size_t j = 0; j < entries_.size(); ++j) index_[entries_[j].first] = j;
}

void DsMap::Clear() {
    entries_.clear();
    index_.clear();
}

}  // namespace rt
