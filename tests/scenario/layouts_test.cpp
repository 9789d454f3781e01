// Saved layouts as a player meets them, through the menu button, the layout buttons, the
// layout list, the name input and the question: saving, loading, deleting, and the presets
// of a first run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "game/Hit.h"
#include "game/Text.h"
#include "runtime/MapFile.h"
#include "storage/Layouts.h"
#include "storage/Presets.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/CallWatch.h"
#include "tests/support/TestDevice.h"
#include "tests/support/UiProbe.h"
#include "ui/Buttons.h"
#include "ui/Input.h"
#include "ui/LayoutMenu.h"
#include "ui/MenuButtons.h"
#include "ui/Popup.h"
#include "ui/Tutorial.h"

namespace {

namespace fs = std::filesystem;

// What the player sees of one loose card or deck, leaving out which card it is.
using Place = std::tuple<std::string, double, double, double, int, int>;  // kind x y angle up n

std::vector<Place> Places(Game& g) {
    std::vector<Place> out;
    auto r = [](double v) { return std::round(v * 100) / 100; };
    for (const ObjCard* c : g.All<ObjCard>())
        out.emplace_back("card", r(c->x), r(c->y), r(c->angle), c->Facing, 1);
    for (const ObjDeck* d : g.All<ObjDeck>())
        out.emplace_back("deck", r(d->x), r(d->y), r(d->angle), d->Facing, d->Size());
    std::sort(out.begin(), out.end());
    return out;
}

// Every card number on the table, loose cards first, in instance order.
std::vector<int> Numbers(Game& g) {
    std::vector<int> out;
    for (const ObjCard* c : g.All<ObjCard>()) out.push_back(c->ImgNum);
    for (const ObjDeck* d : g.All<ObjDeck>())
        for (double n : d->CardList.Items()) out.push_back(static_cast<int>(n));
    return out;
}

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class Layouts : public ::testing::Test {
  protected:
    explicit Layouts(TestDeviceOptions o = TableOptions(360, 640), bool returning = true) : d(o) {
        if (returning)
            WalkToTable(d);
        else
            d.GoToTable();
    }
    Game& g() { return d.G(); }
    // Long enough for the buttons to slide in.
    void Settle() { d.Frames(Game::Frames(MenuSlideInSeconds + 0.1)); }

    // A tap in the middle of the menu button in the top-right corner.
    void OpenMenu() {
        ObjOptions* o = g().First<ObjOptions>();
        ASSERT_NE(o, nullptr) << "no menu button";
        const auto box = ScrOutlineBox(g(), *o, 0);
        d.Tap(static_cast<float>((box[0] + box[2]) / 2), static_cast<float>((box[1] + box[3]) / 2));
        Settle();
        ASSERT_TRUE(ScrMenuIsOpen(g()));
    }
    template <class T>
    T* Button() {
        for (ObjMenuParent* b : ScrMenuButtons(g()))
            if (T* t = dynamic_cast<T*>(b)) return t;
        return nullptr;
    }
    // A tap on the open menu's button of kind T.
    template <class T>
    void TapButton() {
        T* b = Button<T>();
        ASSERT_NE(b, nullptr) << "no such button in the menu";
        d.Tap(static_cast<float>(b->x), static_cast<float>(b->y));
        d.Frames(1);
    }
    // The names on the buttons of the open layout list, top to bottom.
    template <class T>
    std::vector<std::string> ListNames() {
        std::vector<std::string> out;
        for (ObjMenuParent* b : ScrMenuButtons(g()))
            if (T* t = dynamic_cast<T*>(b)) out.push_back(t->Name);
        return out;
    }
    // Opens the list through the main menu and taps the layout named so.
    template <class ListButton, class Opener>
    void TapInList(const std::string& name) {
        OpenMenu();
        TapButton<Opener>();
        Settle();
        for (ObjMenuParent* b : ScrMenuButtons(g()))
            if (ListButton* t = dynamic_cast<ListButton*>(b); t && t->Name == name) {
                d.Tap(static_cast<float>(t->x), static_cast<float>(t->y));
                d.Frames(2);
                return;
            }
        FAIL() << "the list shows no " << name;
    }
    void Load(const std::string& name) {
        TapInList<ObjButtonLayoutLoad, ObjButtonLoadLayout>(name);
    }
    void Delete(const std::string& name) {
        TapInList<ObjButtonLayoutDelete, ObjButtonDeleteLayout>(name);
    }
    std::vector<std::string> LoadList() {
        OpenMenu();
        TapButton<ObjButtonLoadLayout>();
        Settle();
        std::vector<std::string> names = ListNames<ObjButtonLayoutLoad>();
        d.Key(rt::KeyMenu);
        d.Frames(2);
        return names;
    }
    // The save button tapped and the name typed; with returnKey false the input is
    // cancelled with Back instead.
    void SaveAs(const std::string& typed, bool returnKey = true) {
        OpenMenu();
        TapButton<ObjButtonSaveLayout>();
        d.Frames(2);
        ASSERT_EQ(g().Count<ObjInput>(), 1) << "no name asked for";
        if (!typed.empty()) d.P().TypeText(typed);
        d.Frames(1);
        if (returnKey)
            d.P().PressReturn();
        else
            d.Key(rt::KeyBack);
        d.Frames(3);
    }
    // Taps "Yes" (right) or "No" (left) in the lower half of the question once it has
    // slid in.
    void AnswerQuestion(bool yes) {
        d.Hold(0.6);
        ObjPopupParent* q = ScrPopupShown(g());
        ASSERT_NE(q, nullptr) << "no question";
        double l, t, r, b;
        q->Bounds(g(), l, t, r, b);
        d.Tap(static_cast<float>(l + (yes ? 0.75 : 0.25) * (r - l)),
              static_cast<float>(t + 0.8 * (b - t)));
        d.Frames(2);
    }
    std::string LayoutPath(const std::string& name) {
        return d.Folder() + "/" + ScrLayoutFile(name);
    }
    // Two loose cards (one face up and turned), a deck of five and an empty one.
    void LaySmallTable() {
        for (ObjCardHandParent* c : g().All<ObjCardHandParent>()) g().Destroy(*c);
        ObjCard& a = g().Create<ObjCard>(g().TableView.CentreX() - 100, g().TableView.CentreY());
        a.ImgNum = 7;
        a.Facing = 1;
        a.angle = 30;
        ObjCard& b = g().Create<ObjCard>(g().TableView.CentreX() + 100, g().TableView.CentreY());
        b.ImgNum = 8;
        ScrCreateDeck(g(), g().TableView.CentreX(), g().TableView.CentreY() + 300, {1, 2, 3, 4, 5})
            .Facing = 1;
        ScrCreateDeck(g(), g().TableView.CentreX(), g().TableView.CentreY() - 300, {});
        g().TableRedraw = true;
        d.Frames(1);
    }
    // A hand for this device's player holding three cards.
    void HandWithCards() {
        ObjHand& h = ScrAddHand(g(), static_cast<int64_t>(g().Setting("TempId")), "Kim");
        for (int n : {40, 41, 42}) {
            ObjCard& c = g().Create<ObjCard>(100, 100);
            c.ImgNum = n;
            ScrCard2Hand(g(), c, h);
        }
        d.Frames(3);
    }

    TestDevice d;
};

}  // namespace

TEST_F(Layouts, WithoutASavedLayoutTheMenuOffersOnlyTheSave) {
    OpenMenu();
    EXPECT_NE(Button<ObjButtonSaveLayout>(), nullptr);
    EXPECT_EQ(Button<ObjButtonLoadLayout>(), nullptr);
    EXPECT_EQ(Button<ObjButtonDeleteLayout>(), nullptr);
    EXPECT_EQ(ScrMenuButtons(g()).back()->Image(), std::string("SprButtonSaveLayout"));
}

TEST_F(Layouts, ATypedNameIsStoredTrimmedAndNoNameSavesAsNoNameEntered) {
    LaySmallTable();
    struct Case {
        const char* typed;
        bool returnKey;
        const char* stored;
    };
    const Case cases[] = {
        {"  Poker Night   ", true, "Poker Night"},
        {"../../favicon.ico/x", true, "favicon.ico x"},  // no path can be typed
        {"..\\..", true, "NoNameEntered"},
        {"Caf\xC3\xA9 \xC3\x9Cnal!", true,
         "Caf\xC3\xA9 \xC3\x9Cnal!"},  // letters and signs as typed
        {"", true, "NoNameEntered"},
        {"Half typed", false, "NoNameEntered"},  // cancelled with Back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fs::remove_all(d.Folder() + "/SaveFiles");
        SaveAs(c.typed, c.returnKey);
        EXPECT_FALSE(ScrMenuIsOpen(g()));
        EXPECT_EQ(ScrLayoutNames(g()), std::vector<std::string>{c.stored});
        EXPECT_TRUE(ScrNoticeShown(g(), "Saved layout as"));
        d.Frames(Game::Frames(2.5));
    }
    // The typed path reached no file outside the layout folder.
    EXPECT_EQ(rt::LoadMapFile(d.Folder() + "/favicon.ico").map, g().MapSettings);
}

TEST_F(Layouts, SavingWithCardsInAHandAsksFirstAndNoSavesNothing) {
    LaySmallTable();
    HandWithCards();
    OpenMenu();
    TapButton<ObjButtonSaveLayout>();
    d.Frames(2);
    // Only the save button is left of the menu, and nothing is asked yet but the question.
    ASSERT_EQ(ScrMenuButtons(g()).size(), 1u);
    EXPECT_NE(Button<ObjButtonSaveLayout>(), nullptr);
    EXPECT_EQ(g().Count<ObjInput>(), 0);
    // It says what is true: the hand cards stay out of the layout, and in the hands.
    ASSERT_NE(ScrPopupShown(g()), nullptr);
    EXPECT_EQ(ScrPopupShown(g())->MyText, ScrTextSplitLines(SaveLayoutQuestion));
    AnswerQuestion(false);
    EXPECT_EQ(ScrPopupShown(g()), nullptr);
    EXPECT_EQ(g().Count<ObjInput>(), 0);
    EXPECT_TRUE(ScrMenuIsOpen(g()));
    EXPECT_EQ(ScrMenuButtons(g()).size(), 1u);
    EXPECT_FALSE(fs::exists(d.Folder() + "/SaveFiles"));
    d.Key(rt::KeyBack);
    d.Frames(2);
    EXPECT_FALSE(ScrMenuIsOpen(g()));

    // "Yes" asks for the name, and the layout keeps no hand card.
    OpenMenu();
    TapButton<ObjButtonSaveLayout>();
    AnswerQuestion(true);
    ASSERT_EQ(g().Count<ObjInput>(), 1);
    d.P().TypeText("With Hands");
    d.P().PressReturn();
    d.Frames(3);
    const rt::DsMap m = rt::LoadMapFile(LayoutPath("With Hands")).map;
    EXPECT_EQ(m.Real("CardCount"), 2);
    EXPECT_FALSE(m.Has("HandCount"));
    EXPECT_EQ(g().First<ObjHand>()->CardList.Size(), 3) << "the save leaves the hand alone";
}

TEST_F(Layouts, SavingTwiceUnderOneNameReplacesItAndListsItOnce) {
    LaySmallTable();
    SaveAs("Twice");
    g().First<ObjCard>()->x += 50;  // the table changed in between
    const double moved = g().First<ObjCard>()->x;
    SaveAs("Twice");
    EXPECT_EQ(LoadList(), std::vector<std::string>{"Twice"});
    EXPECT_EQ(rt::LoadMapFile(LayoutPath("Twice")).map.Real("CardX0"), moved);
}

TEST_F(Layouts, LoadingTwiceLaysTheSamePlacesWithTheCardsDealtAnew) {
    // A full pack spread over loose cards and decks, so that a new deal shows.
    for (ObjCardHandParent* c : g().All<ObjCardHandParent>()) g().Destroy(*c);
    const double cx = g().TableView.CentreX(), cy = g().TableView.CentreY();
    for (int i = 0; i < 12; ++i) {
        ObjCard& c = g().Create<ObjCard>(cx - 330 + 60 * i, cy - 200);
        c.ImgNum = i;
        c.Facing = i % 2;
        c.angle = 15 * i;
        c.depth = -i;
    }
    std::vector<double> rest;
    for (int n = 12; n < 52; ++n) rest.push_back(n);
    ScrCreateDeck(g(), cx - 200, cy + 200, std::vector<double>(rest.begin(), rest.begin() + 30))
        .Facing = 1;
    ScrCreateDeck(g(), cx + 200, cy + 200, std::vector<double>(rest.begin() + 30, rest.end()));
    d.Frames(1);
    SaveAs("Spread");
    const std::vector<Place> saved = Places(g());
    const std::vector<int> before = Numbers(g());

    Load("Spread");
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    const std::vector<Place> first = Places(g());
    const std::vector<int> dealt1 = Numbers(g());
    Load("Spread");
    const std::vector<int> dealt2 = Numbers(g());
    EXPECT_EQ(first, saved);
    EXPECT_EQ(Places(g()), saved);
    EXPECT_NE(dealt1, before);
    EXPECT_NE(dealt2, dealt1);
    EXPECT_EQ(Sorted(dealt1), Sorted(before));
    EXPECT_EQ(Sorted(dealt2), Sorted(before));
    // The table's and the view's sizes come from the file, the view centred and upright.
    EXPECT_EQ(g().TableView.angle, 0);
    EXPECT_NEAR(g().TableView.x + g().TableView.w / 2, g().TableW / 2, 1e-6);
}

TEST_F(Layouts, LoadingEmptiesTheHandsButKeepsThemInTheirSeats) {
    LaySmallTable();
    SaveAs("Plain");
    HandWithCards();
    ScrAddHand(g(), 99, "Lee");
    d.Frames(2);
    std::vector<std::tuple<int, std::string, double, double>> seats;
    for (const ObjHand* h : g().All<ObjHand>())
        seats.emplace_back(h->HandNumber, h->HandName, h->x, h->y);
    // The load asks first, as cards lie in a hand: "No" keeps everything as it was.
    const int handCards = g().Count<ObjHandCard>();
    ASSERT_GT(handCards, 0);
    Load("Plain");
    ASSERT_NE(ScrPopupShown(g()), nullptr) << "the load asked nothing";
    EXPECT_EQ(ScrPopupShown(g())->MyText, ScrTextSplitLines(LoadLayoutQuestion));
    AnswerQuestion(false);
    d.Frames(Game::Frames(1));
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    EXPECT_EQ(g().Count<ObjHandCard>(), handCards);
    Load("Plain");
    AnswerQuestion(true);
    d.Frames(Game::Frames(1));
    EXPECT_EQ(g().Count<ObjHandCard>(), 0);
    std::vector<std::tuple<int, std::string, double, double>> after;
    for (const ObjHand* h : g().All<ObjHand>()) {
        after.emplace_back(h->HandNumber, h->HandName, h->x, h->y);
        EXPECT_EQ(h->CardList.Size(), 0);
    }
    EXPECT_EQ(after, seats);
    EXPECT_EQ(g().MyHand, 1);
    EXPECT_EQ(g().Count<ObjCard>(), 2);
    EXPECT_EQ(g().Count<ObjDeck>(), 2);
}

TEST_F(Layouts, DeletingAsksNothingAndTheListNoLongerShowsIt) {
    LaySmallTable();
    SaveAs("Keep");
    SaveAs("Drop");
    EXPECT_EQ(LoadList(), (std::vector<std::string>{"Drop", "Keep"}));
    const std::vector<Place> table = Places(g());
    Delete("Drop");
    EXPECT_EQ(ScrPopupShown(g()), nullptr) << "no question";
    EXPECT_FALSE(ScrMenuIsOpen(g()));
    EXPECT_FALSE(fs::exists(LayoutPath("Drop")));
    EXPECT_EQ(Places(g()), table);
    EXPECT_EQ(LoadList(), std::vector<std::string>{"Keep"});
    Delete("Keep");
    OpenMenu();
    EXPECT_EQ(Button<ObjButtonLoadLayout>(), nullptr) << "nothing left to load";
    EXPECT_EQ(Button<ObjButtonDeleteLayout>(), nullptr);
}

TEST_F(Layouts, ADamagedFileInTheListIsNamedInANoticeAndChangesNothing) {
    LaySmallTable();
    SaveAs("Fine");
    const std::vector<uint8_t> junk{'T', 'V', 'M', 'F', 1, 0, 0};
    {
        fs::create_directories(d.Folder() + "/SaveFiles");
        FILE* f = std::fopen(LayoutPath("Broken").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    const std::vector<Place> table = Places(g());
    const std::vector<int> numbers = Numbers(g());
    Load("Broken");
    EXPECT_EQ(Places(g()), table);
    EXPECT_EQ(Numbers(g()), numbers);
    EXPECT_TRUE(ScrNoticeShown(g(), LayoutRefusedFirstLine));
    EXPECT_EQ(fs::file_size(LayoutPath("Broken")), junk.size());
    EXPECT_EQ(LoadList(), (std::vector<std::string>{"Broken", "Fine"}));
}

namespace {

// A first run: the tutorial has not begun.
class LayoutPresets : public Layouts {
  protected:
    LayoutPresets() : Layouts(FirstRunOptions(), false) { PanelsAwayByBack(); }
    static TestDeviceOptions FirstRunOptions() {
        TestDeviceOptions o;
        o.w = 360;
        o.h = 640;
        return o;
    }
    // Back takes the first-run panels away one by one and leaves the tutorial where it was.
    void PanelsAwayByBack() {
        for (int i = 0; i < 4 && ScrTutorialOverlay(g()) != rt::None; ++i) {
            d.Key(rt::KeyBack);
            d.Frames(2);
        }
        ASSERT_EQ(ScrTutorialOverlay(g()), rt::None);
    }
    // To the title and back to the table.
    void Reenter() {
        PanelsAwayByBack();
        d.Key(rt::KeyBack);
        d.Frames(2);
        ASSERT_EQ(g().Room(), RoomTitle);
        d.GoToTable();
    }
};

}  // namespace

TEST_F(LayoutPresets, TheListShowsTheThreePresetsAndSolitaireLaysItsColumns) {
    EXPECT_EQ(LoadList(),
              (std::vector<std::string>{"Deck and Discard", "Ring of Cards", "Solitaire"}));
    Load("Solitaire");
    // Seven columns of 1 to 7 cards; in each only the lowest is face up.
    std::vector<std::vector<const ObjCard*>> columns(7);
    for (const ObjCard* c : g().All<ObjCard>()) {
        const int col = static_cast<int>(std::lround((c->x - 100) / 100));
        ASSERT_TRUE(col >= 0 && col < 7) << c->x;
        columns[col].push_back(c);
    }
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(columns[c].size(), static_cast<size_t>(c + 1));
        for (const ObjCard* card : columns[c])
            EXPECT_EQ(card->Facing, card->y == 250 + 30 * c ? 1 : 0) << card->y;
    }
    std::vector<std::tuple<double, int, int>> decks;
    for (const ObjDeck* dk : g().All<ObjDeck>()) decks.emplace_back(dk->x, dk->Size(), dk->Facing);
    EXPECT_EQ(decks,
              (std::vector<std::tuple<double, int, int>>{
                  {100, 24, 0}, {210, 0, 1}, {370, 0, 1}, {480, 0, 1}, {590, 0, 1}, {700, 0, 1}}));
    EXPECT_EQ(g().TableW, 800);
    EXPECT_EQ(g().TableH, 650);
    std::vector<int> all = Sorted(Numbers(g()));
    std::vector<int> pack;
    for (int n = 0; n < 52; ++n) pack.push_back(n);
    EXPECT_EQ(all, pack);
    // The columns' cards differ from the file's order: they were dealt anew.
    std::vector<int> loose;
    for (const ObjCard* c : g().All<ObjCard>()) loose.push_back(c->ImgNum);
    std::vector<int> asWritten(28);
    for (int i = 0; i < 28; ++i) asWritten[i] = i;
    EXPECT_NE(loose, asWritten);
}

TEST_F(LayoutPresets, ADeletedPresetComesBackOnlyWhileTheTutorialHasNotBegun) {
    ASSERT_EQ(g().Setting("Tutorial"), 0) << "the first-run panels are still up";
    Delete("Solitaire");
    EXPECT_FALSE(fs::exists(LayoutPath("Solitaire")));
    Reenter();
    EXPECT_TRUE(fs::exists(LayoutPath("Solitaire"))) << "written again at the next start";

    // The panels tapped away: the tutorial has begun, and a deleted preset stays away.
    d.DismissTutorial();
    d.Frames(2);
    ASSERT_NE(g().Setting("Tutorial"), 0);
    ASSERT_EQ(ScrTutorialOverlay(g()), rt::None);
    Delete("Solitaire");
    Reenter();
    EXPECT_FALSE(fs::exists(LayoutPath("Solitaire")));
    EXPECT_EQ(LoadList(), (std::vector<std::string>{"Deck and Discard", "Ring of Cards"}));
}

namespace {

// The watch starts before the device: it sees the whole first start.
struct WatchFromTheStart {
    CallWatch watch;
};

// A first run watched from its start for what the frame's thread waits on.
class LayoutWrites : protected WatchFromTheStart, public LayoutPresets {};

}  // namespace

// The three presets of a first start and a layout the player saves are written and flushed
// by the writer thread: the frame's thread never waits for the disk for them. The notice
// comes once the file is there.
TEST_F(LayoutWrites, NoLayoutIsFlushedToTheDiskOnTheFrameThread) {
    for (const char* preset : {PresetCircleName, PresetSolitaireName, PresetDeckDiscardName})
        EXPECT_TRUE(fs::exists(LayoutPath(preset))) << preset;
    LaySmallTable();
    SaveAs("Mine");
    EXPECT_TRUE(fs::exists(LayoutPath("Mine")));
    EXPECT_TRUE(ScrNoticeShown(g(), "Saved layout as"));
    EXPECT_EQ(watch.FsyncsHere(), 0);
    // Each of the four files, and its folder after the rename, flushed on the writer.
    EXPECT_GE(watch.FsyncsElsewhere(), 8);
}
