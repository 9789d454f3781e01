#pragma once
// Helpers for tests of what the user is told and asked: an instance that records the
// answers it receives, and scans of the screen for the dark ink of the bitmap text.

#include <string>
#include <vector>

#include "game/Game.h"
#include "runtime/Instance.h"
#include "tests/support/TestDevice.h"

// Receives pop-up answers (the scripts "TestYes" and "TestNo" record "yes:<arg>" and
// "no:<arg>") and text-input answers (each timer records "<n>:<ReturnText>" and the frame).
struct ObjAsker : rt::Instance {
    std::vector<std::string> Got;
    std::vector<uint64_t> GotFrame;
    void Alarm(Game& g, int n) override;
};

// Defines the scripts "TestYes" and "TestNo".
void DefineTestScripts(Game& g);

// A device at the table of a player who has seen the tutorial.
TestDeviceOptions TableOptions(int w = 720, int h = 1280);
void WalkToTable(TestDevice& d);

// The bounding box of the text's ink (dark pixels) inside a rectangle; empty when none.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
    double CentreX() const { return (left + right) / 2.0; }
    double CentreY() const { return (top + bottom) / 2.0; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};
bool IsInk(uint32_t argb);
InkBox FindInk(TestDevice& d, int x0, int y0, int x1, int y1);
