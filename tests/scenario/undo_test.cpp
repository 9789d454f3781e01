// Undo and redo as a player meets them: the chip that stands after a move, the menu's Undo
// button and the undo and redo keys, alone, on a host and on a client; the host refusing a
// client's undo of a card someone moved since, over lossy links; a cleared table and a loaded
// layout brought back; and the undone table still there after a restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Hit.h"
#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "game/View.h"
#include "input/Icons.h"
#include "net/Messages.h"
#include "net/Transport.h"
#include "net/UndoAsk.h"
#include "runtime/Platform.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "table/Undo.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/NetPeer.h"
#include "tests/support/NetRig.h"
#include "tests/support/NetTable.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "tests/support/ZoomedTable.h"
#include "ui/Buttons.h"
#include "ui/LayoutMenu.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"
#include "ui/UndoChip.h"

namespace {

std::string Artefact(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// A deck of ten in the middle of a zoomed bare table, played alone.
class UndoAlone : public ZoomedEmptyTable {
  public:
    UndoAlone() {
        ScrCreateDeck(g(), Cx(), Cy(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        d.Frames(2);
    }
    ObjDeck& Deck() { return *g().First<ObjDeck>(); }
    // Pulls the top card off the deck and lays it at (Cx + dx, Cy + dy).
    void DrawCard(double dx = 150, double dy = 120) {
        d.DragTable(Cx(), Cy(), Cx() + dx, Cy() + dy);
        d.Frames(30);
    }
    void TapChip() {
        ObjUndoChip* chip = g().First<ObjUndoChip>();
        ASSERT_NE(chip, nullptr) << "no chip after the move";
        d.Tap(static_cast<float>(chip->x), static_cast<float>(chip->y));
        d.Frames(30);
    }
    std::string ShownNotice() {
        ObjNotify* n = g().First<ObjNotify>();
        if (!n) return "";
        std::string t;
        for (const std::string& line : n->DrawText) t += (t.empty() ? "" : "#") + line;
        return t;
    }
};

struct Way {
    const char* name;
    std::function<void(UndoAlone&, TestDevice&)> undo;
};

}  // namespace

TEST_F(UndoAlone, TheChipTheMenuButtonAndTheKeyEachTakeADrawnCardBackIntoItsDeck) {
    const std::vector<Way> ways = {
        {"chip", [](UndoAlone& t, TestDevice&) { t.TapChip(); }},
        {"menu",
         [](UndoAlone&, TestDevice& dev) {
             MenuDriver menu(dev);
             menu.OpenMenu();
             menu.Tap<ObjButtonUndo>();
             dev.Frames(30);
         }},
        {"key",
         [](UndoAlone&, TestDevice& dev) {
             dev.Key(rt::KeyUndo);
             dev.Frames(30);
         }},
    };
    const std::vector<std::string> before = TableSeen(g());
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        DrawCard();
        ASSERT_EQ(Deck().Size(), 9);
        ASSERT_NE(g().First<ObjCard>(), nullptr);
        w.undo(*this, d);
        EXPECT_EQ(TableSeen(g()), before) << "the card is back on top of its deck";
        EXPECT_EQ(g().First<ObjCard>(), nullptr);
        EXPECT_EQ(ShownNotice(), "");
        EXPECT_EQ(g().First<ObjUndoChip>(), nullptr) << "the chip goes with the undo";
    }
}

TEST_F(UndoAlone, RedoLaysTheCardAgainAndANewMoveForgetsWhatWasUndone) {
    DrawCard(150, 120);
    const std::vector<std::string> drawn = TableSeen(g());
    d.Key(rt::KeyUndo);
    d.Frames(30);
    ASSERT_EQ(Deck().Size(), 10);
    d.Key(rt::KeyRedo);
    d.Frames(30);
    EXPECT_EQ(TableSeen(g()), drawn);
    // Undo again, then a move of another kind: the redo is gone.
    d.Key(rt::KeyUndo);
    d.Frames(30);
    DrawCard(-150, 120);
    const std::vector<std::string> other = TableSeen(g());
    d.Key(rt::KeyRedo);
    d.Frames(5);
    EXPECT_EQ(TableSeen(g()), other);
    EXPECT_EQ(ShownNotice(), NothingToRedo);
}

TEST_F(UndoAlone, EachUndoTakesBackOneMoveTheLastFirst) {
    const std::vector<std::string> start = TableSeen(g());
    DrawCard(150, 120);
    const std::vector<std::string> one = TableSeen(g());
    DrawCard(-150, 120);
    const std::vector<std::string> two = TableSeen(g());
    // The second card turned over by its icon.
    ObjCard* second = nullptr;
    for (ObjCard* c : g().All<ObjCard>())
        if (c->x < Cx()) second = c;
    ASSERT_NE(second, nullptr);
    const auto at = d.OnScreen(second->x, second->y);
    d.Tap(at[0], at[1]);
    d.Frames(10);
    ObjIconFlip* flip = g().First<ObjIconFlip>();
    ASSERT_NE(flip, nullptr);
    d.Tap(static_cast<float>(flip->x), static_cast<float>(flip->y));
    d.Frames(30);
    ASSERT_NE(TableSeen(g()), two);
    for (const auto* want : {&two, &one, &start}) {
        d.Key(rt::KeyUndo);
        d.Frames(30);
        EXPECT_EQ(TableSeen(g()), *want);
    }
    d.Key(rt::KeyUndo);
    d.Frames(5);
    EXPECT_EQ(ShownNotice(), NothingToUndo);
}

TEST_F(UndoAlone, TheChipStandsFiveSecondsAfterEachMoveAndIsDrawn) {
    EXPECT_EQ(g().First<ObjUndoChip>(), nullptr) << "no move yet";
    DrawCard();
    ObjUndoChip* chip = g().First<ObjUndoChip>();
    ASSERT_NE(chip, nullptr);
    // Slid in from above the screen, as the menu button does.
    d.Hold(1);
    d.Screenshot(Artefact("undo_chip.png"));
    const auto box = chip->Box(g());
    const InkBox ink = FindInk(d, static_cast<int>(box[0]), static_cast<int>(box[1]),
                               static_cast<int>(box[2]), static_cast<int>(box[3]));
    EXPECT_GT(ink.count, 20) << "the chip's arrow and word are drawn";
    // Four seconds on, a second move keeps it another five.
    d.Hold(2.5);
    ASSERT_NE(g().First<ObjUndoChip>(), nullptr);
    DrawCard(-150, 120);
    d.Hold(4);
    EXPECT_NE(g().First<ObjUndoChip>(), nullptr);
    d.Hold(1.2);
    EXPECT_EQ(g().First<ObjUndoChip>(), nullptr);
    d.Frames(2);
    EXPECT_EQ(FindInk(d, static_cast<int>(box[0]), static_cast<int>(box[1]),
                      static_cast<int>(box[2]), static_cast<int>(box[3]))
                  .count,
              0);
}

// The chip never covers a hand: four seats, one hand full of cards (this device's own at the
// bottom, or the one at the right of a low window, whose cards reach up past the menu
// button), in both orientations.
TEST(UndoChip, NeverCoversAHand) {
    struct Case {
        int w, h;
        int seat;  // the seat whose hand gets the cards: 1 this device's own, 4 the right one
    };
    for (const Case k : {Case{720, 1280, 1}, Case{1280, 720, 1}, Case{800, 240, 4}}) {
        const std::string size = std::to_string(k.w) + "x" + std::to_string(k.h);
        SCOPED_TRACE(size);
        TestDevice d(TableOptions(k.w, k.h));
        d.GoToEmptyTable();
        Game& g = d.G();
        g.SetSetting("MyName", std::string("Kim"));
        ScrAddHand(g, static_cast<int64_t>(g.Setting("TempId")), "Kim");
        int64_t id = 1000;
        for (const char* name : {"Bo", "Cy", "Di"}) ScrAddHand(g, ++id, name);
        ObjHand* full = ScrFindHand(g, k.seat);
        ASSERT_NE(full, nullptr);
        std::vector<double> cards;
        for (int i = 0; i < 40; ++i) cards.push_back(i);
        ScrCreateDeck(g, g.TableView.CentreX(), g.TableView.CentreY(), cards);
        d.Frames(60);
        // Card after card pulled off the deck into the hand.
        for (int i = 0; i < 36; ++i) {
            const ObjDeck* deck = g.First<ObjDeck>();
            const auto from = d.OnScreen(deck->x, deck->y);
            const float x = static_cast<float>(std::min(full->x, k.w - 2.0));
            d.Drag(from[0], from[1], x, static_cast<float>(std::min(full->y, k.h - 2.0)));
            d.Frames(20);
        }
        ASSERT_GT(full->CardList.Size(), 30) << "the cards went into the hand";
        ObjUndoChip* chip = g.First<ObjUndoChip>();
        ASSERT_NE(chip, nullptr);
        d.Hold(1);
        d.Screenshot(Artefact("undo_chip_" + size + ".png"));
        const auto c = chip->Box(g);
        auto meets = [&c](const std::array<double, 4>& b) {
            return c[0] < b[2] && b[0] < c[2] && c[1] < b[3] && b[1] < c[3];
        };
        for (ObjHand* h : g.All<ObjHand>()) {
            EXPECT_FALSE(meets(ScrOutlineBox(g, *h, 0))) << h->HandName;
            for (rt::InstId card : h->CardList.Items()) {
                if (ObjHandCard* hc = g.Find<ObjHandCard>(card)) {
                    EXPECT_FALSE(meets(ScrOutlineBox(g, *hc, 1))) << h->HandName << " card";
                }
            }
        }
        if (ObjOptions* menu = g.First<ObjOptions>()) {
            EXPECT_FALSE(meets(ScrOutlineBox(g, *menu, 0))) << "the menu button";
        }
    }
}

// Where the chip stands, wherever a hand lies: a hand moved over each of its first places in
// turn pushes it to the next one clear of it.
TEST(UndoChip, ItsPlaceKeepsClearOfAHandWhereverTheHandLies) {
    TestDevice d(TableOptions(720, 1280));
    d.GoToEmptyTable();
    Game& g = d.G();
    ObjHand& hand = ScrAddHand(g, 1001, "Bo");
    for (int i = 0; i < 12; ++i) {
        ObjCard& c = g.Create<ObjCard>(g.TableW / 2, g.TableH / 2);
        c.ImgNum = i;
        ScrCard2Hand(g, c, hand);
    }
    d.Frames(60);
    const auto first = ScrUndoChipPlace(g, g.WinW, g.WinH);
    struct Spot {
        const char* what;
        double x, y;
    };
    for (const Spot s : {Spot{"far away", g.WinW / 2.0, g.WinH / 2.0},
                         Spot{"over the first place", first[0], first[1]},
                         Spot{"a little below it", first[0], first[1] + 40},
                         // The hand's image clear of the first place, the fan of its cards over it.
                         Spot{"its cards over the first place", first[0] - 75, first[1]},
                         Spot{"at the top-left", 60, 60}}) {
        SCOPED_TRACE(s.what);
        hand.x = s.x;
        hand.y = s.y;
        ScrHandLayout(g, hand);
        const auto at = ScrUndoChipPlace(g, g.WinW, g.WinH);
        g.Create<ObjUndoChip>(0, 0);
        ObjUndoChip* chip = g.First<ObjUndoChip>();
        chip->x = at[0];
        chip->y = at[1];
        const auto c = chip->Box(g);
        auto meets = [&c](const std::array<double, 4>& b) {
            return c[0] < b[2] && b[0] < c[2] && c[1] < b[3] && b[1] < c[3];
        };
        EXPECT_FALSE(meets(ScrOutlineBox(g, hand, 0)));
        for (rt::InstId id : hand.CardList.Items()) {
            if (ObjHandCard* hc = g.Find<ObjHandCard>(id)) {
                EXPECT_FALSE(meets(ScrOutlineBox(g, *hc, 1))) << "a card of the hand";
            }
        }
        EXPECT_GE(c[0], 0);
        EXPECT_LE(c[2], g.WinW);
        EXPECT_GE(c[1], 0);
        EXPECT_LE(c[3], g.WinH);
        g.Destroy(*chip);
    }
}

TEST_F(UndoAlone, AClearedTableAndALoadedLayoutComeBack) {
    MenuDriver menu(d);
    // The deck alone saved as a layout, through the menu and a typed name.
    menu.OpenMenu();
    menu.Tap<ObjButtonSaveLayout>();
    d.Frames(10);
    ASSERT_NE(menu.Asked(), "");
    menu.Type("Mine");
    d.Frames(30);
    DrawCard(150, 120);
    DrawCard(-150, 120);
    const std::vector<std::string> before = TableSeen(g());

    // Cleared through the menu, and the question answered yes.
    menu.OpenMenu();
    menu.Tap<ObjButtonClear>();
    d.Frames(40);
    ObjPopupParent* q = ScrPopupShown(g());
    ASSERT_NE(q, nullptr);
    d.Tap(g().WinW * 0.75f, static_cast<float>(q->y) + 60);
    d.Frames(40);
    ASSERT_EQ(g().First<ObjDeck>(), nullptr) << "the table was cleared";
    d.Key(rt::KeyUndo);
    d.Frames(40);
    EXPECT_EQ(TableSeen(g()), before);

    // The saved layout loaded from the menu's list.
    menu.OpenMenu();
    menu.Tap<ObjButtonLoadLayout>();
    d.Frames(40);
    ObjButtonLayoutLoad* mine = nullptr;
    for (ObjButtonLayoutLoad* b : g().All<ObjButtonLayoutLoad>())
        if (b->Name == "Mine") mine = b;
    ASSERT_NE(mine, nullptr) << "the list shows the saved layout";
    menu.TapButton(*mine);
    d.Frames(60);
    ASSERT_EQ(g().First<ObjCard>(), nullptr) << "the layout was laid";
    ASSERT_EQ(g().First<ObjDeck>()->Size(), 10);
    d.Key(rt::KeyUndo);
    d.Frames(40);
    EXPECT_EQ(TableSeen(g()), before);
}

// The autosave written in the frame of the undo: a restart shows the undone table.
TEST(UndoRestart, ARestartAfterAnUndoShowsTheUndoneTable) {
    std::string folder;
    std::vector<std::string> undone;
    {
        TestDevice d;
        d.GoToEmptyTable();
        Game& g = d.G();
        d.ViewTable(g.TableW / 2, g.TableH / 2, g.WinW / 2.0);
        const double cx = g.TableView.CentreX(), cy = g.TableView.CentreY();
        ScrCreateDeck(g, cx, cy, {1, 2, 3, 4, 5});
        d.Frames(2);
        d.DragTable(cx, cy, cx + 150, cy + 120);
        d.Frames(30);
        d.DragTable(cx, cy, cx - 150, cy + 120);
        d.Frames(30);
        d.Key(rt::KeyUndo);
        d.Frames(1);
        undone = TableSeen(g);
        ASSERT_EQ(g.Count<ObjCard>(), 1);
        folder = MakeTempFolder("undo-restart");
        g.FlushSaves();
        // The app is closed at once, and started again on the same storage.
        TestDeviceOptions o;
        o.seedFolder = d.Folder();
        TestDevice again(o);
        again.GoToTable();
        EXPECT_EQ(again.G().Count<ObjCard>(), 1);
        EXPECT_EQ(CardNumbers(again.G()), CardNumbers(g));
        ASSERT_NE(again.G().First<ObjDeck>(), nullptr);
        EXPECT_EQ(again.G().First<ObjDeck>()->Size(), 4);
    }
    RemoveTree(folder);
}

// ---- network games ----

namespace {

// The table every device of the rig shows, each one's to the host's.
void ExpectAllShowTheHosts(NetRig& rig) {
    const std::vector<std::string> host = TableSeen(rig.H());
    for (size_t i = 0; i < rig.clients.size(); ++i)
        EXPECT_EQ(TableSeen(rig.C(i)), host) << "client " << i;
}

std::string NoticeOf(Game& g) {
    for (ObjNotify* n : g.All<ObjNotify>())
        if (!n->DrawText.empty() && n->DrawText[0].rfind("Can't", 0) == 0) {
            std::string t;
            for (const std::string& line : n->DrawText) t += (t.empty() ? "" : "#") + line;
            return t;
        }
    return "";
}

}  // namespace

TEST(UndoNet, TheHostsUndoReachesEveryClient) {
    NetRig rig(2);
    Game& h = rig.H();
    const std::vector<std::string> before = TableSeen(h);
    const double cx = h.TableW / 2, cy = h.TableH / 2;
    rig.host->DragTable(cx, cy - 60, cx + 40, cy + 60, 8);
    ASSERT_TRUE(rig.Settle());
    ASSERT_NE(h.First<ObjCard>(), nullptr);
    ExpectAllShowTheHosts(rig);
    rig.host->Key(rt::KeyUndo);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(TableSeen(h), before);
    ExpectAllShowTheHosts(rig);
}

TEST(UndoNet, AClientsUndoIsDecidedByTheHostAndShownEverywhere) {
    NetRig rig(2);
    const std::vector<std::string> before = TableSeen(rig.H());
    const int64_t card = rig.DrawCard();
    ASSERT_NE(card, rt::None);
    ExpectAllShowTheHosts(rig);
    ASSERT_NE(rig.clients[0]->G().First<ObjUndoChip>(), nullptr) << "the chip on the client";
    // Undone by the chip on the client that drew it.
    ObjUndoChip* chip = rig.C(0).First<ObjUndoChip>();
    rig.clients[0]->Tap(static_cast<float>(chip->x), static_cast<float>(chip->y));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(TableSeen(rig.H()), before);
    ExpectAllShowTheHosts(rig);
    EXPECT_FALSE(ScrUndoHistory(rig.C(0)).Asked) << "the host answered";
    // And redone by the key.
    rig.clients[0]->Key(rt::KeyRedo);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.H().Count<ObjCard>(), 1);
    ExpectAllShowTheHosts(rig);
    // A second card drawn: an undo takes back that one alone.
    const std::vector<std::string> one = TableSeen(rig.H());
    Game& h = rig.H();
    rig.clients[0]->DragTable(h.TableW / 2, h.TableH / 2 - 60, h.TableW / 2 + 60, h.TableH / 2 + 60,
                              8);
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(h.Count<ObjCard>(), 2);
    rig.clients[0]->Key(rt::KeyUndo);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(TableSeen(h), one);
    ExpectAllShowTheHosts(rig);
}

// Through links that lose a fifth of their datagrams: Bo draws a card, Cy moves it, then
// Bo's undo is refused by the host, which tells Bo what changed; every table keeps Cy's move.
TEST(UndoNet, TheHostRefusesAClientsUndoOfACardMovedSinceOverLossyLinks) {
    NetRig rig(2, 20, 5);
    Game& h = rig.H();
    const int64_t card = rig.DrawCard();
    ASSERT_NE(card, rt::None);
    const double x = h.TableW / 2 + 120, y = h.TableH / 2 + 100;
    rig.Drop(1, card, x, y);
    ASSERT_TRUE(rig.Settle());
    ASSERT_TRUE(NetRig::Shows(h, card, x, y));
    rig.clients[0]->Key(rt::KeyUndo);
    // Pressed again before the host has answered: the player is told to wait.
    rig.clients[0]->Key(rt::KeyUndo);
    EXPECT_TRUE(ScrNoticeShown(rig.C(0), "Waiting for the host..."));
    std::string told;
    for (int i = 0; i < Game::Frames(12) && told.empty(); ++i) {
        rig.Frame();
        told = NoticeOf(rig.C(0));
    }
    EXPECT_EQ(told, "Can't undo.#That card has moved since.");
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(NetRig::Shows(h, card, x, y));
    ExpectAllShowTheHosts(rig);
    EXPECT_FALSE(ScrUndoHistory(rig.C(0)).Asked);
    EXPECT_TRUE(ScrCanUndo(rig.C(0))) << "the refused move may be undone once it is back";
}

// The request goes as a datagram without a number: a host whose app predates it reads its
// code as one it does not know, drops it, and goes on taking the client's numbered messages.
TEST(UndoNet, AnUnknownCodeIsDroppedAndTheClientsMessagesGoOn) {
    NetRig rig(1);
    Game& h = rig.H();
    NetPeer eve;
    rig.AddPeer(eve, "127.0.0.1", 4100000001, "Eve");
    const int row = ScrGridSearch(h.PGrid, PCol::Id, 4100000001.0);
    ASSERT_GE(row, 1);
    bool undoIsNumberedToTheHost = true;
    for (const MessageLayout& l : ScrNetLayouts())
        if (l.code == NetCode::Undo && l.to == Toward::Host) undoIsNumberedToTheHost = l.numbered;
    EXPECT_FALSE(undoIsNumberedToTheHost);
    // The undo request's bytes under every code this app does not describe toward a host.
    uint32_t num = 1;
    for (int code = 0; code < 256; ++code) {
        if (ScrNetDescribed(static_cast<uint8_t>(code), Toward::Host) || code == NetCode::Undo)
            continue;
        bool known = false;
        for (int k :
             {NetCode::IdRequest, NetCode::Register, NetCode::ServerAccept, NetCode::ServerError,
              NetCode::NameUsed, NetCode::PingRefused, NetCode::JoinOnline, NetCode::JoinReject,
              NetCode::CloseOnline, NetCode::Disconnect, NetCode::NoHost})
            known = known || k == code;
        if (known) continue;
        SCOPED_TRACE(code);
        const int64_t dropped = h.NetDropped;
        std::vector<uint8_t> ask = {static_cast<uint8_t>(code), 0, 1, 0, 0, 0, 1, 0, 0, 0};
        eve.Send(ask, h.PortNum);
        rig.Frames(2);
        EXPECT_EQ(h.NetDropped, dropped + 1);
        // Its next numbered message is taken as if nothing had come between.
        eve.Send(NetNumbered(++num), h.PortNum);
        rig.Frames(2);
        EXPECT_EQ(h.PGrid.Get(PCol::ClientMsgNum, row).Number(), num);
    }
}
