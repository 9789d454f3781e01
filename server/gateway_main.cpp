// tavlio-gateway: WebSockets for browsers, relayed as UDP datagrams to Tavlio devices.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "server/Cli.h"
#include "server/GatewayLoop.h"

// Turns the command line into one Options value, raises the descriptor limit and runs a
// GatewayLoop until a stop signal comes. ParseArgs checks values as it reads them, and leaves the
// checks and defaults that depend on several options until all are read. The exit status is 2 for
// a refused command line, 1 when the loop cannot start, and 0 after a stop or --help. The signal
// handler and the loop share one flag, g_stop.
extern const char* const GatewayUsage;

namespace {

using servercli::Log;
using servercli::ParseNumber;
using servercli::ParseWhole;

// Set by OnSignal and handed to Run as a pointer; volatile makes reads of it fetch the current
// value instead of one kept in a register.
volatile int g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

void Usage(FILE* to) {
    std::fputs(GatewayUsage, to);
}

// Accepts only a regular file with no permission bit for group or others: modes 0600 and 0400
// pass, 0640 is refused. stat follows symbolic links, so the target's mode counts.
bool PrivateFile(const std::string& file, const char* what) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "tavlio-gateway: cannot read the %s %s\n", what, file.c_str());
        return false;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        std::fprintf(stderr,
                     "tavlio-gateway: the %s %s can be read by others; make it readable by its "
                     "owner only (chmod 600)\n",
                     what, file.c_str());
        return false;
    }
    return true;
}

// Returns 0 to run, else the exit status (-1: exit 0 at once).
int ParseArgs(int argc, char** argv, gateway::Options& opt) {
    bool udp_bind_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return -1;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tavlio-gateway: %s needs a value\n", a.c_str());
            return 2;
        }
        // Every option but --help takes a value, so each turn consumes two arguments. A known
        // option whose value check fails falls through to the last else and is reported there like
        // an unknown one.
        const char* v = argv[++i];
        double n = 0;
        gateway::Limits& l = opt.limits;
        if (a == "--bind" && gateway::ParseAddress(v)) {
            opt.bind = v;
        } else if (a == "--udp-bind" && gateway::ParseAddress(v)) {
            opt.udp_bind = v;
            udp_bind_given = true;
        } else if (a == "--port" && ParseWhole(v, 0, 65535, n)) {
            opt.port = static_cast<int>(n);
        } else if (a == "--server") {
            auto e = gateway::ParseEndpoint(v, 5833);
            if (!e) {
                std::fprintf(stderr, "tavlio-gateway: --server takes ADDR[:PORT], not %s\n", v);
                return 2;
            }
            opt.servers.push_back(*e);
        } else if (a == "--trust-proxy" && gateway::ParseAddress(v)) {
            opt.trusted_proxies.push_back(*gateway::ParseAddress(v));
        } else if (a == "--allow-origin" && *v) {
            opt.origins.push_back(v);
        } else if (a == "--cert" && *v) {
            opt.cert_file = v;
        } else if (a == "--key" && *v) {
            opt.key_file = v;
        } else if (a == "--max-connections" && ParseWhole(v, 1, 1e7, n)) {
            l.max_connections = static_cast<size_t>(n);
        } else if (a == "--connections-per-address" && ParseWhole(v, 1, 1e7, n)) {
            l.connections_per_address = static_cast<size_t>(n);
        } else if (a == "--rate" && ParseNumber(v, 1, 1e7, n)) {
            // One number scales all the datagram limits: --rate 100 gives 100 a second with a
            // burst of 200, 300 and 600 per address, and 300 and 750 inbound.
            l.datagrams_per_second = n;
            l.datagram_burst = 2 * n;
            l.address_datagrams_per_second = 3 * n;
            l.address_datagram_burst = 6 * n;
            l.inbound_datagrams_per_second = 3 * n;
            l.inbound_datagram_burst = 7.5 * n;
        } else if (a == "--byte-rate" && ParseNumber(v, 1000, 1e12, n)) {
            l.bytes_per_second = n;
            l.byte_burst = 2 * n;
            l.address_bytes_per_second = 3 * n;
            l.address_byte_burst = 6 * n;
        } else if (a == "--max-datagram" && ParseWhole(v, 1, 65507, n)) {
            l.max_datagram = static_cast<size_t>(n);
        } else if (a == "--idle" && ParseNumber(v, 1, 86400 * 7, n)) {
            l.idle_seconds = n;
        } else if (a == "--summary" && ParseNumber(v, 0.1, 86400, n)) {
            l.summary_seconds = n;
        } else {
            std::fprintf(stderr, "tavlio-gateway: bad option or value: %s %s\n", a.c_str(), v);
            Usage(stderr);
            return 2;
        }
    }
    // The two tests differ exactly when one of the files was given without the other.
    if (opt.cert_file.empty() != opt.key_file.empty()) {
        std::fprintf(stderr, "tavlio-gateway: --cert and --key go together\n");
        return 2;
    }
    if (!opt.key_file.empty() && !PrivateFile(opt.key_file, "key file")) return 2;
    // Decided after the loop so that --bind counts wherever it stands among the options.
    if (!udp_bind_given) opt.udp_bind = opt.bind;
    if (opt.servers.empty()) opt.servers.push_back({0x7F000001u, 5833});
    return 0;
}

// Each browser costs two descriptors (its WebSocket and its UDP socket): take what the
// system allows.
void RaiseDescriptorLimit() {
    rlimit r{};
    // A process may raise its soft limit up to the hard one without privileges. If that fails, the
    // gateway runs with the limit it had.
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
}

}  // namespace

int main(int argc, char** argv) {
    gateway::Options opt;
    // Any non-zero result ends the program here: -1 from --help becomes exit status 0, and 2 is
    // passed on.
    if (int rc = ParseArgs(argc, argv, opt)) return rc < 0 ? 0 : rc;
    RaiseDescriptorLimit();

    servercli::OnStopSignals(OnSignal);

    gateway::GatewayLoop loop(opt, Log);
    std::string error;
    if (!loop.Start(error)) {
        Log("cannot start: " + error);
        return 1;
    }
    // Built by appending: GCC's -O3 misreads a chain of operator+ on temporaries here.
    std::string line = "listening on ";
    line += opt.bind;
    line += ':';
    // The loop is asked for its port because --port 0 is accepted, which leaves the choice to the
    // system.
    line += std::to_string(loop.Port());
    line += opt.cert_file.empty() ? " (ws)" : " (wss)";
    line += ", UDP on ";
    line += opt.udp_bind;
    line += ", servers";
    for (const auto& s : opt.servers) {
        line += ' ';
        line += gateway::EndpointText(s);
    }
    Log(line);
    if (opt.origins.empty()) {
        Log("warning: no --allow-origin given, so pages of any site may connect");
    }
    loop.Run(&g_stop);
    Log("stopped");
    return 0;
}
