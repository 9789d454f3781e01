#include "shell/Start.h"

#include <algorithm>
#include <cmath>

#include "game/Dump.h"
#include "game/PlayerTable.h"
#include "game/Text.h"
#include "game/View.h"
#include "input/Pointer.h"
#include "input/TwoFinger.h"
#include "net/Hosting.h"
#include "net/Network.h"
#include "net/Transport.h"
#include "shell/Orient.h"
#include "shell/Wiring.h"
#include "storage/Autosave.h"
#include "storage/Files.h"
#include "storage/Presets.h"
#include "table/Hands.h"
#include "table/TableLayer.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/MenuButtons.h"
#include "ui/Menus.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"
#include "ui/UndoChip.h"

namespace {

// The ids this device draws for itself lie above every id the rendezvous server gives.
constexpr int64_t TempIdLow = 4026531840;   // 0xF0000000
constexpr int64_t TempIdHigh = 4294967295;  // 0xFFFFFFFF
// Player ids are 32-bit unsigned numbers.
constexpr double PlayerIdHigh = 4294967295.0;
constexpr size_t MaxNameLen = 20;

int64_t NewTempId(Game& g) {
    return g.Rng.Int(TempIdLow, TempIdHigh);
}

// Fills in every settings key the map lacks, in the order of the settings table.
void AddMissingSettings(Game& g) {
    auto add = [&](const char* key, rt::Value v) {
        if (!g.MapSettings.Has(key)) g.MapSettings.Set(key, std::move(v));
    };
    add("MyName", "");
    add("HandLayout", 0);
    add("MyId", 0);
    if (!g.MapSettings.Has("TempId")) g.MapSettings.Set("TempId", NewTempId(g));
    add("TableLock", 1);
    add("HandView", 0);
    add("GotId", 0);
    add("Jokers", 0);
    add("Tutorial", 0);
}

// A server id kept without ever having been accepted as a host is dropped; an accepted
// one becomes the id in use.
void ReconcileIds(Game& g) {
    const double myId = g.Setting("MyId");
    if (myId != 0 && g.Setting("GotId") == 0) {
        g.MapSettings.Set("TempId", NewTempId(g));
        g.MapSettings.Set("MyId", 0);
    } else if (myId != 0) {
        g.MapSettings.Set("TempId", myId);
    }
}

bool WholeIn(const rt::Value* v, double lo, double hi) {
    return v && v->IsNumber() && std::isfinite(v->num) && v->num >= lo && v->num <= hi &&
           v->num == std::floor(v->num);
}

// Every setting read from the file is held to the bounds its users need, so that a value
// out of range (a file edited by hand, or written by a faulty build) can neither reach the
// player table nor make the autosave write what its restore refuses. A bad id is drawn
// afresh, any other bad value takes its default; each is reported.
void CheckSettings(Game& g) {
    rt::DsMap& m = g.MapSettings;
    auto fix = [&](const char* key, rt::Value v, const char* what) {
        const rt::Value* old = m.Get(key);
        g.Report(std::string("The setting \"") + key + "\" held " + rt::ValueShown(*old) +
                 ", out of range; " + what);
        m.Set(key, std::move(v));
    };
    auto flag = [&](const char* key, double lo, double hi, double def) {
        const rt::Value* v = m.Get(key);
        if (v && !WholeIn(v, lo, hi)) fix(key, def, "it takes its default");
    };
    if (const rt::Value* v = m.Get("MyName"); v && (!v->IsText() || v->text.size() > MaxNameLen))
        fix("MyName", "", "the name is cleared");
    flag("HandLayout", 0, 0, 0);
    if (const rt::Value* v = m.Get("MyId"); v && !WholeIn(v, 0, PlayerIdHigh)) {
        // A server id that cannot be one is dropped with the claim that it was accepted.
        fix("MyId", 0, "no server id is kept");
        m.Set("GotId", 0);
    }
    if (const rt::Value* v = m.Get("TempId"); v && !WholeIn(v, 1, PlayerIdHigh))
        fix("TempId", NewTempId(g), "a new id is drawn");
    flag("TableLock", 0, 1, 1);
    flag("HandView", 0, 1, 0);
    flag("GotId", 0, 1, 0);
    flag("Jokers", 0, 1, 0);
    flag("Tutorial", 0, 4, 0);
}

void LoadSettings(Game& g) {
    rt::MapFileLoad load = g.Files.LoadMap("favicon.ico", rt::kSettingsFileMaxBytes);
    if (load.status == rt::MapFileStatus::Ok) {
        g.MapSettings = std::move(load.map);
    } else {
        if (load.status == rt::MapFileStatus::Damaged)
            g.Report("The settings file was damaged and has been set aside (" +
                     (load.movedTo.empty() ? std::string("left in place") : load.movedTo) +
                     "): " + load.message);
        if (load.status == rt::MapFileStatus::Unreadable)
            g.Report(
                "The settings file cannot be read and is not replaced; settings are not "
                "saved until it can be read: " +
                load.message);
        g.MapSettings = rt::DsMap();
    }
}

void SetTableSize(Game& g) {
    g.TableW = g.TableH = ScrTableSideFor(g.WinW, g.WinH);
    g.MaxTable = std::max(g.TableW, g.TableH);
    g.ViewExtra = (std::hypot(g.TableW, g.TableH) - g.MaxTable) * 0.5;
}

}  // namespace

double ScrGuiScaleFor(double winW, double winH, double dpi) {
    const double S = std::min(winW, winH);
    const double R = S / 720.0;
    if (dpi <= 0) return R;
    const double inches = S / dpi;
    return std::min(R, R * std::max(0.5, 2.25 / inches));
}

double ScrTableSideFor(double winW, double winH) {
    // A window reported as empty (minimised) is taken as one pixel across, so that the
    // table always has a size.
    return std::clamp(std::min(winW, winH), 1.0, 1200.0) * 1.2;
}

void ScrTellTableLoad(Game& g, TableLoad load) {
    // The loss of a table is never silent: on a phone nobody reads the log.
    if (load == TableLoad::KeptAside)
        ScrPopUp(g, PopupKind::Popup, rt::None, -1, -1, 0, TableKeptAsideText);
    else if (load == TableLoad::LeftInPlace)
        ScrPopUp(g, PopupKind::Popup, rt::None, -1, -1, 0, TableLeftInPlaceText);
}

int ScrPointerValue(bool downNow, int previous) {
    return (downNow ? 2 : 0) - (previous > 0 ? 1 : 0);
}

void ScrTableViewSize(double winW, double winH, double roomSide, double& viewW, double& viewH) {
    const double R = 1.25 * roomSide;
    const double A = std::min(winH, R), B = std::min(winW, R);
    viewW = std::min(A, winW / winH * B);
    viewH = std::min(B, winH / winW * A);
}

void ScrEveryGameSetup(Game& g, int Randomise, int AntiAliasCap, int VSync, int TexInterpolation,
                       int OffScreen) {
    // Every launch differs unless a fixed seed was asked for (tests and replays).
    if (Randomise == 1 && g.Config.seed == 0)
        g.Rng.Seed(static_cast<uint64_t>(g.P.Now() * 1000.0) ^ 0x9E3779B97F4A7C15ull);
    // The display's mask of multisample levels, capped as a number; our renderers offer
    // none, so the level is 0 and vector images are smoothed instead.
    constexpr int DisplayMultisampleMask = 0;
    const int mask = std::min(DisplayMultisampleMask, AntiAliasCap);
    g.MultisampleLevel = (mask & 8) ? 8 : (mask & 4) ? 4 : (mask & 2) ? 2 : 0;
    g.VectorSmoothing = g.MultisampleLevel == 0 ? 1 : 0;
    g.VSync = VSync;
    g.TexInterpolation = TexInterpolation;
    g.P.Render().SetSmoothing(TexInterpolation == 1);
    g.AutoDrawTable = OffScreen == 1;
}

void ScrBegin(Game& g) {
    ScrEveryGameSetup(g, 1, 8, 0, 1, 1);

    g.KeyboardExt = ScrKeyboardExtRule(g.P.SystemName(), g.P.SystemVersion(), g.P.InTestRunner());
    if (g.KeyboardExt == 1) g.Keyboard.Init();

    // Nothing writes yet: what a temporary file holds now is a write cut off by a crash.
    for (const char* folder : {"", "SaveFiles", "HostBuff"}) g.Files.RemoveTemporaries(folder);
    // A pipe or another special file among the message stores would block the first read
    // of its name: it is no message this app kept.
    for (const char* folder : {"TempBuff", "HostBuff"})
        for (const auto& [name, why] : g.Files.RemoveOddFiles(folder))
            g.Report(why.empty() ? std::string("Removed ") + folder + "/" + name +
                                       ", which is not a file that messages are kept in."
                                 : std::string("Could not remove ") + folder + "/" + name +
                                       ", which is not a file that messages are kept in: " + why);
    LoadSettings(g);
    CheckSettings(g);
    AddMissingSettings(g);
    ReconcileIds(g);

    // Every other global starts at the value given where it is declared (game/Game.h);
    // these follow from the platform, the configuration and the settings.
    ScrDeleteAllFiles(g, "TempBuff/");

    g.WinW = g.P.WindowW();
    g.WinH = g.P.WindowH();
    g.TableClearColour = g.BgCol;
    SetTableSize(g);

    g.Shader = g.P.Render().SupportsPremultiplied() ? 1 : 0;

    ScrPlayerRowReset(g);

    g.GuiScale = ScrGuiScaleFor(g.WinW, g.WinH, g.P.Display().dpi);
    g.HandSpacing = 5 * g.SpriteW(g.Spr.SprCardBlank) * g.GuiScale;

    // What a step changes of the table or the player table is written at the end of that
    // step, whether a release, a key, a timer or an answer made it.
    g.KeepChanges = [](Game& game) {
        if (game.Room() == RoomTable) ScrSaveTableWhenDue(game);
    };

    g.SaveSettings();
    g.GotoRoom(RoomTitle);
}

// ---- ObjPreGame ----

void ObjPreGame::RoomStart(Game& g) {
    if (g.Room() == RoomOrient) alarm[0] = 2;  // lets the device settle its orientation
    if (g.Room() == RoomInit) ScrBegin(g);
}

void ObjPreGame::Alarm(Game& g, int n) {
    if (n == 0) g.GotoRoom(RoomInit);
}

// ---- ObjGame ----

void ObjGame::Create(Game&) {
    // The social login needs no set-up on our platforms.
}

void ObjGame::Step(Game& g) {
    g.ReportSaveFailures();
    // A desktop window resized without turning keeps its orientation code but changes
    // its sides: apply the orientation afresh so that the views and images fit again.
    const int W = g.P.WindowW(), H = g.P.WindowH();
    const int device = g.P.DeviceOrientation();
    if (seenW_ != 0 && (W != seenW_ || H != seenH_) && device == g.Orient) g.Orient = -1;
    seenW_ = W;
    seenH_ = H;

    if (device != g.Orient) g.Orient = ScrOrientChange(g, device);

    if (g.P.TakeResumed()) alarm[0] = 1;

    if (g.Facebook == 1) {
        const std::string status = g.P.LoginStatus();
        if (status == "IDLE" || status == "FAILED") {
            g.Facebook = 0;
        } else if (status == "AUTHORISED") {
            g.Facebook = 0;
            g.P.OpenFeedDialog({{"picture", g.Config.shareImage},
                                {"link", g.Config.storeLink},
                                {"name", "Tavlio"},
                                {"caption", "One card app to rule them all!"},
                                {"description", "Every playing card game on mobile online!"}});
        }
    }

    // An invitation followed (an address naming a host) opens the join flow once the table
    // shows with nothing in front of it, on a device that plays alone.
    if (g.Room() == RoomTable && g.NetType == NetRole::Alone && g.ServerWait == NetWait::Nothing &&
        ScrTutorialOverlay(g) == rt::None && !ScrMenuIsOpen(g) && !ScrPopupShown(g) &&
        !g.First<ObjInput>()) {
        if (const std::string host = g.P.TakeJoinName(); !host.empty() && ScrNetworkGamesHere(g))
            ScrNetJoinInvited(g, host);
    }

    if (g.P.KeyPressed(rt::KeyMenu)) ScrPressMenu(g);
    if (g.P.KeyPressed(rt::KeyBack)) ScrPressBack(g);
    ScrUndoStep(g);

    const bool down = g.P.Pointer(0).down || g.P.Pointer(1).down;
    if (calmFrames_ > 0) {
        --calmFrames_;
        if (down && g.MouseButton <= 0) swallow_ = true;
    }
    if (swallow_) {
        if (!down) swallow_ = false;
        g.MouseButton = g.MouseButton2 = 0;
        return;
    }
    g.MouseButton = ScrPointerValue(g.P.Pointer(0).down, g.MouseButton);
    g.MouseButton2 = ScrPointerValue(g.P.Pointer(1).down, g.MouseButton2);
    ScrMouseEvent(g, g.MouseButton + 4 * g.MouseButton2);
    // The wheel scrolls an open menu, and zooms the table otherwise.
    if (const float w = g.P.Wheel(); w != 0 && !ScrMenuWheel(g, w))
        ScrWheelZoom(g, w, g.P.Pointer(0).x, g.P.Pointer(0).y);
    ScrMenuPageKeys(g);
}

void ObjGame::Alarm(Game& g, int n) {
    if (n == 0) {
        g.TableRedraw = true;
        ScrGuiDrawEnable(g, 1);
        if (g.NetType == NetRole::Client) ScrJoinAgain(g);
    } else if (n == 2) {
        if (g.ViewFeedback == 1) ScrMenuFeedback(g);
    }
}

void ObjGame::RoomStart(Game& g) {
    g.Orient = -1;
    g.WinW = g.P.WindowW();
    g.WinH = g.P.WindowH();
    seenW_ = g.WinW;
    seenH_ = g.WinH;
    g.TableRedraw = true;
    g.AutoDrawTable = true;
    if (g.Room() != RoomTable) return;

    g.AutoDrawTable = false;
    // A tap made just as the title ended by itself was meant for the title.
    calmFrames_ = g.TitleTimedOut ? Game::Frames(0.3) : 0;
    g.TitleTimedOut = false;
    double vw = 0, vh = 0;
    ScrTableViewSize(g.WinW, g.WinH, std::max(Game::TableRoomW, Game::TableRoomH), vw, vh);
    g.TableView.w = vw;
    g.TableView.h = vh;
    g.TableView.x = (g.TableW - vw) / 2;
    g.TableView.y = (g.TableH - vh) / 2;
    g.TableView.angle = 0;

    g.PGrid.Resize(PCol::Count, 1);
    g.PGrid.Set(PCol::Hand, 0, 0);
    ScrTellTableLoad(g, ScrLoadTable(g));
    // A table just laid out or read is written at the end of the next step, as after a move: a
    // fresh pack is then the one the next start finds.
    g.TableSaveDue = true;
    ScrCreateSignal(g, g.WinW, g.WinH);
    if (g.Setting("Tutorial") == 0) {
        ScrPresetLayouts(g);
        ScrTutorialStart(g);
    }
    alarm[2] = 2;
}

void ObjGame::GameEnd(Game& g) {
    g.KeepList.Clear();
}

// ---- ObjTitle ----

void ObjTitle::Create(Game& g) {
    sprite = g.Spr.BgTitle;
    const double big = std::max(g.TableView.w, g.TableView.h);
    const double small = std::min(g.TableView.w, g.TableView.h);
    xscale = big / g.SpriteW(sprite);
    yscale = small / g.SpriteH(sprite);
    angle = 0;
    alarm[0] = Game::Frames(6);
}

void ObjTitle::Step(Game& g) {
    // While the question before quitting is open, taps answer it and the title waits; after
    // a "No" it stays its full time again.
    if (g.First<ObjPopupParent>()) {
        alarm[0] = Game::Frames(6);
        return;
    }
    if (g.MouseButton == -1) {
        alarm[0] = 1;
        Tapped = true;
    }
}

void ObjTitle::Alarm(Game& g, int n) {
    if (n != 0) return;
    g.TitleTimedOut = !Tapped;
    g.GotoRoom(RoomTable);
}

void ObjTitle::Reorient(Game& g, int w, int h) {
    const rt::View& v = g.TableView;
    y = v.h / 2;
    const double iw = g.SpriteW(sprite), ih = g.SpriteH(sprite);
    if (w >= h) {
        xscale = v.w / iw;
        yscale = v.h / ih;
        angle = 0;
    } else {
        // Turned a quarter to fill the tall view. A negative y scale on top of the turn
        // would mirror the title, so the scale stays positive.
        xscale = v.h / iw;
        yscale = v.w / ih;
        angle = 270;
    }
}

void ObjTitle::Describe(std::string& out) const {
    ScrDumpField(out, "xscale", xscale);
    ScrDumpField(out, "yscale", yscale);
}

void ObjTitle::DrawTable(Game& g) {
    g.DrawSelf(*this);
}

void ObjTitle::DrawTop(Game& g) {
    g.DrawSprite(g.Spr.SprCreatedBy, 0, 0, g.WinH);
}

// ---- rooms ----

void ScrDefineRooms(Game& g) {
    g.DefineRoom(RoomOrient, [](Game& g) { g.Create<ObjPreGame>(0, 0); });
    g.DefineRoom(RoomInit, [](Game& g) { g.Create<ObjPreGame>(0, 0); });
    g.DefineRoom(RoomTitle, [](Game& g) {
        // The title room's view: its width is fixed, its height follows the window.
        g.TableView = {0, 0, Game::TitleViewW,
                       Game::TitleViewW * g.P.WindowH() / std::max(1, g.P.WindowW()), 0};
        g.Create<ObjGame>(0, 0);
        g.Create<ObjTitle>(Game::TitleViewW / 2, g.TableView.h / 2);
        ScrCreateFeedbackIcon(g);
    });
    g.DefineRoom(RoomTable, [](Game& g) {
        g.Create<ObjGame>(0, 0);
        ScrCreateTableLayers(g);
        ScrCreateUdpServ(g);
        ScrCreateOptions(g);
    });
}

bool ScrBoot(Game& g, std::string* error) {
    ScrWireLayers(g);
    if (!g.LoadSprites(g.P.AssetDir(), error)) return false;
    if (!ScrTextSetup(g, error)) return false;
    auto find = [&](const char* name) {
        const int i = g.SpriteIndex(name);
        if (i < 0) g.Report(std::string("missing image ") + name);
        return i;
    };
    Sprites& s = g.Spr;
    s.SprCardBlank = find("SprCardBlank");
    s.BgOverlay = find("BgOverlay");
    s.BgTitle = find("BgTitle");
    s.SprCreatedBy = find("SprCreatedBy");
    s.SprTableCorner = find("SprTableCorner");
    s.SprTableSide = find("SprTableSide");
    s.SprDeckOutline = find("SprDeckOutline");
    ScrDefineRooms(g);
    g.Start(RoomOrient);
    return true;
}
