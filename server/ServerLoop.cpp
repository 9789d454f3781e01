#include "server/ServerLoop.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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
// Bytes of receive buffer asked for.
constexpr int kReceiveBuffer = 4 << 20;

std::vector<std::string> InterfaceBroadcasts() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return found;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr ||
            i->ifa_broadaddr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        const auto* sin = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr);
        if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text))) found.emplace_back(text);
    }
    ::freeifaddrs(list);
    return found;
}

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

// Records the end of the block that starts at `first`, then hands the block out. The
// record only ever moves up: every id issued lies below it.
bool ServerLoop::Reserve(uint32_t first, std::string& error) {
    uint32_t end = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(first) + StateFile::kBlock, kIdLimit));
    if (!state_.Save(end, error)) return false;
    mark_ = end;
    rdv_.GrantIds(first, end);
    return true;
}

bool ServerLoop::LoadState(std::string& error) {
    std::vector<std::string> lines;
    std::optional<uint32_t> floor = state_.Load(lines);
    for (const auto& l : lines) log_(l);
    if (config_.id_floor) floor = std::max(floor.value_or(kFirstId), *config_.id_floor);
    state_known_ = floor.has_value();
    if (!state_known_) return true;
    if (*floor >= kIdLimit) {
        // Every id has gone out: the record stays as it is and id requests get 5.
        mark_ = kIdLimit;
        TopUpIds(0);
        return true;
    }
    // Reserve the first block now: an unwritable state file stops the start, and ids
    // continue above everything the previous run may have handed out.
    return Reserve(*floor, error);
}

bool ServerLoop::Start(std::string& error) {
    if (config_.store) {
        // Ids come from the store's counter. A state file given too is that of a server
        // that ran alone before: the store never issues what it issued.
        uint32_t floor = config_.id_floor.value_or(kFirstId);
        if (!config_.state_path.empty()) {
            std::vector<std::string> lines;
            std::optional<uint32_t> mark = state_.Load(lines);
            for (const auto& l : lines) log_(l);
            if (mark) floor = std::max(floor, *mark);
        }
        store_ = std::make_unique<RedisStore>(*config_.store, floor, log_);
        store_->OnJoin([this](uint32_t id, const Peer& host, const Peer& client) {
            rdv_.OnRemoteJoin(id, host, client, out_);
        });
        // The store may have lost registrations while it was away (a restart without
        // persistence, or an outage longer than their lifetime): the hosts' next
        // keep-alives write them again.
        store_->OnReturn([this] { rdv_.RewriteToStore(); });
        rdv_.UseStore(store_.get(), &out_);
    } else if (!LoadState(error)) {
        return false;
    }
    if (!socket_.Bind(config_.bind, config_.port)) {
        error = "cannot bind " + config_.bind + ":" + std::to_string(config_.port);
        return false;
    }
    socket_.EnableLocalAddress();
    // The server answers single devices only: without SO_BROADCAST the kernel refuses
    // any datagram to a broadcast address, whatever its interface.
    int off = 0;
    ::setsockopt(socket_.Fd(), SOL_SOCKET, SO_BROADCAST, &off, sizeof(off));
    // Room for bursts: a datagram dropped by the kernel is lost for honest devices and
    // floods alike. The kernel caps this at net.core.rmem_max.
    int room = kReceiveBuffer;
    ::setsockopt(socket_.Fd(), SOL_SOCKET, SO_RCVBUF, &room, sizeof(room));
    broadcasts_ = InterfaceBroadcasts();
    return true;
}

// Keeps at least one id in hand while the state can record it.
void ServerLoop::TopUpIds(double now) {
    if (rdv_.IdsLeft() > 0 || !state_known_) return;
    if (mark_ >= kIdLimit) {
        if (!exhausted_logged_) log_(ExhaustedLine());
        exhausted_logged_ = true;
        return;
    }
    if (now < next_save_try_) return;
    std::string error;
    if (!Reserve(mark_, error)) {
        log_("state: " + error + "; id requests get errors until it can be written");
        next_save_try_ = now + kSaveRetrySeconds;
    }
}

void ServerLoop::Intake(const rt::Datagram& d, double now) {
    if (std::find(broadcasts_.begin(), broadcasts_.end(), d.addr) != broadcasts_.end()) return;
    TopUpIds(now);
    Peer from{d.addr, d.port, d.local};
    rdv_.Handle(d.data.data(), d.data.size(), from, now, out_);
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
    std::vector<pollfd> fds;
    if (store_) store_->Tick(Now());
    for (;;) {
        double wake = Now() + 1.0;
        if (auto at = rdv_.NextExpiry()) wake = std::min(wake, *at);
        if (store_) wake = std::min(wake, store_->NextTick());
        const double wait = std::clamp(wake - Now(), 0.0, 1.0);
        const int timeout_ms = static_cast<int>(std::ceil(wait * 1000.0));
        fds.assign({{socket_.Fd(), POLLIN, 0}, {stop_fd, POLLIN, 0}});
        if (store_) store_->AddPollFds(fds);
        int n = ::poll(fds.data(), fds.size(), timeout_ms);
        if (n < 0 && errno != EINTR) {
            log_(std::string("poll failed; stopping"));
            return;
        }
        if (fds[1].revents != 0) return;
        // The store's answers first: they complete requests of earlier datagrams.
        if (store_) {
            store_->HandlePoll(fds.data() + 2, fds.size() - 2, Now());
            store_->Tick(Now());
        }
        if (n > 0 && (fds[0].revents & POLLIN)) {
            for (int i = 0; i < kDrainBatch; ++i) {
                auto d = socket_.Receive();
                if (!d) break;
                Intake(*d, Now());
            }
            Flush();
        }
        rdv_.Expire(Now(), out_);
        Flush();
    }
}

}  // namespace rendezvous
