// When the table is written: after a release that changed what the save keeps (a move, a
// zoom of the view), and not after a tap or a pan that changed nothing of it; and in the frame
// of any other change of it, one made by a key, a typed answer or the mouse wheel, with no
// release after it. Driven by touches and keys; the checks are the autosave file itself and
// what a second start finds in it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "game/PlayerTable.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "tests/support/MenuTaps.h"
#include "tests/support/TestDevice.h"
#include "ui/Input.h"

namespace {

namespace fs = std::filesystem;

// The one card a start on a copy of d's storage finds on the table, and its view's width.
struct FoundAtStart {
    int cards = 0;
    double x = 0, y = 0;
    double viewW = 0;
};

FoundAtStart StartOnCopyOf(const TestDevice& d) {
    TestDeviceOptions o;
    o.seedFolder = d.Folder();
    o.seed = 777;
    TestDevice b(o);
    b.GoToTable();
    b.Frames(2);
    FoundAtStart f;
    f.cards = b.G().Count<ObjCard>();
    if (const ObjCard* c = b.G().First<ObjCard>()) {
        f.x = c->x;
        f.y = c->y;
    }
    f.viewW = b.G().TableView.w;
    return f;
}

TEST(SaveOnRelease, OnlyAReleaseThatChangedWhatIsKeptWritesTheTable) {
    TestDevice d;
    d.GoToEmptyTable();
    Game& g = d.G();
    const double cx = g.TableView.CentreX(), cy = g.TableView.CentreY();
    ScrCreateDeck(g, cx, cy, {4, 5, 6});
    d.Frames(1);
    const fs::path file = fs::path(d.Folder()) / AutosaveFile;
    // Whether the autosave is on the disk, once the writer has written what it was handed.
    auto written = [&] {
        g.FlushSaves();
        return fs::exists(file);
    };
    const float bareX = static_cast<float>(0.2 * g.WinW), bareY = static_cast<float>(0.8 * g.WinH);

    // A card pulled off the deck and laid beside it: written.
    const ObjDeck* deck = g.First<ObjDeck>();
    ASSERT_NE(deck, nullptr);
    d.DragTable(deck->x, deck->y, cx + 150, cy);
    d.Frames(2);
    ASSERT_EQ(g.Count<ObjCard>(), 1);
    ASSERT_TRUE(written());

    // Releases that change nothing the save keeps leave the file alone (here: gone).
    fs::remove(file);
    d.Tap(bareX, bareY);
    EXPECT_FALSE(written()) << "a tap on the bare table";
    d.Drag(bareX, bareY, bareX + 80, bareY - 60);
    d.Frames(1);
    EXPECT_FALSE(written()) << "a pan of the table";

    // A zoom (the fingers on the bare table) is written by the time the next release ends.
    d.Pinch(bareX + 100, bareY - 100, 50, 90);
    d.Frames(1);
    d.Tap(bareX, bareY);
    ASSERT_TRUE(written()) << "a zoom";
    const double zoomedW = g.TableView.w;
    EXPECT_NEAR(StartOnCopyOf(d).viewW, zoomedW, 1e-6 * zoomedW);

    // The card moved again: the move is written, and a start finds it where it was laid.
    fs::remove(file);
    const ObjCard* card = g.First<ObjCard>();
    ASSERT_NE(card, nullptr);
    const double toX = card->x - 60, toY = card->y + 90;
    d.DragTable(card->x, card->y, toX, toY);
    d.Frames(2);
    ASSERT_TRUE(written()) << "the release of a drop";
    card = g.First<ObjCard>();
    ASSERT_NE(card, nullptr);
    const FoundAtStart found = StartOnCopyOf(d);
    EXPECT_EQ(found.cards, 1);
    EXPECT_NEAR(found.x, card->x, 1e-6);
    EXPECT_NEAR(found.y, card->y, 1e-6);
}

// What a start on a copy of a folder finds of the seats and the view.
struct Kept {
    std::vector<std::string> hands;  // the hands' names, in the order they were made
    int myHand = 0;
    std::string rowName;  // this device's row of the player table
    int rowSeat = 0;
    double viewW = 0;
};

Kept StartAgainOn(const std::string& folder) {
    TestDeviceOptions o;
    o.seedFolder = folder;
    o.seed = 777;
    TestDevice b(o);
    b.GoToTable();
    b.Frames(2);
    Kept k;
    for (const ObjHand* h : b.G().All<ObjHand>()) k.hands.push_back(h->HandName);
    k.myHand = b.G().MyHand;
    k.rowName = b.G().PGrid.Get(PCol::Name, 0).Text();
    k.rowSeat = static_cast<int>(b.G().PGrid.Get(PCol::Hand, 0).Number());
    k.viewW = b.G().TableView.w;
    return k;
}

// A player who has seen the first-run panels and has no name yet, at a table that has been
// written once (the fresh pack).
class SaveInTheFrame : public ::testing::Test {
  protected:
    SaveInTheFrame() : d(Options()) {
        d.GoToTable();
        d.Frames(2);
    }
    static TestDeviceOptions Options() {
        TestDeviceOptions o;
        o.settings = {{"Tutorial", 1}};
        return o;
    }
    // The app quits with nothing else done: no touch, no further frame of work.
    void Quit() {
        d.P().RequestQuit();
        d.Frames(1);
        ASSERT_TRUE(d.G().Ended());
    }
    TestDevice d;
};

TEST_F(SaveInTheFrame, ASeatTakenWithATypedNameAndReturnIsThereAtTheNextStart) {
    // Menu, the hand button, a name typed and Return: the seat and the name come from the
    // answer's timer, after the last release (the tap on the button).
    d.Key(rt::KeyMenu);
    ASSERT_TRUE(TapMenuButton(d, "SprButtonHand"));
    d.Frames(2);
    ASSERT_NE(d.G().First<ObjInput>(), nullptr) << "the name is asked";
    d.P().TypeText("Ann");
    d.Frames(1);
    d.P().PressReturn();
    d.Frames(4);
    ASSERT_EQ(d.G().Count<ObjHand>(), 1);
    ASSERT_EQ(d.G().PGrid.Get(PCol::Name, 0).Text(), "Ann");
    Quit();

    const Kept k = StartAgainOn(d.Folder());
    EXPECT_EQ(k.hands, std::vector<std::string>{"Ann"});
    EXPECT_EQ(k.rowName, "Ann");
    EXPECT_EQ(k.rowSeat, 1);
    EXPECT_EQ(k.myHand, 1);
}

TEST_F(SaveInTheFrame, AZoomByTheMouseWheelIsThereAtTheNextStart) {
    const double before = d.G().TableView.w;
    // The mouse rests over the table, no button down.
    d.P().SetPointer(0, false, 0.5f * d.G().WinW, 0.5f * d.G().WinH);
    d.P().ScrollWheel(3);
    d.Frames(2);
    const double zoomed = d.G().TableView.w;
    ASSERT_LT(zoomed, 0.9 * before) << "three notches in";
    Quit();

    EXPECT_NEAR(StartAgainOn(d.Folder()).viewW, zoomed, 1e-6 * zoomed);
}

}  // namespace

namespace {

// A setting that some code writes without saving the file (as the network code does when it
// writes several together) is on the disk by the end of that step. Written directly here:
// no touch leaves a setting unsaved today, and the step's rule is what is checked.
TEST_F(SaveInTheFrame, ASettingWrittenWithoutItsSaveIsOnTheDiskAfterTheStep) {
    d.G().MapSettings.Set("HandLayout", 2);
    d.Frames(1);
    const rt::MapFileLoad load = d.G().Files.LoadMap("favicon.ico");
    ASSERT_EQ(load.status, rt::MapFileStatus::Ok) << load.message;
    EXPECT_EQ(load.map.Real("HandLayout", -1), 2);
}

}  // namespace
