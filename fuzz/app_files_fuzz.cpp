// libFuzzer target: the saved table and a saved layout read back on a whole device.
//
// Input: [mode u8] and then the file. Mode bit 0 picks the file: 0 the table's autosave
// (restored as entering the table room does), 1 a saved layout (loaded as its menu button
// does). Bit 1 picks how the rest is read: 0 a map written as lines "key=value" (a value in
// brackets is a list of numbers "[1,2,3]", one that reads whole as a number is a number,
// anything else a text), which is then encoded as the app writes its files, so that the
// checksum holds and the fuzzer reaches the checks of every key; 1 the file's bytes as
// they are. Whatever the file holds, the device must hold together, and a table it took
// must be written again as a file its own reader takes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "game/Game.h"
#include "game/PlayerTable.h"
#include "net/Network.h"
#include "platform/HeadlessPlatform.h"
#include "runtime/MapFile.h"
#include "shell/Start.h"
#include "storage/Autosave.h"
#include "storage/Layouts.h"
#include "storage/TableMap.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "ui/Input.h"
#include "ui/Popup.h"

namespace {

constexpr const char* kLayout = "Fuzzed";

void Check(bool ok) {
    if (!ok) std::abort();
}

// A value as the line gives it.
rt::Value ValueOf(std::string_view text) {
    if (!text.empty() && text.front() == '[') {
        std::vector<double> list;
        std::string rest(text.substr(1));
        const char* p = rest.c_str();
        while (*p && *p != ']') {
            char* end = nullptr;
            const double n = std::strtod(p, &end);
            if (end == p) break;
            list.push_back(n);
            p = end;
            if (*p == ',') ++p;
        }
        return rt::Value(list);
    }
    const std::string s(text);
    char* end = nullptr;
    const double n = std::strtod(s.c_str(), &end);
    if (!s.empty() && end && *end == '\0') return rt::Value(n);
    return rt::Value(s);
}

std::vector<uint8_t> MapFileOf(std::string_view text) {
    rt::DsMap map;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        map.Set(std::string(line.substr(0, eq)), ValueOf(line.substr(eq + 1)));
    }
    return rt::EncodeMapFile(map);
}

struct Device {
    Device() {
        folder = std::filesystem::temp_directory_path() /
                 ("tavlio-files-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        platform = std::make_unique<plat::HeadlessPlatform>(180, 320, TAVLIO_ASSET_DIR);
        GameConfig config;
        config.storageRoot = folder.string();
        config.seed = 1;
        config.broadcastAddr = "127.255.255.255";
        config.addrServ = "127.0.0.1";
        config.portBase = 39100;
        game = std::make_unique<Game>(*platform, config);
        std::string error;
        Check(ScrBoot(*game, &error));
        for (int i = 0; i < 2000 && game->Room() != RoomTable; ++i) game->RunFrame();
        Check(game->Room() == RoomTable);
    }
    ~Device() {
        game.reset();
        platform.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // What one input left (pop-ups, notices, reports, files set aside) is not kept for the
    // next, so that memory and the folder stay flat.
    void Reset() {
        Game& g = *game;
        for (ObjPopupParent* p : g.All<ObjPopupParent>()) g.Destroy(*p);
        for (ObjNotify* n : g.All<ObjNotify>()) g.Destroy(*n);
        for (ObjInput* in : g.All<ObjInput>()) g.Destroy(*in);
        ScrMsgQueueClear(g);
        g.Reports.clear();
        g.RunFrame();
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                std::filesystem::remove(e.path(), ec);
    }

    void CheckState() {
        Game& g = *game;
        Check(g.PGrid.Height() >= 1 && g.PGrid.Width() == PCol::Count);
        Check(g.TableW >= 1 && g.TableW <= 4000 && g.TableH >= 1 && g.TableH <= 4000);
        Check(std::isfinite(g.TableView.w) && std::isfinite(g.TableView.h));
        Check(g.TableView.w > 0 && g.TableView.h > 0);
        for (const ObjHand* h : g.All<ObjHand>()) Check(h->HandNumber >= 1);
        // What the device now holds is written as a table its reader takes again.
        Check(ScrCheckTableMap(ScrTableToMap(g)).empty());
        SavedTable layout;
        Check(ScrReadTableMap(ScrLayoutToMap(g), TableKind::Layout, layout).empty());
    }

    std::filesystem::path folder;
    std::unique_ptr<plat::HeadlessPlatform> platform;
    std::unique_ptr<Game> game;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Device device;
    if (size < 1) return 0;
    device.Reset();
    Game& g = *device.game;
    const bool layout = (data[0] & 1) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<uint8_t> bytes =
        (data[0] & 2) != 0 ? std::vector<uint8_t>(rest.begin(), rest.end()) : MapFileOf(rest);
    const std::string file = layout ? ScrLayoutFile(kLayout) : std::string(AutosaveFile);
    Check(g.Files.Save(file, bytes));
    if (layout)
        ScrLoadSetup(g, kLayout);
    else
        ScrLoadTable(g);
    device.CheckState();
    // The frames after it lay out the hands and play what the load started.
    for (int i = 0; i < 3; ++i) g.RunFrame();
    g.FlushSaves();
    device.CheckState();
    return 0;
}
