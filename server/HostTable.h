// The registrations one server holds, kept compact because a busy server holds a million:
// fixed-size records in chunks that never move, found by id and by name through
// open-addressing indexes of record numbers, and linked in the order they were last heard
// so that expiry looks only at the oldest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rendezvous {

struct Host {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr size_t kNameMax = 20;

    uint32_t id = 0;
    uint32_t addr = 0;   // IPv4, most significant byte first
    uint32_t local = 0;  // the server's address it reached; 0 when unknown
    uint32_t slot = 0;   // its place in the table
    uint16_t port = 0;
    uint8_t name_len = 0;
    bool offered = false;
    char name[kNameMax] = {};  // as registered, trimmed
    double last_seen = 0;
    double stored = 0;  // when the store last heard of it (with a shared store)
    uint32_t older = kNone;
    uint32_t newer = kNone;

    std::string Name() const { return std::string(name, name_len); }
    std::string_view NameView() const { return std::string_view(name, name_len); }
    void SetName(std::string_view n);
};

class HostTable {
  public:
    HostTable();

    size_t Size() const { return size_; }
    size_t Named() const { return names_.live; }
    Host* Find(uint32_t id);
    // The host that holds the name key (see NameKey) while it is offered.
    Host* FindName(std::string_view key);
    const Host* Find(uint32_t id) const { return const_cast<HostTable*>(this)->Find(id); }
    const Host* FindName(std::string_view key) const {
        return const_cast<HostTable*>(this)->FindName(key);
    }
    // A new record for an id that has none, the most recently heard.
    Host& Add(uint32_t id);
    void Remove(Host& h);
    // Enters the host's name in the name index (it must hold no other entry) or takes it out.
    void Name(Host& h);
    void Unname(Host& h);
    // Makes it the most recently heard.
    void Touch(Host& h);
    Host* Oldest();
    const Host* Oldest() const;
    const Host* Newer(const Host& h) const;
    Host* Newer(Host& h);

  private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr uint32_t kGone = 0xFFFFFFFEu;
    static constexpr uint32_t kChunkBits = 12;
    // Cells hold record numbers; a cell that held one is kGone, so probes pass it.
    struct Index {
        std::vector<uint32_t> cells;
        size_t live = 0;
        size_t used = 0;  // live and gone
    };

    Host& At(uint32_t slot) { return chunks_[slot >> kChunkBits][slot & ((1u << kChunkBits) - 1)]; }
    const Host& At(uint32_t slot) const {
        return chunks_[slot >> kChunkBits][slot & ((1u << kChunkBits) - 1)];
    }
    static uint64_t IdHash(uint32_t id);
    static uint64_t NameHash(std::string_view key);
    uint64_t HashOf(const Index& index, uint32_t slot) const;
    template <class Eq>
    uint32_t* Lookup(Index& index, uint64_t hash, Eq eq);
    void Insert(Index& index, uint64_t hash, uint32_t slot);
    void Rehash(Index& index, size_t capacity);
    void Unlink(Host& h);
    void LinkNewest(Host& h);

    std::vector<std::unique_ptr<Host[]>> chunks_;
    uint32_t slots_ = 0;  // records ever made (live and free)
    uint32_t free_ = kEmpty;
    size_t size_ = 0;
    uint32_t oldest_ = Host::kNone;
    uint32_t newest_ = Host::kNone;
    Index ids_;
    Index names_;
};

// A strict dotted quad (four numbers up to 255, no leading zeros, the form the kernel
// reports) as a number, and back.
bool ParseAddress(std::string_view text, uint32_t& out);
std::string AddressText(uint32_t addr);

}  // namespace rendezvous
