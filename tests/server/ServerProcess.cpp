/*
 * Starts the servers under test and a redis-server as child processes and gives tests a UDP client
 * with request builders to talk to them. A server's stderr runs through a pipe into a reader
 * thread, which splits it into lines that tests poll while mutex_ guards them. The port is learned
 * from that log, so Start has to succeed before Port() is of use. A positive pid_ means a child
 * that still has to be reaped, and it goes back to -1 once that is done.
 */
#include "ServerProcess.h"

#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include "runtime/Wire.h"

namespace rvtest {

namespace {

// Starts `args` (the program found on PATH unless it is a path), its stderr on `err_fd`
// when that is not -1 (and `close_fd` closed in the child). Returns the child's pid, or -1.
int Spawn(std::vector<std::string> args, int err_fd = -1, int close_fd = -1) {
    std::vector<char*> argv;
    // The pointers reach into this function's own copy of `args`, which stays alive until the
    // exec. Building the list before the fork leaves the child nothing to allocate.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int pid = ::fork();
    if (pid == 0) {
        // A test that dies (a crash, a kill) takes its helpers with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (err_fd >= 0) {
            ::dup2(err_fd, 2);
            ::close(err_fd);
        }
        if (close_fd >= 0) ::close(close_fd);
        ::execvp(argv[0], argv.data());
        // Reached only when the exec failed. _Exit skips the exit handlers and stdio buffers
        // inherited from the test. The parent still got a valid pid and learns of the failure from
        // the end of the pipe or from waitpid.
        std::_Exit(127);
    }
    return pid;
}

}  // namespace

// The child is killed before the join, because the reader ends only when the pipe's write end
// closes.
ServerProcess::~ServerProcess() {
    if (pid_ > 0) Stop(SIGKILL);
    if (reader_.joinable()) reader_.join();
}

bool ServerProcess::Start(const std::vector<std::string>& args) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return false;
    std::vector<std::string> argv{exe_};
    argv.insert(argv.end(), args.begin(), args.end());
    // The child keeps the write end and the parent closes its own copy right after, or read()
    // would never report the end of the log.
    pid_ = Spawn(argv, pipefd[1], pipefd[0]);
    ::close(pipefd[1]);
    if (pid_ < 0) {
        ::close(pipefd[0]);
        return false;
    }
    reader_ = std::thread([this, fd = pipefd[0]] { ReadLog(fd); });
    // After a false here pid_ stays set, so the caller can still use Wait() to get the exit status
    // of a server that refused its arguments.
    if (!WaitForLog("listening on ", 5000ms)) return false;
    for (const auto& l : Log()) {
        auto at = l.find("listening on ");
        if (at == std::string::npos) continue;
        auto colon = l.find(':', at + 13);
        port_ = static_cast<uint16_t>(std::atoi(l.c_str() + colon + 1));
    }
    return port_ != 0;
}

// Runs on reader_ and owns `fd`. A read may end in the middle of a line, so the rest waits in
// `partial`: "ab\ncd" stores "ab" and keeps "cd" for the next read. bytes_ grows with each read,
// whether or not a line is complete.
void ServerProcess::ReadLog(int fd) {
    std::string partial;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof(buf))) > 0) {
        partial.append(buf, static_cast<size_t>(n));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bytes_ += static_cast<size_t>(n);
        }
        size_t nl;
        while ((nl = partial.find('\n')) != std::string::npos) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
        }
    }
    ::close(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    eof_ = true;
}

size_t ServerProcess::LogBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

// Returns a copy, so callers can loop over it while the reader goes on appending.
std::vector<std::string> ServerProcess::Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

size_t ServerProcess::CountLog(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    // Counts lines, not occurrences: a line that holds `text` twice adds one.
    for (const auto& l : lines_) n += l.find(text) != std::string::npos;
    return n;
}

bool ServerProcess::WaitForLog(const std::string& text, std::chrono::milliseconds limit,
                               size_t times) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Looks before checking the time, so a limit of 0ms still makes one check. Lines logged
        // before the call count too, which is why waiting for a reconnection takes `times` = 2.
        if (CountLog(text) >= times) return true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (eof_) return false;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(10ms);
    }
}

int ServerProcess::Stop(int signal_number) {
    // The guard matters: kill() with a pid of -1 would signal every process the user may signal.
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal_number);
    return Wait();
}

int ServerProcess::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // Joined after the child is reaped, so the log is fully read when this returns.
    if (reader_.joinable()) reader_.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binds to port 0, lets the kernel choose and reads the choice back. The socket is closed before
// returning, so the port is not reserved. Returns 0 on failure.
uint16_t FreeTcpPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

RedisProcess::~RedisProcess() {
    Kill();
}

bool RedisProcess::Start(const std::string& dir, const std::vector<std::string>& extra,
                         uint16_t port) {
    port_ = port ? port : FreeTcpPort();
    std::vector<std::string> argv_s{"redis-server",
                                    "--port",
                                    std::to_string(port_),
                                    "--bind",
                                    "127.0.0.1",
                                    "--dir",
                                    dir,
                                    "--save",
                                    "",
                                    "--logfile",
                                    dir + "/redis.log"};
    argv_s.insert(argv_s.end(), extra.begin(), extra.end());
    pid_ = Spawn(argv_s);
    if (pid_ < 0) return false;
    // Up when it answers a ping (a password it was given refuses the ping, but answers).
    auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        redisContext* c = redisConnect("127.0.0.1", port_);
        // An accepted connection is enough, as no command is sent.
        const bool up = c && !c->err;
        if (c) redisFree(c);
        if (up) return true;
        int status = 0;
        // Catches a redis-server that exited early. It is reaped here, so pid_ is cleared to keep
        // Kill() off a pid that may be reused.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void RedisProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::kill(pid_, SIGCONT);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void RedisProcess::Pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void RedisProcess::Resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

namespace {
// Nil, an empty array and a missing reply all give "". An error reply falls to the default case
// and gives its message. Arrays recurse: "a" and 3 become "a 3".
std::string ReplyAsText(const redisReply* r) {
    if (!r) return "";
    switch (r->type) {
        case REDIS_REPLY_INTEGER:
            return std::to_string(r->integer);
        case REDIS_REPLY_ARRAY: {
            std::string all;
            for (size_t i = 0; i < r->elements; ++i)
                all += (i ? " " : "") + ReplyAsText(r->element[i]);
            return all;
        }
        case REDIS_REPLY_NIL:
            return "";
        default:
            return std::string(r->str, r->len);
    }
}
}  // namespace

std::string RedisProcess::Command(const std::vector<std::string>& args,
                                  const std::string& password) const {
    timeval tv{2, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
    if (!c || c->err) {
        if (c) redisFree(c);
        return "";
    }
    if (!password.empty()) {
        // The answer is not looked at; after a refused password, the command's own reply carries
        // the error.
        auto* r = static_cast<redisReply*>(redisCommand(c, "AUTH %s", password.c_str()));
        if (r) freeReplyObject(r);
    }
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.c_str());
        // Explicit lengths let an argument hold spaces or zero bytes and still arrive as one.
        lens.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()));
    std::string text = ReplyAsText(r);
    if (r) freeReplyObject(r);
    redisFree(c);
    return text;
}

Client::Client(const std::string& addr) : addr_(addr) {
    if (!socket_.Bind(addr, 0)) std::abort();
}

void Client::Send(const std::vector<uint8_t>& bytes, uint16_t port, const std::string& to) {
    socket_.SendTo(to, port, bytes.data(), bytes.size());
}

std::optional<rt::Datagram> Client::Receive(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Tried before the clock is read, so a datagram already waiting is returned even with a
        // zero limit. `until` is fixed, so a poll that wakes early does not extend the wait.
        if (auto d = socket_.Receive()) return d;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{socket_.Fd(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
}

// Takes the first datagram to arrive, even a late answer to an earlier request, so Drain() first
// where one may be waiting. Codes are 0 to 255, which keeps -1 distinct.
int Client::Ask(const std::vector<uint8_t>& bytes, uint16_t port, std::chrono::milliseconds limit) {
    Send(bytes, port);
    auto d = Receive(limit);
    return d && !d->data.empty() ? d->data[0] : -1;
}

void Client::Drain() {
    while (socket_.Receive()) {
    }
}

std::vector<uint8_t> Base64Message(uint8_t code, const std::string& body) {
    rt::ByteWriter w;
    w.U8(code);
    w.Text(rt::Base64Encode(body));
    return w.Take();
}

std::vector<uint8_t> IdRequest() {
    return {1};
}
std::vector<uint8_t> Register(uint32_t id, const std::string& name) {
    return Base64Message(2, rt::IdField(id) + rt::NameField(name));
}
std::vector<uint8_t> Ping(uint32_t id) {
    return Base64Message(7, rt::IdField(id));
}
std::vector<uint8_t> JoinById(uint32_t id) {
    return Base64Message(3, rt::IdField(id));
}
// Shares code 3 with JoinById; only the field in the body differs.
std::vector<uint8_t> JoinByName(const std::string& name) {
    return Base64Message(3, rt::NameField(name));
}
std::vector<uint8_t> Close(uint32_t id, const std::string& name) {
    return Base64Message(32, rt::IdField(id) + rt::NameField(name));
}

std::optional<uint32_t> IdFromAnswer(const rt::Datagram& d) {
    rt::ByteReader r(d.data.data(), d.data.size());
    uint8_t code;
    std::string text;
    if (!r.U8(code) || code != 1 || !r.Text(text)) return std::nullopt;
    auto decoded = rt::Base64Decode(text);
    if (!decoded || decoded->size() < 22) return std::nullopt;
    std::string digits = decoded->substr(3, 10);
    // Checking the digits first means stoull cannot throw, and ten digits always fit its 64 bits:
    // "0000004100" gives 4100.
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return static_cast<uint32_t>(std::stoull(digits));
}

}  // namespace rvtest
