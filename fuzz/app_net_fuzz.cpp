// libFuzzer target: datagrams into the app's network entry point, one device for the run.
//
// Input: [role u8][wait u8] and then records of [sender u8][length u8][length bytes]. The
// role makes the device alone, a host with one client or a client of a host; the wait byte
// picks what the network flow waits for. The sender picks the rendezvous server, the
// host, the client or a stranger (all on loopback, where the answers go). After every
// datagram the device's state must still hold together; after the input one frame runs,
// which fires due timers (the catch-up replays what was kept early) and frees what went.
// Answers are built but not sent (see Device).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "game/Game.h"
#include "game/PlayerTable.h"
#include "net/Network.h"
#include "net/Transport.h"
#include "platform/HeadlessPlatform.h"
#include "shell/Start.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "ui/Input.h"
#include "ui/Popup.h"

namespace {

constexpr int kHostPort = 40001, kClientPort = 40002, kStrangerPort = 40003;
constexpr int64_t kClientId = 4000000001;
const int kWaits[] = {0, -1, 1, 3, 4, 5, 6, 7, 8, 9};

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Device {
    Device() {
        folder = std::filesystem::temp_directory_path() /
                 ("tavlio-app-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        platform = std::make_unique<plat::HeadlessPlatform>(180, 320, TAVLIO_ASSET_DIR);
        GameConfig config;
        config.storageRoot = folder.string();
        config.seed = 1;
        config.broadcastAddr = "127.255.255.255";
        config.addrServ = "127.0.0.1";
        config.portBase = 39000;
        game = std::make_unique<Game>(*platform, config);
        std::string error;
        Check(ScrBoot(*game, &error));
        for (int i = 0; i < 2000 && game->Room() != RoomTable; ++i) game->RunFrame();
        Check(game->Room() == RoomTable);
        // The socket counts as open but is not: answers are built in full and then not
        // sent, since a fuzzed server message may name any address, and this build sends
        // only to loopback (it would stop at the first other address).
        game->SeverState = 1;
    }
    ~Device() {
        game.reset();
        platform.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void Reset(uint8_t role, uint8_t wait) {
        Game& g = *game;
        for (ObjPopupParent* p : g.All<ObjPopupParent>()) g.Destroy(*p);
        for (ObjNotify* n : g.All<ObjNotify>()) g.Destroy(*n);
        for (ObjInput* in : g.All<ObjInput>()) g.Destroy(*in);
        ScrMsgQueueClear(g);
        ScrClearTable(g);
        ScrPlayerRowReset(g);
        ScrHostBuffClear(g);
        // What one input sent is not kept for the next, so that memory stays flat.
        g.Files.DeleteAll("TempBuff");
        g.BufferMap.Clear();
        g.BufferBytes.clear();
        g.BufferPrivate.clear();
        g.BufferOnDisk.clear();
        g.BufferKeptBytes = 0;
        g.NetLinks.clear();
        g.NetAddrCount.clear();
        g.RejectedClients.Clear();
        g.MsgNumSend = 0;
        g.NetType = NetRole::Alone;
        g.ServerWait = kWaits[wait % (sizeof kWaits / sizeof kWaits[0])];
        g.HostAddress = "";
        g.HostPort = 0;
        g.HostName = "";
        g.MsgNumRcv = g.MsgMax = 0;
        g.PendingMap.Clear();
        g.PendingTimer.Clear();
        g.PendingSince.Clear();
        g.JoinNearUntil = 0;
        switch (role % 3) {
            case 1: {
                g.NetType = NetRole::Host;
                const int row = g.PGrid.AddRow();
                for (int c = 0; c < 9; ++c) g.PGrid.Set(c, row, 0);
                g.PGrid.Set(PCol::Id, row, static_cast<double>(kClientId));
                g.PGrid.Set(PCol::Name, row, "Bo");
                g.PGrid.Set(PCol::Addr, row, "127.0.0.1");
                g.PGrid.Set(PCol::Port, row, kClientPort);
                g.PGrid.Set(PCol::ClientMsgNum, row, 1);
                g.PGrid.Set(PCol::Deal, row, 1);
                LayTable(g);
                break;
            }
            case 2:
                g.NetType = NetRole::Client;
                g.HostAddress = "127.0.0.1";
                g.HostPort = kHostPort;
                g.HostId = 7;
                g.MsgNumRcv = 4;
                g.MsgMax = 4;
                break;
            default:
                break;
        }
    }

    // The host's table that a client's messages name: a deck of ten cards (NetId 1001), a
    // loose card (1002) and a seat of three cards. Their NetIds are fixed, so that the seeds
    // can name them whatever ids the run has given out.
    static void LayTable(Game& g) {
        ObjDeck& deck = ScrCreateDeck(g, 200, 200, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        deck.NetId = 1001;
        ObjCard& card = g.Create<ObjCard>(260, 200);
        card.ImgNum = 20;
        card.NetId = 1002;
        ObjHand& hand = ScrAddHand(g, kClientId, "Bo");
        hand.Pin = 1234;
        for (int n : {30, 31, 32}) {
            ObjHandCard& c = g.Create<ObjHandCard>(hand.x, hand.y);
            c.ImgNum = n;
            c.MyHand = hand.id;
            hand.CardList.Add(c.id);
        }
    }

    void CheckState() {
        Game& g = *game;
        Check(g.NetType == NetRole::Alone || g.NetType == NetRole::Host ||
              g.NetType == NetRole::Client);
        Check(g.PGrid.Height() >= 1 && g.PGrid.Width() == PCol::Count);
        Check(g.MsgNumRcv >= 0 && g.MsgMax >= 0);
    }

    std::filesystem::path folder;
    std::unique_ptr<plat::HeadlessPlatform> platform;
    std::unique_ptr<Game> game;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Device device;
    if (size < 2) return 0;
    device.Reset(data[0], data[1]);
    Game& g = *device.game;
    size_t at = 2;
    while (at + 2 <= size) {
        const uint8_t sender = data[at];
        const size_t len = data[at + 1];
        at += 2;
        if (at + len > size) break;
        std::string addr = "127.0.0.1";
        int port = kStrangerPort;
        switch (sender % 4) {
            case 0:
                port = g.PortServ;
                break;
            case 1:
                port = kHostPort;
                break;
            case 2:
                port = kClientPort;
                break;
            default:
                break;
        }
        // The bytes are copied so that a read past their end is seen by the sanitizer.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[len ? len : 1]);
        if (len) std::memcpy(copy.get(), data + at, len);
        ScrNetRcv(g, copy.get(), addr, port, len);
        device.CheckState();
        at += len;
    }
    g.RunFrame();
    device.CheckState();
    return 0;
}
