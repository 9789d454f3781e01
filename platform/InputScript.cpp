#include "platform/InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "runtime/Platform.h"

namespace plat {

namespace {

bool ParseLine(const std::string& line, ScriptEvent& ev) {
    std::istringstream in(line);
    std::string verb;
    if (!(in >> ev.frame >> verb) || ev.frame < 0) return false;
    using K = ScriptEvent::Kind;
    bool ok = true;
    if (verb == "down" || verb == "move") {
        ev.kind = verb == "down" ? K::Down : K::Move;
        ok = static_cast<bool>(in >> ev.pointer >> ev.x >> ev.y) && ev.pointer >= 0 &&
             ev.pointer <= 1;
    } else if (verb == "up") {
        ev.kind = K::Up;
        ok = static_cast<bool>(in >> ev.pointer) && ev.pointer >= 0 && ev.pointer <= 1;
    } else if (verb == "key") {
        ev.kind = K::Key;
        std::string name;
        ok = static_cast<bool>(in >> name);
        if (name == "menu")
            ev.code = rt::KeyMenu;
        else if (name == "back")
            ev.code = rt::KeyBack;
        else
            ok = false;
    } else if (verb == "orient") {
        ev.kind = K::Orient;
        ok = static_cast<bool>(in >> ev.code) && ev.code >= 0 && ev.code <= 3;
    } else if (verb == "resize") {
        ev.kind = K::Resize;
        ok = static_cast<bool>(in >> ev.w >> ev.h) && ev.w > 0 && ev.h > 0 && ev.w <= 16384 &&
             ev.h <= 16384;
    } else if (verb == "pause") {
        ev.kind = K::Pause;
    } else if (verb == "quit") {
        ev.kind = K::Quit;
    } else {
        return false;
    }
    std::string rest;
    return ok && !(in >> rest);
}

}  // namespace

bool InputScript::Parse(const std::string& text, std::string* error) {
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        ScriptEvent ev;
        if (!ParseLine(line, ev)) {
            if (error)
                *error = "script line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
        events.push_back(ev);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    events_ = std::move(events);
    return true;
}

bool InputScript::Load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), error);
}

std::vector<ScriptEvent> InputScript::EventsAt(long frame) const {
    std::vector<ScriptEvent> out;
    for (const auto& e : events_)
        if (e.frame == frame) out.push_back(e);
    return out;
}

long InputScript::LastFrame() const {
    return events_.empty() ? -1 : events_.back().frame;
}

}  // namespace plat
