#include "ui/LayoutMenu.h"

#include <algorithm>

#include "game/Dump.h"
#include "game/Talk.h"
#include "game/Text.h"
#include "table/Cards.h"
#include "ui/Popup.h"

namespace {

// The answer script of the question before a save: "Yes" asks for the name.
constexpr const char* SaveNameScript = "ScrGetSaveName";
// The answers of the question before a load: "Yes" loads, "No" closes the menu.
constexpr const char* LoadYesScript = "ScrLoadLayoutYes";
constexpr const char* LoadNoScript = "ScrLoadLayoutNo";

void DefineSaveNameScript(Game& g) {
    ScrPopupScript(g, SaveNameScript, [](Game& gg, rt::Instance& self, const rt::Value&) {
        // Find checks the id and the type again when the answer arrives; if the button has gone by
        // then, no name is asked and nothing is saved.
        if (ObjButtonSaveLayout* b = gg.Find<ObjButtonSaveLayout>(self.id)) ScrGetSaveName(gg, *b);
    });
}

void LoadNow(Game& g, const std::string& name) {
    ScrLoadSetup(g, name);
    ScrMenuClose(g);
}

void DefineLoadScripts(Game& g) {
    ScrPopupScript(g, LoadYesScript, [](Game& gg, rt::Instance& self, const rt::Value&) {
        if (ObjButtonLayoutLoad* b = gg.Find<ObjButtonLayoutLoad>(self.id)) LoadNow(gg, b->Name);
    });
    ScrPopupScript(g, LoadNoScript,
                   [](Game& gg, rt::Instance&, const rt::Value&) { ScrMenuClose(gg); });
}

// Everything of the open menu but the backdrop and this button goes.
void KeepOnly(Game& g, ObjMenuParent& keep) {
    for (ObjMenuParent* b : ScrMenuButtons(g))
        if (b != &keep) g.Destroy(*b);
    // Both ends of the backdrop's range move to the button that stays, so neither names a
    // destroyed one.
    if (ObjMenuBg* bg = ScrMenuBg(g)) bg->First = bg->Last = keep.id;
}

}  // namespace

void ObjButtonSaveLayout::Action(Game& g) {
    Pop(g);
    KeepOnly(g, *this);
    if (g.First<ObjHandCard>()) {
        DefineSaveNameScript(g);
        ScrPopUp(g, PopupKind::Question, rt::Value(id), rt::Value(SaveNameScript), NoScript,
                 rt::Value(-1), SaveLayoutQuestion);
    } else {
        ScrGetSaveName(g, *this);
    }
}

std::string ScrLayoutNameFromAnswer(const std::string& answer) {
    // A layout's name is its file's name: the signs that would lead out of the layout folder
    // become spaces, and dots cannot start it; every letter stays as typed.
    std::string name = answer;
    std::replace(name.begin(), name.end(), '/', ' ');
    std::replace(name.begin(), name.end(), '\\', ' ');
    name = ScrRemoveSpaces(name);
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
    return name.empty() ? NoNameEntered : name;
}

void ObjButtonSaveLayout::Alarm(Game& g, int n) {
    if (n != 0) return;
    // An empty answer does not stop the save: the layout is then written under the fallback name.
    ScrSaveSetup(g, ScrLayoutNameFromAnswer(g.ReturnText));
    ScrMenuClose(g);
}

void ObjButtonLoadLayout::Action(Game& g) {
    Pop(g);
    ScrMenuLayoutList<ObjButtonLayoutLoad>(g);
}

void ObjButtonDeleteLayout::Action(Game& g) {
    Pop(g);
    ScrMenuLayoutList<ObjButtonLayoutDelete>(g);
}

double ObjLayoutButton::NameHeight(Game& g) {
    const double h = DrawnH(g), w = DrawnW(g);
    double height = 0.8 * h;
    for (const ObjLayoutButton* b : g.All<ObjLayoutButton>()) {
        const double wide = b->Name.empty() ? 0 : ScrTextWidth(g, b->Name);
        if (wide > 0) height = std::min(height, 0.65 * w * TextSheetH / wide);
    }
    return height;
}

void ObjLayoutButton::DrawTop(Game& g) {
    ObjMenuParent::DrawTop(g);
    if (!Shown() || Name.empty()) return;
    const double w = DrawnW(g);
    // Beside the icon at the button's left end.
    ScrTextDraw(g, Name, NameHeight(g), 0.65 * w, 0, x + 0.13 * w, y);
}

void ObjLayoutButton::Describe(std::string& out) const {
    ObjMenuParent::Describe(out);
    ScrDumpField(out, "name", Name);
}

void ObjButtonLayoutLoad::Action(Game& g) {
    Pop(g);
    if (!g.First<ObjHandCard>()) {
        LoadNow(g, Name);
        return;
    }
    KeepOnly(g, *this);
    DefineLoadScripts(g);
    ScrPopUp(g, PopupKind::Question, rt::Value(id), rt::Value(LoadYesScript),
             rt::Value(LoadNoScript), rt::Value(-1), LoadLayoutQuestion);
}

void ObjButtonLayoutDelete::Action(Game& g) {
    Pop(g);
    ScrDeleteLayout(g, Name);
    ScrMenuClose(g);
}

void ScrMenuAddLayoutButtons(Game& g) {
    ScrMenuAdd<ObjButtonSaveLayout>(g);
    if (!ScrLayoutsExist(g)) return;
    ScrMenuAdd<ObjButtonLoadLayout>(g);
    ScrMenuAdd<ObjButtonDeleteLayout>(g);
}
