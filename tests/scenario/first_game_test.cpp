// A first game as a newcomer plays it: what the app tells and asks before something cannot
// be undone, what a tap on the title and on the deck's icons does, how a PIN shows while it
// is typed. Every step is a touch or a key; the pictures go to build-test/artefacts/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input/Icons.h"
#include "table/Cards.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Popup.h"

namespace {

[[maybe_unused]] std::string Artefact(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(TAVLIO_ASSET_DIR).parent_path() / "artefacts";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// The deck's middle on the screen.
std::array<float, 2> DeckOnScreen(TestDevice& d) {
    const ObjDeck* deck = d.G().First<ObjDeck>();
    return deck ? d.OnScreen(deck->x, deck->y) : std::array<float, 2>{0, 0};
}

// ---- the title ----

// A returning player's app shows the title for six seconds over the table it left. A tap
// made just as the title ends by itself was meant for the title: it does not select the
// deck that shows where it landed. A tap a moment later does.
TEST(FirstGame, TheTapThatEndsTheTitleDoesNotSelectTheDeckBelowIt) {
    TestDevice first(TableOptions());
    WalkToTable(first);
    const auto at = DeckOnScreen(first);
    first.Frames(5);

    TestDeviceOptions again = TableOptions();
    again.seedFolder = first.Folder();
    TestDevice d(again);
    ASSERT_TRUE(d.RunUntilRoom(RoomTitle));
    ASSERT_TRUE(d.RunUntilRoom(RoomTable, Game::Frames(7)));
    d.Frames(2);
    d.Tap(at[0], at[1]);
    d.Frames(Game::Frames(0.5));
    const ObjDeck* deck = d.G().First<ObjDeck>();
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->State, CardState::Idle);
    EXPECT_EQ(d.G().Count<ObjIconParent>(), 0) << "the deck's icons show: the tap went through";

    d.Tap(at[0], at[1]);
    d.Frames(Game::Frames(0.5));
    EXPECT_NE(d.G().First<ObjDeck>()->State, CardState::Idle) << "a later tap selects the deck";
    EXPECT_GT(d.G().Count<ObjIconParent>(), 0);
}

}  // namespace
