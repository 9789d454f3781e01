#pragma once
// One running device. Every global of the system is a member here, named as the system
// names it; nothing is a C++ global or a static, so one test process can run several
// devices side by side.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/Calls.h"
#include "runtime/DsList.h"
#include "runtime/DsMap.h"
#include "runtime/FileWriter.h"
#include "runtime/Grid.h"
#include "runtime/Runtime.h"
#include "runtime/TextEntry.h"
#include "runtime/Udp.h"
#include "runtime/Wire.h"

// Rooms, in the order the app visits them.
constexpr rt::RoomId RoomOrient = 0;
constexpr rt::RoomId RoomInit = 1;
constexpr rt::RoomId RoomTitle = 2;
constexpr rt::RoomId RoomTable = 3;

// Columns of the player table.
namespace PCol {
enum : int {
    Hand = 0,
    Id = 1,
    Name = 2,
    Addr = 3,
    Port = 4,
    Deal = 5,
    ClientMsgNum = 6,
    Ping = 7,
    Score = 8,
    // 1 = this player joined to watch: while it has no seat it sees the table and moves
    // nothing, and the host sends it no hidden faces.
    Watch = 9,
};
// How many columns the player table has.
constexpr int Count = 10;
}  // namespace PCol

// The device's role in a network game (`NetType`).
enum class NetRole : int { Alone = 0, Host = 2, Client = 3 };

// What the network flow waits for (`ServerWait`).
enum class NetWait : int {
    Online = -1,          // a host registered with the server, nothing awaited
    Nothing = 0,          // nothing awaited
    ServerId = 1,         // the server's answer to an id request
    Registration = 3,     // the server's answer to a registration
    HostAddress = 4,      // the server's word of where the host to join is
    HostAccept = 5,       // the host's answer to a join
    HostingName = 6,      // the name to host under, being typed
    OwnNameToJoin = 7,    // the player's own name before joining, being typed
    JoinHostName = 8,     // the name of the host to join, being typed
    JoinDue = 9,          // a join is to be started
    OwnNameForHand = 10,  // the player's own name before adding his hand, being typed
};

// The images and sounds the system draws and plays, looked up once by name.
struct Sprites {
    int SprCardBlank = -1, BgOverlay = -1, BgTitle = -1, SprCreatedBy = -1;
    int SprTableCorner = -1, SprTableSide = -1, SprDeckOutline = -1;
};

// Where the app finds things it is not told at start-up.
struct GameConfig {
    std::string storageRoot;
    uint64_t seed = 0;  // 0 = seed from the clock
    std::string addrServ = "127.0.0.1";
    int portServ = 5833;
    std::string broadcastAddr = "255.255.255.255";
    // The first UDP port tried; the next five are tried after it and discovery casts go
    // to it and the four after it. Tests that run side by side give each its own block.
    int portBase = 5888;
    // The addresses the feedback menu opens: the maker's support mail, the app's page in the
    // store (also the link a tweet or a share carries) and the picture a share shows. These
    // defaults are the only place they are written; TAVLIO_SUPPORT_MAIL, TAVLIO_STORE_PAGE and
    // TAVLIO_SHARE_IMAGE replace them at start.
    std::string supportMail = "support@tavlio.app";
    std::string storeLink = "https://tavlio.app/";
    std::string shareImage = "https://tavlio.app/share.png";
};

// This device's players' moves, kept to be undone (table/Undo.h).
struct UndoHistory;

struct Game : rt::Runtime {
    Game(rt::Platform& platform, const GameConfig& config);

    GameConfig Config;
    Sprites Spr;

    // ---- settings ----
    rt::DsMap MapSettings;
    // The settings as last handed to the writer: a step that leaves MapSettings otherwise
    // saves them at its end.
    rt::DsMap SavedSettings;

    // ---- table autosave ----
    // 1 = a damaged saved table could not be set aside: the table is not saved over it.
    int AutosaveHeld = 0;
    // Writes the settings and the autosave off the frame's thread.
    rt::FileWriter Saves{Files};
    // What each file written through Saves is called in a report ("the settings file").
    std::map<std::string, std::string> SaveLabels;

    // ---- screen and view ----
    int WinW = 0, WinH = 0;
    int Orient = -1;
    double GuiScale = 1;
    double HandSpacing = 0;
    double TableW = 0, TableH = 0;
    double MaxTable = 0, ViewExtra = 0;
    rt::Colour BgCol{36, 93, 136};
    rt::Colour SelectCol{164, 120, 58};
    int KeyboardExt = 0;  // 0: desktops type with their own keyboard
    int Shader = 0;
    // Display set-up chosen at start.
    int MultisampleLevel = 0, VectorSmoothing = 1, VSync = 0, TexInterpolation = 1;
    rt::TexId GuiSurface = -1;
    int GuiDraw = 1;
    int HandsOnSurface = 0;
    // While things are carried: the table image with the overlay and the hands drawn over it,
    // shown in its place (the table image itself stays as the table layer drew it).
    rt::TexId HandsSurface = -1;
    // BgOverlay already stretched to the window.
    rt::TexId OverlayCache = -1;
    int OverlayCacheW = 0, OverlayCacheH = 0;

    // ---- gestures ----
    double InitAngle = 0, InitScale = 1, InitX = 0, InitY = 0;
    double ZoomAngle = 0, ZoomScale = 1, ZoomX = 0, ZoomY = 0;

    // ---- pointer ----
    int MouseButton = 0, MouseButton2 = 0;
    rt::InstId MouseSelect = rt::None;
    int SelectTimer = 0;
    int MouseEventCode = 0;  // the last code handed to the pointer dispatcher

    // ---- table ----
    int MyHand = 0;
    rt::DsList KeepList;
    int HandsPos = 3;
    int HandInfo = 1;
    std::string ReturnText;
    int ViewFeedback = 0;
    int Facebook = 0;

    // ---- cards, decks and the animation of moves ----
    // The card images, looked up by name at first use.
    struct CardSprites {
        bool Ready = false;
        int SprCardFaceBg = -1, SprCardFaces = -1, SprCardBackBg = -1, SprCardBack = -1;
        int SprCardBlank = -1, SprCardShadow = -1, SprDeckOutline = -1;
    };
    CardSprites CardSpr;
    // The animation proxies alive, in creation order (cheaper to count than every instance).
    std::vector<rt::InstId> TweenProxies;

    // ---- text, pop-ups, notices and text input ----
    // Answer scripts of pop-ups and the kinds an answer can address, by name.
    std::map<std::string, std::function<void(Game&, rt::Instance&, const rt::Value&)>> PopupScripts;
    std::map<std::string, std::function<std::vector<rt::Instance*>(Game&)>> PopupKinds;
    // The two ways of typing, each a layer of ours over the platform's text entry.
    rt::OnScreenKeyboard Keyboard{P};
    rt::TextDialog Dialog{P};

    // ---- hands, hand cards and the tutorial ----
    // The images of hands and their cards, looked up by name at first use.
    struct HandSprites {
        bool Ready = false;
        int SprHand = -1;
        int SprCardFaces = -1, SprCardBack = -1, SprCardBackBg = -1, SprCardBlank = -1;
    };
    HandSprites HandSpr;

    // ---- players and queued pop-ups ----
    rt::Grid PGrid{PCol::Count, 1};
    rt::Grid MsgGrid{5, 1};

    // ---- network ----
    std::string AddrServ = Config.addrServ;
    int PortServ = Config.portServ;
    int UdpServ = -1;
    int PortNum = Config.portBase;
    int SeverState = 0;
    rt::ByteWriter BufferNet;
    rt::DsMap BufferMap;
    NetWait ServerWait = NetWait::Nothing;
    NetRole NetType = NetRole::Alone;
    std::string HostName;
    std::string HostAddress;
    int HostPort = 0;
    int64_t HostId = 0;
    int64_t MsgNumSend = 0;
    int64_t MsgNumRcv = 0;
    rt::DsMap PendingMap;
    rt::DsMap PendingTimer;
    // Host: when each pending request (address:port) first came; its first openers go with a
    // small time-to-live (Joining.cpp says why).
    rt::DsMap PendingSince;
    // Client: until when (the clock's seconds) its join goes to the host with a small
    // time-to-live, unless the host is heard first.
    double JoinNearUntil = 0;
    int64_t MsgMax = 0;
    rt::DsList RejectedClients;
    // Host: seated players whose id came in a join from another address, by id, with that
    // address, port and name: the host's player is asked whether the newcomer may
    // take the seat over, and the seated player keeps playing until the answer.
    struct SeatAsk {
        std::string addr;
        int port = 0;
        std::string name;
    };
    std::map<int64_t, SeatAsk> SeatAsks;
    // Wrong PINs typed for a seat (by its name) and, after too many, the time until which
    // that seat's PIN is not tried.
    struct PinTry {
        int wrong = 0;
        double until = 0;
    };
    std::map<std::string, PinTry> PinTries;
    // ---- undo ----
    // The moves this device's players made, to be undone and redone; made at the first move.
    std::shared_ptr<UndoHistory> History;
    // Host: while a client's numbered message is taken, that client's player id and the
    // message's number (TakingFrom -1 otherwise): what the message moves is the client's move.
    int64_t TakingFrom = -1, TakingNum = 0;
    // The join menu is open, with its connect-now button: discovery casts go out.
    bool JoinMenuOpen = false;
    // Client: this device joins (and rejoins) to watch; it watches while its row has no seat.
    bool WatchJoin = false;
    // When the notice that this device only watches was last shown (the clock's seconds).
    double WatchNoticeAt = -1e18;
    // Host: when each joiner's request last came (by player id): a question answered long
    // after its joiner stopped asking lets nobody in.
    std::map<int64_t, double> JoinAskedAt;
    // The title ended by itself, not by a tap (the table room then lets a press made in its
    // first moments go).
    bool TitleTimedOut = false;
    // Host: the hint about the table lock and seats has been shown (once a run).
    bool LockHintShown = false;
    // Client: the notice that the dealer has locked the table has been shown since the
    // lock was last set.
    bool LockNoticeShown = false;
    // The socket that UdpServ names, made by the platform (UDP on a desktop).
    std::unique_ptr<rt::DatagramSocket> UdpOwned;
    rt::DatagramSocket& Udp = *UdpOwned;
    // Datagrams dropped because their size or fields did not fit their code.
    int64_t NetDropped = 0;
    // Host: the numbered messages that went to one client only, by number, with that
    // client's id; a resend to anybody else skips them (the step-over covers them).
    std::map<int64_t, int64_t> BufferPrivate;
    // The bytes of every numbered message kept for resending, by number: resends read them
    // here, and the "TempBuff" files are written behind by the writer thread.
    std::map<int64_t, std::vector<uint8_t>> BufferBytes;
    // Host: of the kept messages that carry faces a watcher may not see, the copy that goes
    // to watchers (the same message with those faces blanked), by number.
    std::map<int64_t, std::vector<uint8_t>> BufferWatched;
    // ---- what one peer may cost ----
    // Host: datagrams counted per sender address in the second that began at NetAddrSecond;
    // beyond the limit they are dropped and counted. NetAddrPeak is the most any address sent
    // in one second so far.
    std::map<std::string, int> NetAddrCount;
    double NetAddrSecond = -1;
    int NetAddrPeak = 0;
    int64_t NetFloodDropped = 0;
    // Host, per client id: what resends to it may still cost in bytes (it grows with what is
    // sent), when it was last sent the whole table, the highest number it is known to have
    // sent, and the gap last asked of it (its first number), when, and how long its answer is
    // awaited before it is asked again.
    struct ClientLink {
        double credit = -1;  // -1: not yet counted
        double keptBase = 0;
        double fullAt = -1e18;
        int64_t known = 0;
        int64_t askFirst = -1;
        double askAt = -1e18, askWait = 0;
    };
    std::map<int64_t, ClientLink> NetLinks;
    // Resends and full resends refused because their client had had its share.
    int64_t NetResendsDropped = 0;
    // The bytes in the resend store, and of every message ever kept (resend credit follows
    // it); the numbers whose "TempBuff" file was handed to the writer.
    double BufferKeptBytes = 0, NetKeptTotal = 0;
    std::map<int64_t, bool> BufferOnDisk;
    // Host: while 0 or more, numbered messages go to this client alone (a full resend that
    // only one client needs).
    int64_t NetOnlyTo = -1;
    // Client: the messages kept in "HostBuff", by number, with their sizes; those beyond its
    // bound were dropped (and are asked for again in their turn).
    std::map<int64_t, size_t> HostBuffKept;
    size_t HostBuffBytes = 0;
    int64_t HostBuffDropped = 0;
    // Client: the gap last asked for (its first number), when, and how long to wait for its
    // answer before asking again.
    int64_t NetAskFirst = -1;
    double NetAskAt = -1e18, NetAskWait = 0;
    // Pings that follow this device's numbered messages, so that a lost one is noticed soon:
    // the next is due at NetProbeAt, NetProbeStep of them sent since the last message.
    double NetProbeAt = -1;
    int NetProbeStep = 0;
    // Host: datagrams were handled in this frame, so the table is written once they all
    // are (one save a frame, however many messages came in).
    bool NetSaveDue = false;
    // What a numbered message does once it is taken in order, by code; the replication of
    // the table fills these in. Arguments: the bytes, their count, the sender's player id.
    std::map<int, std::function<void(Game&, const uint8_t*, size_t, int64_t)>> NetTakers;
    // A move changed the table since it was last written: the end of the step writes it
    // (KeepChanges). Beside the things on the table the save keeps the view's size and the
    // player table; their sizes and cells as last written tell when they changed.
    bool TableSaveDue = false;
    double SavedViewW = -1, SavedViewH = -1;
    rt::Grid SavedPGrid;
    // Run once every step's timers, steps and tweens are done: writes what the step changed
    // of what is kept, whatever made the change (a release, a key, a timer, a text answer,
    // a datagram), so that quitting right after a change never loses it. Set by the shell,
    // which knows the autosave; empty: nothing is written at the end of a step.
    std::function<void(Game&)> KeepChanges;
    // What the lower layers ask of the higher ones (game/Calls.h), set by the shell at boot.
    UpCalls Up;

    // The size of the table room in table units (its larger side sets the view sizing).
    static constexpr double TableRoomW = 4000, TableRoomH = 4000;
    // The title room's view width; its height follows the window's aspect.
    static constexpr double TitleViewW = 1600;

    // Reads a number setting.
    double Setting(const std::string& key) const { return MapSettings.Real(key, 0); }
    std::string SettingText(const std::string& key) const { return MapSettings.Text(key, ""); }
    // Writes a setting and saves the settings file at once.
    void SetSetting(const std::string& key, rt::Value v);
    void SaveSettings();
    // Hands a snapshot to the writer thread to be saved as name; label names the file in
    // the report of a failure ("Could not save the table: ...").
    void SaveLater(const std::string& name, const std::string& label, rt::DsMap map);
    // What to do once a file handed over is on the disk (written) or has failed (why).
    using SaveAnswer = std::function<void(Game&, bool written, const std::string& why)>;
    // Hands a snapshot over as SaveLater does; `then` runs in the first step after the file
    // is on the disk or has failed, and a failure is told only to it.
    void SaveLaterThen(const std::string& name, rt::DsMap map, SaveAnswer then);
    std::map<uint64_t, SaveAnswer> SaveAnswers;  // by the writer's ticket
    // Runs the answers of the files that were written or failed since the last call.
    void AnswerSaves();
    // Waits until every file handed over has been written, then reports any failure.
    void FlushSaves();
    // Reports the writes that failed since the last call.
    void ReportSaveFailures();
    // Texts the app reports on its own, for the log (a damaged file, a missing asset).
    void Report(const std::string& text);
    std::vector<std::string> Reports;

  protected:
    void AfterSteps() override;
};
