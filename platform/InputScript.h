#pragma once
// A plain-text list of timed touches and keys, replayed frame by frame by either platform.
// One event a line: the frame number it happens in, a verb, and its arguments:
//
//   <frame> down <pointer> <x> <y>     a finger (or the mouse, pointer 0) goes down
//   <frame> move <pointer> <x> <y>     it moves while down
//   <frame> up <pointer>               it lifts
//   <frame> key menu|back              the menu or the back key is pressed
//   <frame> orient <0..3>              the device turns (0 landscape, 1 portrait, ...)
//   <frame> resize <w> <h>             the window changes size
//   <frame> pause                      the app goes to the background and comes back
//   <frame> quit                       the app is closed
//
// Blank lines and lines starting with # are ignored. Frames count from 0, the first frame.

#include <string>
#include <vector>

namespace plat {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Key, Orient, Resize, Pause, Quit };
    long frame = 0;
    Kind kind = Kind::Down;
    int pointer = 0;  // Down, Move, Up
    float x = 0, y = 0;
    int code = 0;  // Key: key code; Orient: orientation
    int w = 0, h = 0;
};

class InputScript {
  public:
    // Reads the script; on a malformed line returns false with the line number in error.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);
    // The events of one frame, in file order.
    std::vector<ScriptEvent> EventsAt(long frame) const;
    long LastFrame() const;
    bool Empty() const { return events_.empty(); }

  private:
    std::vector<ScriptEvent> events_;
};

}  // namespace plat
