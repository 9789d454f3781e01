/*
 * Defines fsync and strerror in the test program, so that calls reach these versions first; each
 * looks up the next definition, counts the call if a watch is alive, and passes it on. The
 * CallWatch object only resets, switches and reads these shared counters.
 */
#include "tests/support/CallWatch.h"

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

enum Call { Fsync, Strerror, Calls };

// The watch's state is the test program's, shared by every thread that calls.
std::atomic<bool> watching{false};
// Set before `watching` turns true, and read by Count only after it has seen true.
std::thread::id watcher;
std::atomic<int> counts[Calls][2];

void Count(Call c) {
    if (!watching.load()) return;
    counts[c][std::this_thread::get_id() == watcher ? 0 : 1].fetch_add(1);
}

template <class Fn>
Fn Real(const char* name) {
    // RTLD_NEXT skips this program's own definition; finding that one would make the wrapper call
    // itself without end.
    Fn f = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
    if (!f) std::terminate();
    return f;
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    Count(Fsync);
    return real(fd);
}

extern "C" char* strerror(int e) noexcept {
    static const auto real = Real<char* (*)(int)>("strerror");
    Count(Strerror);
    return real(e);
}

CallWatch::CallWatch() {
    if (watching.load()) throw std::logic_error("one call watch at a time");
    for (auto& call : counts)
        for (auto& n : call) n.store(0);
    watcher = std::this_thread::get_id();
    watching.store(true);
}

CallWatch::~CallWatch() {
    watching.store(false);
}

int CallWatch::FsyncsHere() const {
    return counts[Fsync][0].load();
}
int CallWatch::FsyncsElsewhere() const {
    return counts[Fsync][1].load();
}
int CallWatch::StrerrorsHere() const {
    return counts[Strerror][0].load();
}
int CallWatch::StrerrorsElsewhere() const {
    return counts[Strerror][1].load();
}
