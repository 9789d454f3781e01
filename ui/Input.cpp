#include "ui/Input.h"

int ScrKeyboardExtRule(const std::string&, int, bool) {
    return 0;
}
std::string ScrCleanInput(const std::string& text) {
    return text;
}
bool ScrPinFromAnswer(const std::string&, int& Pin) {
    Pin = 0;
    return false;
}
void ScrGetInput(Game&, rt::Instance&, const std::string&, int, int, int, const std::string&,
                 const std::string&) {}
bool ScrInputBack(Game&) {
    return false;
}

void ObjInput::Create(Game&) {}
void ObjInput::Step(Game&) {}
void ObjInput::DrawTop(Game&) {}
void ObjInput::Reorient(Game&, int, int) {}
void ObjInput::Destroy(Game&) {}
void ObjInput::End(Game&) {}

void ObjName::Create(Game&) {}
void ObjName::Alarm(Game&, int) {}
void ObjName::Step(Game&) {}
void ObjName::DrawTop(Game&) {}
ObjName& ScrCreateName(Game& g, rt::InstId hand, double x, double y) {
    ObjName& n = g.Create<ObjName>(x, y);
    n.HandObj = hand;
    return n;
}
