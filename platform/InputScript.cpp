/*
 * Turns lines of text into timed input events and replays them on a ScriptTarget one frame at a
 * time. Load reads a file and hands its text to Parse, which strips comments, makes one
 * ScriptEvent of each line that is left and sorts them by frame. Play looks up its frame in that
 * list, records where the pointers are and calls the target. A follow event adds to the same list
 * during play, through Load and Merge, so whatever changes the list must leave it sorted.
 */
#include "platform/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kMaxSide = 16384;
// The quoted part of a bad line: enough to find it, never a whole runaway line.
constexpr size_t kExcerpt = 80;

// A line of 100 characters comes back as its first 80 and three dots, 83 in all.
std::string Excerpt(const std::string& line) {
    if (line.size() <= kExcerpt) return line;
    return line.substr(0, kExcerpt) + "...";
}

// Where the comment of a line begins (npos: none): the first # outside a text's quotes.
size_t CommentStart(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '\\') {
            // Skips the escaped character, so that \" does not end the quotes: in text "a\"#b" # c
            // the comment starts at the second #.
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '#' && !quoted) {
            return i;
        }
    }
    return std::string::npos;
}

// Reads a quoted text from the stream (after leading blanks); false when it is not one.
bool ReadQuoted(std::istream& in, std::string& out) {
    in >> std::ws;
    // At the end of the line get returns EOF, which is not a quote either, so a missing text is
    // refused here too.
    if (in.get() != '"') return false;
    out.clear();
    for (int c = in.get(); c != EOF; c = in.get()) {
        if (c == '"') return true;
        if (c == '\\') {
            c = in.get();
            // Only the two escapes are known; another character, or the line ending after the
            // backslash, makes the text malformed.
            if (c != '"' && c != '\\') return false;
        }
        out += static_cast<char>(c);
    }
    return false;  // no closing quote
}

// Reads one event; on a malformed line returns what is wrong with it.
std::string ParseLine(const std::string& line, ScriptEvent& ev) {
    std::istringstream in(line);
    std::string verb;
    // A number too large for a long fails the extraction and is refused with the same message.
    if (!(in >> ev.frame) || ev.frame < 0) return "the line must start with a frame number from 0";
    if (!(in >> verb)) return "a verb must follow the frame number";
    using K = ScriptEvent::Kind;
    // Play uses the pointer as an index into an array of two, so the range has to be enforced
    // here.
    auto pointer = [&]() {
        return static_cast<bool>(in >> ev.pointer) && ev.pointer >= 0 && ev.pointer <= 1;
    };
    if (verb == "down" || verb == "move") {
        ev.kind = verb == "down" ? K::Down : K::Move;
        if (!pointer() || !(in >> ev.x >> ev.y) || !std::isfinite(ev.x) || !std::isfinite(ev.y))
            return "\"" + verb + "\" takes a pointer (0 or 1) and x y in window pixels";
    } else if (verb == "up") {
        ev.kind = K::Up;
        if (!pointer()) return "\"up\" takes a pointer (0 or 1)";
    } else if (verb == "key") {
        ev.kind = K::Key;
        std::string name;
        in >> name;
        if (name == "menu") {
            ev.code = rt::KeyMenu;
        } else if (name == "back") {
            ev.code = rt::KeyBack;
        } else if (name == "undo") {
            ev.code = rt::KeyUndo;
        } else if (name == "redo") {
            ev.code = rt::KeyRedo;
        } else if (name == "return" || name == "backspace") {
            // Keys of typing reach the app as typed characters, as the keyboard's do.
            ev.kind = K::Text;
            // The event becomes Text with a single character, so Play sends it through ScriptText
            // and not ScriptKey.
            ev.text.assign(1, name == "return" ? '\n' : '\b');
        } else {
            return "\"key\" takes menu, back, undo, redo, return or backspace";
        }
    } else if (verb == "text") {
        ev.kind = K::Text;
        if (!ReadQuoted(in, ev.text))
            return "\"text\" takes the characters in double quotes (\\\" for a quote, \\\\ for a "
                   "backslash)";
    } else if (verb == "orient") {
        ev.kind = K::Orient;
        if (!(in >> ev.code) || ev.code < 0 || ev.code > 3)
            return "\"orient\" takes 0 (landscape), 1 (portrait), 2 or 3 (flipped)";
    } else if (verb == "resize") {
        ev.kind = K::Resize;
        if (!(in >> ev.w >> ev.h) || ev.w <= 0 || ev.h <= 0 || ev.w > kMaxSide || ev.h > kMaxSide)
            return "\"resize\" takes a width and a height from 1 to " + std::to_string(kMaxSide);
    } else if (verb == "pause") {
        ev.kind = K::Pause;
    } else if (verb == "quit") {
        ev.kind = K::Quit;
    } else if (verb == "dump") {
        ev.kind = K::Dump;
    } else if (verb == "follow") {
        ev.kind = K::Follow;
        // The path ends at the first blank: a path such as "my file.txt" leaves "file.txt" over,
        // and the check for leftovers below refuses the line.
        if (!(in >> ev.text)) return "\"follow\" takes the path of a file";
    } else {
        return "unknown verb \"" + Excerpt(verb) +
               "\" (down, move, up, key, text, orient, resize, pause, quit, dump, follow)";
    }
    std::string rest;
    // Verbs read only their own arguments, so one check here catches leftovers for them all. An
    // empty result means the line was good.
    if (in >> rest) return "unexpected \"" + Excerpt(rest) + "\" after the event";
    return {};
}

}  // namespace

bool InputScript::Parse(const std::string& text, std::string* error) {
    // Events gather in a local list that replaces events_ only after the last line, which is how a
    // failed parse leaves the script as it was.
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the line feed. In a file with CRLF ends, a blank line would
        // otherwise hold a carriage return, miss the blank test below and be reported as
        // malformed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A comment runs from # to the end of the line, after an event or on its own.
        const std::string event = line.substr(0, CommentStart(line));
        if (event.find_first_not_of(" \t") == std::string::npos) continue;
        ScriptEvent ev;
        const std::string why = ParseLine(event, ev);
        if (!why.empty()) {
            if (error)
                *error = "script line " + std::to_string(number) + ": " + why + ": \"" +
                         Excerpt(line) + "\"";
            return false;
        }
        events.push_back(ev);
    }
    // Lines may come in any frame order, but EventsAt searches by halves and needs them sorted.
    // The sort must be stable: a down and an up both in frame 7 have to stay in file order, or the
    // tap would turn round.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    events_ = std::move(events);
    return true;
}

bool InputScript::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot read script " + path + ": " + why;
        return false;
    };
    // Opened without waiting, so that a pipe nobody writes to is refused rather than read
    // for ever; only a regular file of a bounded size is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    // Closes the descriptor on every way out below, including the early failures.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer is about the very file that is
    // read even if the path is renamed over meanwhile.
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (st.st_size > static_cast<off_t>(kMaxBytes))
        return fail("larger than " + std::to_string(kMaxBytes >> 20) + " MiB");
    // The size is checked again while reading: the file may grow after the check.
    std::string text;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before any data came; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > kMaxBytes)
            return fail("larger than " + std::to_string(kMaxBytes >> 20) + " MiB");
        text.append(buf, static_cast<size_t>(n));
    }
    if (Parse(text, error)) return true;
    if (error) *error = path + ": " + *error;
    return false;
}

// Finds the first event not earlier than the frame, then copies while the frame matches. A frame
// without events gives an empty list.
std::vector<ScriptEvent> InputScript::EventsAt(long frame) const {
    const auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                        [](const ScriptEvent& e, long f) { return e.frame < f; });
    std::vector<ScriptEvent> out;
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) out.push_back(*it);
    return out;
}

// -1 stands for an empty script, since parsed frames start at 0.
long InputScript::LastFrame() const {
    return events_.empty() ? -1 : events_.back().frame;
}

// The other script must not be this one, because the loop walks its list while events_ grows.
void InputScript::Merge(const InputScript& more, long offset) {
    for (ScriptEvent e : more.events_) {
        e.frame += offset;
        events_.push_back(std::move(e));
    }
    // Restores the order EventsAt needs. Where frames are equal, the events already here come
    // before the added ones.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
}

bool InputScript::DumpsOrFollows() const {
    return std::any_of(events_.begin(), events_.end(), [](const ScriptEvent& e) {
        return e.kind == ScriptEvent::Kind::Dump || e.kind == ScriptEvent::Kind::Follow;
    });
}

// Runs at the end of each Play and checks the disk only while a path is waiting.
void ScriptPlayer::TryFollow(long frame, ScriptTarget& target) {
    if (following_.empty()) return;
    struct stat st {};
    // Tested before Load, which would report a file that is not there as an error and so end the
    // app instead of waiting.
    if (::stat(following_.c_str(), &st) != 0) return;  // not there yet
    InputScript more;
    std::string error;
    const bool read = more.Load(following_, &error);
    if (read && more.DumpsOrFollows())
        error = following_ + ": a followed script may not dump or follow";
    // The text doubles as the result: it is empty only if Load succeeded and the script holds no
    // dump or follow.
    if (error.empty()) {
        // This frame has already been played, so the new events start with the next: found in
        // frame 100, the offset is 101 and the file's frame 0 plays in frame 101.
        script_.Merge(more, frame + 1);
    } else {
        // A script that cannot be played stops the app, as a bad --script does at start.
        std::fprintf(stderr, "tavlio: %s\n", error.c_str());
        target.ScriptQuit();
    }
    // Cleared after success and failure alike, so that a file is merged, or its error reported,
    // once.
    following_.clear();
}

// Must be called for each frame number in turn: events are matched by their exact frame, so those
// of a skipped number are never played.
void ScriptPlayer::Play(long frame, ScriptTarget& target) {
    using K = ScriptEvent::Kind;
    for (const ScriptEvent& e : script_.EventsAt(frame)) {
        switch (e.kind) {
            case K::Down:
            case K::Move:
                // Stored before the target is told, because SdlPlatform ignores the state it is
                // passed and reads it back through Pointer. A move also sets the pointer down,
                // even with no down before it.
                pointers_[e.pointer] = {true, e.x, e.y};
                target.ScriptPointer(e.pointer, pointers_[e.pointer]);
                break;
            case K::Up:
                pointers_[e.pointer].down = false;
                target.ScriptPointer(e.pointer, pointers_[e.pointer]);
                break;
            case K::Key:
                target.ScriptKey(e.code);
                break;
            case K::Orient:
                target.ScriptOrient(e.code);
                break;
            case K::Resize:
                target.ScriptResize(e.w, e.h);
                break;
            case K::Pause:
                target.ScriptPause();
                break;
            case K::Quit:
                target.ScriptQuit();
                break;
            case K::Text:
                target.ScriptText(e.text);
                break;
            case K::Dump:  // the app writes it, not the platform (app/main.cpp)
                break;
            case K::Follow:
                // Only noted here; the file is looked for once the frame's events are done.
                following_ = e.text;
                break;
        }
    }
    // Comes after the loop, so a follow read in this frame is tried at once.
    TryFollow(frame, target);
}

rt::PointerState ScriptPlayer::Pointer(int index) const {
    if (index < 0 || index > 1) return {};
    return pointers_[index];
}

}  // namespace plat
