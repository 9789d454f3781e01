/*
 * Supplies platform defaults that need no device: a UDP socket, and an address check that tests
 * length, then characters, then scheme.
 */
#include "runtime/Platform.h"

#include "runtime/Udp.h"

namespace rt {

namespace {

// Longer than any address the app makes; a runaway value is refused, not handed on.
constexpr size_t kMaxAddress = 4096;

bool StartsWith(const std::string& s, const char* prefix, size_t& rest) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != prefix[i]) return false;
    }
    rest = s.size() - i;
    return true;
}

}  // namespace

std::unique_ptr<DatagramSocket> Platform::NewDatagramSocket() {
    return std::make_unique<UdpSocket>();
}

bool AddressOpenable(const std::string& url) {
    if (url.size() > kMaxAddress) return false;
    // Non-ASCII bytes fail whether char is signed (negative) or unsigned (0x80 and up).
    for (const char c : url)
        if (c < 0x21 || c > 0x7e) return false;
    size_t rest = 0;
    if (StartsWith(url, "https://", rest) || StartsWith(url, "http://", rest)) return rest > 0;
    if (StartsWith(url, "mailto:", rest)) return rest > 0;
    return false;
}

}  // namespace rt
