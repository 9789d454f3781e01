/*
 * Flattens one running device into text that two runs can be compared by. Header lines for room,
 * window, view, table and network come first, then a line per player row and a line per live
 * instance. Everything is appended to a single string: a line opens with a word for what it shows,
 * and each field helper puts a space in front of its own pair. Instances add what is special to
 * their kind through Describe.
 */
#include "game/Dump.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <typeinfo>

namespace {

std::string Number(double v) {
    // Spelled out here because C libraries differ in how they print these, for example "nan" or
    // "-nan". Only a NaN is unequal to itself.
    if (!std::isfinite(v)) return v != v ? "nan" : (v > 0 ? "inf" : "-inf");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // Trimming zeros stops at the point, so 2.500 ends as "2.5", while 100.000 is left as "100."
    // and loses the point here.
    if (s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0004 prints as "-0.000" and is trimmed to "-0"; it must read the
    // same as zero.
    if (s == "-0") s = "0";
    return s;
}

std::string RoomName(rt::RoomId room) {
    switch (room) {
        case RoomOrient:
            return "orient";
        case RoomInit:
            return "init";
        case RoomTitle:
            return "title";
        case RoomTable:
            return "table";
        default:
            return std::to_string(room);
    }
}

// The kind's class name as written in its declaration, without its namespaces.
std::string KindName(const rt::Instance& inst) {
    const char* mangled = typeid(inst).name();
    int status = 0;
    // With no buffer given, the result is allocated with malloc and belongs to this function. On
    // failure the mangled name stands in, and freeing a null pointer does nothing.
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : mangled;
    std::free(plain);
    const auto colons = out.rfind("::");
    return colons == std::string::npos ? out : out.substr(colons + 2);
}

}  // namespace

void ScrDumpField(std::string& out, const char* name, double value) {
    out += ' ';
    out += name;
    out += '=';
    out += Number(value);
}

void ScrDumpField(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += '=';
    out += value;
}

std::string ScrDumpState(const Game& g) {
    std::string out;
    out += "room " + RoomName(g.Room()) + "\n";
    out += "window";
    ScrDumpField(out, "w", g.P.WindowW());
    ScrDumpField(out, "h", g.P.WindowH());
    ScrDumpField(out, "orient", g.Orient);
    out += "\nview";
    const rt::View& v = g.TableView;
    ScrDumpField(out, "x", v.x);
    ScrDumpField(out, "y", v.y);
    ScrDumpField(out, "w", v.w);
    ScrDumpField(out, "h", v.h);
    ScrDumpField(out, "angle", v.angle);
    out += "\ntable";
    ScrDumpField(out, "w", g.TableW);
    ScrDumpField(out, "h", g.TableH);
    out += "\nnet";
    // A scoped enum does not convert to double by itself, hence the casts; a host shows as role=2.
    ScrDumpField(out, "role", static_cast<int>(g.NetType));
    ScrDumpField(out, "wait", static_cast<int>(g.ServerWait));
    ScrDumpField(out, "host", g.HostName);
    out += '\n';
    for (int row = 0; row < g.PGrid.Height(); ++row) {
        out += "player";
        ScrDumpField(out, "id", g.PGrid.Get(PCol::Id, row).Number());
        ScrDumpField(out, "name", g.PGrid.Get(PCol::Name, row).Text());
        ScrDumpField(out, "hand", g.PGrid.Get(PCol::Hand, row).Number());
        ScrDumpField(out, "msg", g.PGrid.Get(PCol::ClientMsgNum, row).Number());
        ScrDumpField(out, "deal", g.PGrid.Get(PCol::Deal, row).Number());
        // Only watchers say so: the dumps of games without them stay as they were.
        if (g.PGrid.Get(PCol::Watch, row).Number() == 1) ScrDumpField(out, "watch", 1);
        out += '\n';
    }
    for (const rt::Instance* inst : g.All<rt::Instance>()) {
        out += KindName(*inst);
        ScrDumpField(out, "x", inst->x);
        ScrDumpField(out, "y", inst->y);
        ScrDumpField(out, "angle", inst->angle);
        ScrDumpField(out, "depth", inst->depth);
        ScrDumpField(out, "visible", inst->visible ? 1 : 0);
        inst->Describe(out);
        out += '\n';
    }
    return out;
}

bool ScrDumpStateToFile(const Game& g, const std::string& path) {
    // Written beside and renamed into place: whoever watches for the dump while the app runs
    // (a test steering it) never reads half of one.
    const std::string part = path + ".part";
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << ScrDumpState(g);
    f.close();
    // Closing flushes the last bytes, so a full disk may only show in the stream now. The rename
    // is skipped after a failed write, which leaves an earlier dump at path as it was.
    if (!f || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}
