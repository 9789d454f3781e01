// When a release writes the table: after one that changed what the save keeps (a move, a
// zoom of the view), and not after a tap or a pan that changed nothing of it. Driven by
// touches; the checks are the autosave file itself and what a second start finds in it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "storage/Autosave.h"
#include "table/Cards.h"
#include "tests/support/TestDevice.h"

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

}  // namespace
