#pragma once
// A plain-text list of timed touches and keys, replayed frame by frame by either platform.
// One event a line: the frame number it happens in, a verb, and its arguments:
//
//   <frame> down <pointer> <x> <y>     a finger (or the mouse, pointer 0) goes down
//   <frame> move <pointer> <x> <y>     it moves while down
//   <frame> up <pointer>               it lifts
//   <frame> key menu|back              the menu or the back key is pressed
//   <frame> key undo|redo              undo or redo, as Ctrl+Z and Ctrl+Shift+Z do
//   <frame> key return|backspace       Return or Backspace, while a text is being typed
//   <frame> text "<characters>"        characters typed, while a text is being typed; inside
//                                      the quotes \" is a quote and \\ a backslash
//   <frame> orient <0..3>              the device turns (0 landscape, 1 portrait, ...)
//   <frame> resize <w> <h>             the window changes size
//   <frame> pause                      the app goes to the background and comes back
//   <frame> quit                       the app is closed
//   <frame> dump                       the app writes its state dump now, as --dump FILE
//                                      names it with "." and the frame number added
//   <frame> follow <path>              from this frame on, the player waits for the file at
//                                      path; once it is there, its touches and keys are
//                                      played too, their frames counted from the frame after
//                                      the one it was found in. A later follow replaces one
//                                      that still waits. Whoever writes the file writes it
//                                      elsewhere and renames it into place, so that it is
//                                      never read half written; it may not dump or follow.
//
// A # starts a comment, on a line of its own or after an event (not inside a text's quotes);
// blank lines are ignored.
// Frames count from 0, the first frame.

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/Platform.h"

namespace plat {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Key, Orient, Resize, Pause, Quit, Text, Dump, Follow };
    long frame = 0;
    Kind kind = Kind::Down;
    int pointer = 0;  // Down, Move, Up
    float x = 0, y = 0;
    int code = 0;  // Key: key code; Orient: orientation
    int w = 0, h = 0;
    // Text: what is typed, as the platform hands typing on (Return '\n', Backspace '\b');
    // Follow: the path.
    std::string text;
};

class InputScript {
  public:
    // Reads the script; on a malformed line returns false, and error names the line, its
    // number and what is wrong with it, and the script stays as it was.
    bool Parse(const std::string& text, std::string* error);
    // A script is a regular file of at most kMaxBytes; a pipe, a folder or a device is refused.
    bool Load(const std::string& path, std::string* error);
    static constexpr size_t kMaxBytes = size_t{16} << 20;
    // The events of one frame, in file order.
    std::vector<ScriptEvent> EventsAt(long frame) const;
    long LastFrame() const;
    bool Empty() const { return events_.empty(); }
    // Adds the events of another script, each `offset` frames later.
    void Merge(const InputScript& more, long offset);
    // Whether any event is a dump or a follow.
    bool DumpsOrFollows() const;

  private:
    std::vector<ScriptEvent> events_;
};

// What a replayed script acts on: the platform playing it.
class ScriptTarget {
  public:
    virtual ~ScriptTarget() = default;
    // A scripted pointer changed. Called once for every event, never for a frame's sum, so
    // that a press and a release in one frame reach the platform's PointerLatch as two
    // transitions and the app sees the tap.
    virtual void ScriptPointer(int index, const rt::PointerState& s) = 0;
    virtual void ScriptKey(int code) = 0;
    virtual void ScriptOrient(int code) = 0;
    // In pixels, as the window's renderer counts them.
    virtual void ScriptResize(int w, int h) = 0;
    virtual void ScriptPause() = 0;
    virtual void ScriptQuit() = 0;
    // Typed characters; taken only while the platform's text entry is on, as typing is.
    virtual void ScriptText(const std::string& text) = 0;
};

// Plays a script for a platform: both platforms apply scripted events through this one path.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
    // Applies the events of one frame, in file order.
    void Play(long frame, ScriptTarget& target);
    // The scripted pointers as the events so far left them (an `up` keeps its position).
    rt::PointerState Pointer(int index) const;
    bool AnyDown() const { return pointers_[0].down || pointers_[1].down; }

  private:
    // Looks for the file a follow waits for; plays it from the next frame once it is there.
    void TryFollow(long frame, ScriptTarget& target);
    InputScript script_;
    rt::PointerState pointers_[2];
    std::string following_;
};

}  // namespace plat
