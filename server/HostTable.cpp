/*
 * Records are reached through two open-addressing indexes, and lookups, expiry order and reuse all
 * work on slot numbers rather than pointers. Adding a host takes a slot, enters it under its id
 * and links it as the newest; the name is entered separately, once it has been set. Both indexes
 * recompute hashes from the records themselves, so an id or name must not change while it is
 * indexed. Removal undoes these steps and chains the slot for reuse.
 */
#include "server/HostTable.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rendezvous {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A stored name against a name key (trimmed and folded to lower case).
bool SameName(std::string_view name, std::string_view key) {
    if (name.size() != key.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // Only the stored name is folded, so a key with an upper-case letter in A to Z never
        // matches.
        if (Lower(name[i]) != key[i]) return false;
    }
    return true;
}

}  // namespace

void Host::SetName(std::string_view n) {
    // A longer name is cut to 20 bytes. No terminator is stored, so readers depend on name_len.
    name_len = static_cast<uint8_t>(std::min(n.size(), kNameMax));
    std::memcpy(name, n.data(), name_len);
}

bool ParseAddress(std::string_view text, uint32_t& out) {
    uint32_t value = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
        size_t digits = 0;
        uint32_t octet = 0;
        // A fourth digit is still consumed, so "1234" fails the length check below while the octet
        // stays far from overflow.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            octet = octet * 10 + static_cast<uint32_t>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || octet > 255) return false;
        // Looks back at the part's first digit: "0" passes, "01" does not.
        if (digits > 1 && text[at - digits] == '0') return false;
        value = value << 8 | octet;
    }
    if (at != text.size()) return false;
    out = value;
    return true;
}

std::string AddressText(uint32_t addr) {
    return std::to_string(addr >> 24) + "." + std::to_string(addr >> 16 & 255) + "." +
           std::to_string(addr >> 8 & 255) + "." + std::to_string(addr & 255);
}

HostTable::HostTable() {
    Rehash(ids_, 16);
    Rehash(names_, 16);
}

uint64_t HostTable::IdHash(uint32_t id) {
    uint64_t x = id;
    x *= 0x9E3779B97F4A7C15ull;
    // The indexes mask off the low bits, so higher bits are folded into them.
    return x ^ (x >> 29);
}

uint64_t HostTable::NameHash(std::string_view key) {
    uint64_t h = 1469598103934665603ull;
    for (char c : key) {
        // Folding here gives a stored "Bob" the same hash as the key "bob".
        h ^= static_cast<uint8_t>(Lower(c));
        h *= 1099511628211ull;
    }
    return h ^ (h >> 32);
}

uint64_t HostTable::HashOf(const Index& index, uint32_t slot) const {
    const Host& h = At(slot);
    return &index == &ids_ ? IdHash(h.id) : NameHash(h.NameView());
}

template <class Eq>
uint32_t* HostTable::Lookup(Index& index, uint64_t hash, Eq eq) {
    const size_t mask = index.cells.size() - 1;
    // The probe ends because Insert leaves at least half the cells empty. The returned cell
    // pointer lasts only until the index is rehashed.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        uint32_t& cell = index.cells[i];
        if (cell == kEmpty) return nullptr;
        if (cell != kGone && eq(At(cell))) return &cell;
    }
}

// Keeps at most half the cells in use (live or gone), so probes stay short.
void HostTable::Insert(Index& index, uint64_t hash, uint32_t slot) {
    // With 16 cells, the ninth insertion into a full half rebuilds to 64 (9 * 4 = 36, rounded up).
    // When most used cells are gone ones, the rebuild may keep or reduce the size and just clear
    // them.
    if ((index.used + 1) * 2 > index.cells.size())
        Rehash(index, std::max<size_t>(16, std::bit_ceil((index.live + 1) * 4)));
    const size_t mask = index.cells.size() - 1;
    size_t i = hash & mask;
    while (index.cells[i] != kEmpty && index.cells[i] != kGone) i = (i + 1) & mask;
    // Reusing a gone cell leaves the count alone, as it was already included.
    if (index.cells[i] == kEmpty) ++index.used;
    index.cells[i] = slot;
    ++index.live;
}

void HostTable::Rehash(Index& index, size_t capacity) {
    std::vector<uint32_t> old;
    old.swap(index.cells);
    index.cells.assign(capacity, kEmpty);
    index.live = index.used = 0;
    const size_t mask = capacity - 1;
    for (uint32_t slot : old) {
        if (slot == kEmpty || slot == kGone) continue;
        size_t i = HashOf(index, slot) & mask;
        while (index.cells[i] != kEmpty) i = (i + 1) & mask;
        index.cells[i] = slot;
        ++index.live;
        ++index.used;
    }
}

Host* HostTable::Find(uint32_t id) {
    uint32_t* cell = Lookup(ids_, IdHash(id), [id](const Host& h) { return h.id == id; });
    return cell ? &At(*cell) : nullptr;
}

Host* HostTable::FindName(std::string_view key) {
    uint32_t* cell =
        Lookup(names_, NameHash(key), [key](const Host& h) { return SameName(h.NameView(), key); });
    return cell ? &At(*cell) : nullptr;
}

Host& HostTable::Add(uint32_t id) {
    uint32_t slot;
    if (free_ != kEmpty) {
        slot = free_;
        // Free records are chained through their newer field.
        free_ = At(slot).newer;
    } else {
        slot = slots_++;
        if ((slot >> kChunkBits) >= chunks_.size())
            chunks_.push_back(std::make_unique<Host[]>(size_t{1} << kChunkBits));
    }
    Host& h = At(slot);
    h = Host{};
    h.id = id;
    h.slot = slot;
    Insert(ids_, IdHash(id), slot);
    LinkNewest(h);
    ++size_;
    return h;
}

void HostTable::Remove(Host& h) {
    // Must come first, while the record still has the name that locates its entry.
    Unname(h);
    const uint32_t id = h.id;
    if (uint32_t* cell = Lookup(ids_, IdHash(id), [id](const Host& x) { return x.id == id; })) {
        *cell = kGone;
        // The used count stays, because a gone cell still lengthens probes until a rehash.
        --ids_.live;
    }
    Unlink(h);
    const uint32_t slot = h.slot;
    h = Host{};
    h.slot = slot;
    // From here newer belongs to the free chain, so a caller walking the list must fetch the next
    // host before removing this one.
    h.newer = free_;
    free_ = slot;
    --size_;
}

void HostTable::Name(Host& h) {
    Insert(names_, NameHash(h.NameView()), h.slot);
    h.offered = true;
}

void HostTable::Unname(Host& h) {
    if (!h.offered) return;
    const uint32_t slot = h.slot;
    // Matching by slot leaves alone another record's entry under an equal name.
    if (uint32_t* cell = Lookup(names_, NameHash(h.NameView()),
                                [slot](const Host& x) { return x.slot == slot; })) {
        *cell = kGone;
        --names_.live;
    }
    h.offered = false;
}

void HostTable::Unlink(Host& h) {
    (h.older == Host::kNone ? oldest_ : At(h.older).newer) = h.newer;
    (h.newer == Host::kNone ? newest_ : At(h.newer).older) = h.older;
    h.older = h.newer = Host::kNone;
}

void HostTable::LinkNewest(Host& h) {
    h.older = newest_;
    h.newer = Host::kNone;
    (newest_ == Host::kNone ? oldest_ : At(newest_).newer) = h.slot;
    newest_ = h.slot;
}

void HostTable::Touch(Host& h) {
    if (newest_ == h.slot) return;
    // Unlinking first lets the neighbours close the gap before both links are overwritten.
    Unlink(h);
    LinkNewest(h);
}

Host* HostTable::Oldest() {
    return oldest_ == Host::kNone ? nullptr : &At(oldest_);
}

const Host* HostTable::Oldest() const {
    return oldest_ == Host::kNone ? nullptr : &At(oldest_);
}

Host* HostTable::Newer(Host& h) {
    return h.newer == Host::kNone ? nullptr : &At(h.newer);
}

const Host* HostTable::Newer(const Host& h) const {
    return h.newer == Host::kNone ? nullptr : &At(h.newer);
}

}  // namespace rendezvous
