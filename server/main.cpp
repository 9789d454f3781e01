// tavlio-rendezvous: the UDP service through which Tavlio hosts are found by name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "runtime/Udp.h"
#include "server/Cli.h"
#include "server/ServerLoop.h"

// Builds a ServerConfig from the command line, the environment and the password file, then runs a
// ServerLoop on it until a stop signal. With --store, ids and registrations live in the shared
// store and a password is looked up; without it, a state file is needed and a default path is
// filled in. The stop signal travels through a pipe: the handler writes a byte, and Run returns
// once its poll sees the read end ready. The exit status is 2 for refused arguments, 1 for a
// failed start, and 0 after a stop or --help.
extern const char* const RendezvousUsage;

namespace {

using servercli::Log;
using servercli::ParseNumber;

// Written by the signal handler, read by the poll loop: the self-pipe wakes it at once.
int g_stop_pipe[2] = {-1, -1};

// Only write is called, which is allowed in a signal handler. The pipe does not block, so a full
// one cannot hang the handler, and a failed write then loses nothing because unread bytes already
// wake the loop.
void OnSignal(int) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_stop_pipe[1], &c, 1);
}

// The --help text, made at build time from server/usage.txt (as is the manual page).
void Usage(FILE* to) {
    std::fputs(RendezvousUsage, to);
}

std::string DefaultStatePath() {
    std::string base;
    // A variable that is set but empty counts as unset. With only HOME=/home/x the result is
    // /home/x/.local/state/tavlio/rendezvous.state. The mkdir results are ignored since the
    // folders usually exist; if the state cannot be written, Start fails when it reserves the
    // first ids.
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.local/state";
    } else {
        base = ".";
    }
    ::mkdir(base.c_str(), 0755);
    base += "/tavlio";
    ::mkdir(base.c_str(), 0755);
    return base + "/rendezvous.state";
}

// The store's password: the first line of a file that only its owner can read, or the
// environment. Never a command-line argument, which every user of the machine can see.
bool ReadPassword(const std::string& file, std::string& password) {
    if (file.empty()) {
        const char* env = std::getenv("TAVLIO_STORE_PASSWORD");
        // A std::string must not be built from a null pointer, so an unset variable becomes an
        // empty password, which is not an error.
        password = env ? env : "";
        return true;
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "tavlio-rendezvous: cannot read the password file %s\n", file.c_str());
        return false;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        std::fprintf(stderr,
                     "tavlio-rendezvous: the password file %s can be read by others; "
                     "make it readable by its owner only (chmod 600)\n",
                     file.c_str());
        return false;
    }
    std::ifstream in(file);
    // An empty file fails here because getline reads nothing, while a file holding just a newline
    // gives an empty password.
    if (!in || !std::getline(in, password)) {
        std::fprintf(stderr, "tavlio-rendezvous: cannot read the password file %s\n", file.c_str());
        return false;
    }
    // getline removes the newline but not the carriage return of a CRLF line ending, which would
    // otherwise become part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return true;
}

// Returns 0 to run, else the exit status.
int ParseArgs(int argc, char** argv, rendezvous::ServerConfig& cfg) {
    std::string password_file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return -1;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tavlio-rendezvous: %s needs a value\n", a.c_str());
            return 2;
        }
        const char* v = argv[++i];
        double n = 0;
        if (a == "--bind") {
            cfg.bind = v;
        } else if (a == "--port" && ParseNumber(v, 0, 65535, n) && n == std::floor(n)) {
            // ParseNumber also takes fractions, so the floor test is what refuses 80.5; the range
            // check before it keeps the cast from overflowing.
            cfg.port = static_cast<uint16_t>(n);
        } else if (a == "--state" && *v) {
            cfg.state_path = v;
        } else if (a == "--expire" && ParseNumber(v, 0.05, 86400, n)) {
            cfg.limits.expire_seconds = n;
        } else if (a == "--rate" && ParseNumber(v, 1, 1e9, n)) {
            cfg.limits.answers_per_second = n;
            cfg.limits.answer_burst = 2 * n;
        } else if (a == "--id-floor" && ParseNumber(v, 1, rendezvous::kIdLimit - 1.0, n) &&
                   n == std::floor(n)) {
            // The largest floor accepted is 4026531839, one below kIdLimit, so this option alone
            // cannot make LoadState find the ids used up. A double holds every 32-bit integer
            // exactly, so the cast loses nothing.
            cfg.id_floor = static_cast<uint32_t>(n);
        } else if (a == "--max-hosts" && ParseNumber(v, 1, 1e8, n) && n == std::floor(n)) {
            cfg.limits.max_hosts = static_cast<size_t>(n);
        } else if (a == "--hosts-per-address" && ParseNumber(v, 1, 1e8, n) && n == std::floor(n)) {
            cfg.limits.hosts_per_address = static_cast<size_t>(n);
        } else if (a == "--store") {
            std::string error;
            cfg.store = rendezvous::ParseStoreAddress(v, error);
            if (!cfg.store) {
                std::fprintf(stderr, "tavlio-rendezvous: %s\n", error.c_str());
                return 2;
            }
            // Resolved once here: the loop must never wait for a name lookup.
            auto ip = rt::ResolveIPv4(cfg.store->host);
            if (!ip) {
                std::fprintf(stderr, "tavlio-rendezvous: cannot resolve the store's host %s\n",
                             cfg.store->host.c_str());
                return 2;
            }
            // From here on the configuration holds the numeric address, which is also what the
            // start-up log line shows.
            cfg.store->host = *ip;
        } else if (a == "--store-password-file" && *v) {
            password_file = v;
        } else {
            std::fprintf(stderr, "tavlio-rendezvous: bad option or value: %s %s\n", a.c_str(), v);
            Usage(stderr);
            return 2;
        }
    }
    if (cfg.store) {
        // Read after the loop so that --store and --store-password-file may come in either order.
        if (!ReadPassword(password_file, cfg.store->password)) return 2;
    } else if (!password_file.empty()) {
        std::fprintf(stderr, "tavlio-rendezvous: --store-password-file needs --store\n");
        return 2;
    }
    // With a store, Start reads a state file only if a path is set, so no default is filled in and
    // no folder is created.
    if (cfg.state_path.empty() && !cfg.store) cfg.state_path = DefaultStatePath();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    rendezvous::ServerConfig cfg;
    if (int rc = ParseArgs(argc, argv, cfg)) return rc < 0 ? 0 : rc;

    // The pipe must exist before the handler is installed, or an early signal would write to
    // descriptor -1. A signal during Start leaves its byte in the pipe, and Run then returns after
    // its first poll.
    if (::pipe2(g_stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("tavlio-rendezvous: pipe");
        return 1;
    }
    servercli::OnStopSignals(OnSignal);

    rendezvous::ServerLoop server(cfg, Log);
    std::string error;
    if (!server.Start(error)) {
        Log("cannot start: " + error);
        return 1;
    }
    // Port() gives the bound port, which differs from the configured one after --port 0. The store
    // is logged without its password.
    Log("listening on " + cfg.bind + ":" + std::to_string(server.Port()) +
        (cfg.store ? ", store redis://" + cfg.store->host + ":" + std::to_string(cfg.store->port) +
                         "/" + std::to_string(cfg.store->db)
                   : ", state " + cfg.state_path));
    server.Run(g_stop_pipe[0]);
    Log("stopped");
    return 0;
}
