#include "ui/Popup.h"

void ScrPopupScript(Game& g, const std::string& name, PopupScriptFn fn) {
    g.PopupScripts[name] = std::move(fn);
}

void ObjPopupParent::Alarm(Game&, int) {}
void ObjPopupParent::DrawTop(Game&) {}
void ObjPopupParent::Reorient(Game&, int, int) {}
void ObjPopupParent::Destroy(Game&) {}
void ObjPopupParent::FitToWidth(Game&, int) {}
void ObjPopupParent::Bounds(const Game&, double& l, double& t, double& r, double& b) const {
    l = t = r = b = 0;
}
bool ObjPopupParent::Contains(const Game&, double, double) const {
    return false;
}
void ObjQuestion::DrawTop(Game&) {}

void ScrPopUp(Game&, PopupKind, const rt::Value&, const rt::Value&, const rt::Value&,
              const rt::Value&, const std::string&) {}
void ScrPopupAnswer(Game&, ObjPopupParent&, bool) {}
bool ScrPopupRelease(Game&, ObjPopupParent&, double, double) {
    return false;
}
bool ScrPopupBack(Game&) {
    return false;
}
ObjPopupParent* ScrPopupShown(Game&) {
    return nullptr;
}

void ScrMsgQueue(Game&, const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&,
                 const std::string&) {}
void ScrMsgDequeue(Game&) {}
void ScrMsgQueueClear(Game& g) {
    g.MsgGrid.Resize(5, 1);
}
int ScrMsgWaiting(const Game& g) {
    return g.MsgGrid.Height() - 1;
}

void ObjMsg::Create(Game&) {}
void ObjMsg::Step(Game&) {}
void ObjMsg::DrawTop(Game&) {}
void ObjMsg::Reorient(Game&, int, int) {}
bool ObjMsg::Contains(const Game&, double, double) const {
    return false;
}
void ScrCreateMsgBadge(Game&) {}
bool ScrMsgBadgeRelease(Game&, ObjMsg&, double, double) {
    return false;
}

void ObjNotify::Step(Game&) {}
void ObjNotify::DrawTop(Game&) {}
bool ObjNotify::Waiting(const Game&) const {
    return false;
}
ObjNotify& ScrNotify(Game& g, double X, double Y, const std::string&, double, double, double,
                     double, int LifeTime) {
    ObjNotify& n = g.Create<ObjNotify>(X, Y);
    n.LifeTime = LifeTime;
    return n;
}

void ObjArrow::Create(Game&) {}
void ObjArrow::Alarm(Game&, int) {}
void ObjArrow::Destroy(Game&) {}
void ObjArrow::DrawTop(Game&) {}
