#include "server/ServerLoop.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

namespace rendezvous {

namespace {

// Datagrams handled before the loop looks at the stop pipe and the expiry clock again.
constexpr int kDrainBatch = 256;
// A failed state write is retried at most this often, not on every datagram.
constexpr double kSaveRetrySeconds = 1.0;

}  // namespace

ServerLoop::ServerLoop(ServerConfig config, LogFn log)
    : config_(std::move(config)),
      log_(std::move(log)),
      rdv_(config_.limits),
      state_(config_.state_path) {}

double ServerLoop::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool ServerLoop::Start(std::string& error) {
    std::vector<std::string> lines;
    std::optional<uint32_t> floor = state_.Load(lines);
    for (const auto& l : lines) log_(l);
    if (config_.id_floor) floor = std::max(floor.value_or(kFirstId), *config_.id_floor);
    state_known_ = floor.has_value();
    if (state_known_) {
        // Reserve the first block now: an unwritable state file stops the start, and
        // ids continue above everything the previous run may have handed out.
        uint32_t first = std::min(*floor, kIdLimit);
        uint32_t end = static_cast<uint32_t>(
            std::min<uint64_t>(static_cast<uint64_t>(first) + StateFile::kBlock, kIdLimit));
        if (!state_.Save(end, error)) return false;
        rdv_.GrantIds(first, end);
    }
    if (!socket_.Bind(config_.bind, config_.port)) {
        error = "cannot bind " + config_.bind + ":" + std::to_string(config_.port);
        return false;
    }
    socket_.EnableLocalAddress();
    return true;
}

// Keeps at least one id in hand while the state can record it.
void ServerLoop::TopUpIds() {
    if (rdv_.IdsLeft() > 0 || !state_known_) return;
    uint32_t first = std::max(rdv_.NextId(), kFirstId);
    if (first >= kIdLimit) {
        if (!exhausted_logged_) log_("ids: every id has been issued; id requests get errors");
        exhausted_logged_ = true;
        return;
    }
    double now = Now();
    if (now < next_save_try_) return;
    uint32_t end = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(first) + StateFile::kBlock, kIdLimit));
    std::string error;
    if (!state_.Save(end, error)) {
        log_("state: " + error + "; id requests get errors until it can be written");
        next_save_try_ = now + kSaveRetrySeconds;
        return;
    }
    rdv_.GrantIds(first, end);
}

void ServerLoop::Serve(const rt::Datagram& d) {
    TopUpIds();
    Peer from{d.addr, d.port, d.local};
    rdv_.Handle(d.data.data(), d.data.size(), from, Now(), out_);
}

// The answers of a whole batch of requests leave together, in one system call where the
// kernel allows.
void ServerLoop::Flush() {
    batch_.clear();
    for (const auto& o : out_.send)
        batch_.push_back({&o.to.local, &o.to.addr, o.to.port, o.data.data(), o.data.size()});
    socket_.SendBatch(batch_);
    for (const auto& l : out_.log) log_(l);
    out_.Clear();
}

void ServerLoop::Run(int stop_fd) {
    pollfd fds[2] = {{socket_.Fd(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
        int timeout_ms = 1000;
        if (auto at = rdv_.NextExpiry()) {
            double wait = std::clamp(*at - Now(), 0.0, 1.0);
            timeout_ms = static_cast<int>(std::ceil(wait * 1000.0));
        }
        int n = ::poll(fds, 2, timeout_ms);
        if (n < 0 && errno != EINTR) {
            log_(std::string("poll failed; stopping"));
            return;
        }
        if (fds[1].revents != 0) return;
        if (n > 0 && (fds[0].revents & POLLIN)) {
            for (int i = 0; i < kDrainBatch; ++i) {
                auto d = socket_.Receive();
                if (!d) break;
                Serve(*d);
            }
            Flush();
        }
        rdv_.Expire(Now(), out_);
        Flush();
    }
}

}  // namespace rendezvous
