/*
 * Collects the answers a game gives to pop-ups and text input, and finds dark text in a rendered
 * frame. The two scripts and ObjAsker::Alarm append to one Got list, so a test reads the answers
 * in the order they arrive. FindInk asks the device for pixels and lets IsInk judge them.
 */
#include "tests/support/UiProbe.h"

#include <algorithm>
#include <stdexcept>

#include "ui/Popup.h"

void ObjAsker::Alarm(Game& g, int n) {
    Got.push_back(std::to_string(n) + ":" + g.ReturnText);
    // Pop-up answers add no frame, so GotFrame's indexes match Got's only while no pop-up has
    // answered.
    GotFrame.push_back(g.FrameCount());
}

void DefineTestScripts(Game& g) {
    ScrPopupScript(g, "TestYes", [](Game&, rt::Instance& self, const rt::Value& arg) {
        if (auto* a = dynamic_cast<ObjAsker*>(&self)) a->Got.push_back("yes:" + arg.Text());
    });
    ScrPopupScript(g, "TestNo", [](Game&, rt::Instance& self, const rt::Value& arg) {
        if (auto* a = dynamic_cast<ObjAsker*>(&self)) a->Got.push_back("no:" + arg.Text());
    });
}

TestDeviceOptions TableOptions(int w, int h) {
    TestDeviceOptions o;
    o.w = w;
    o.h = h;
    return o;
}

void WalkToTable(TestDevice& d) {
    // A returning player: the first-run panels were dismissed on an earlier day.
    if (!d.RunUntilRoom(RoomTitle)) throw std::runtime_error("no title room");
    d.G().SetSetting("Tutorial", 1);
    d.GoToTable();
}

bool IsInk(uint32_t argb) {
    const int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    // The brightest channel decides: 0x595959 (89) is ink, while pure red (255) is not.
    return std::max({r, g, b}) < 90;
}

InkBox FindInk(TestDevice& d, int x0, int y0, int x1, int y1) {
    InkBox box;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!IsInk(d.Pixel(x, y))) continue;
            ++box.count;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}
