// The players, the table settings and the players' words between devices in one process over
// loopback, with the real rendezvous server: the full resend that every join ends with, the
// host's notice of a newcomer, text messages through the host, hand requests with the host's
// question and answers, and the host removing a player.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/Dump.h"
#include "game/Game.h"
#include "game/PlayerTable.h"
#include "net/Hosting.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "storage/Autosave.h"
#include "table/Hands.h"
#include "tests/support/NetSession.h"
#include "ui/Popup.h"

namespace {

class NetPlayers : public NetSessionTest {
  protected:
    // Ann hosts (playing a seat of her own when `hostSeat`), and Bo and Cy join her by her
    // casts. With a host's seat every newcomer gets one of its own.
    void ThreePlayers(bool hostSeat) {
        host_ = &Device("Ann", 1);
        HostOnline(*host_);
        if (hostSeat) ScrAddHand(host_->G(), NetOwnId(host_->G()), "Ann");
        bo_ = &Device("Bo", 2);
        JoinAccepted(*host_, *bo_);
        cy_ = &Device("Cy", 3);
        JoinAccepted(*host_, *cy_);
        Run(1);
    }
    TestDevice* host_ = nullptr;
    TestDevice* bo_ = nullptr;
    TestDevice* cy_ = nullptr;
};

// The numbered messages a device takes, in the order it takes them: code and number.
using Taken = std::vector<std::pair<int, uint32_t>>;

// Notes every message of the full resend's codes that the device takes, and then lets it
// do what it does.
void Record(Game& g, Taken& into) {
    for (int code :
         {NetCode::PlayerFirst, NetCode::PlayerNext, NetCode::TableSettings, NetCode::Hand,
          NetCode::HandCards, NetCode::Deck, NetCode::DeckCards, NetCode::Card}) {
        auto then = g.NetTakers[code];
        g.NetTakers[code] = [&into, then](Game& gg, const uint8_t* b, size_t n, int64_t from) {
            into.emplace_back(b[0], static_cast<uint32_t>(b[1] | b[2] << 8 | b[3] << 16 |
                                                          static_cast<uint32_t>(b[4]) << 24));
            if (then) then(gg, b, n, from);
        };
    }
}

// The dump's lines of the player table.
std::vector<std::string> PlayerLines(const Game& g) {
    std::vector<std::string> out;
    const std::string dump = ScrDumpState(g);
    size_t at = 0;
    while (at < dump.size()) {
        const size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        if (line.rfind("player ", 0) == 0) out.push_back(line);
        at = end == std::string::npos ? dump.size() : end + 1;
    }
    return out;
}

std::string PlayerLine(int64_t id, const std::string& name, int hand, int msg, int deal) {
    return "player id=" + std::to_string(id) + " name=" + name + " hand=" + std::to_string(hand) +
           " msg=" + std::to_string(msg) + " deal=" + std::to_string(deal);
}

// The hands of a device by name: its controller and whether it has a PIN, as its dump
// shows them.
std::map<std::string, std::string> HandLines(const Game& g) {
    std::map<std::string, std::string> out;
    for (const ObjHand* h : g.All<ObjHand>()) {
        std::string line;
        h->Describe(line);
        out[h->HandName] = line;
    }
    return out;
}

}  // namespace

// ---- the full resend ----

TEST_F(NetPlayers, EveryClientTakesTheSameFullResendAndRebuildsThePlayersAndSettingsFromIt) {
    TestDevice& host = Device("Ann", 1);
    Game& h = host.G();
    HostOnline(host);
    // The host plays a seat, keeps its table locked with the hands shown, on a table of its
    // own size.
    ScrAddHand(h, NetOwnId(h), "Ann");
    h.SetSetting("TableLock", 1);
    h.SetSetting("HandView", 1);
    h.TableW = 1500;
    h.TableH = 1200;
    TestDevice& bo = Device("Bo", 2);
    JoinAccepted(host, bo);

    // Both clients note what they take from the moment the third player is let in.
    Taken atBo, atCy;
    TestDevice& cy = Device("Cy", 3);
    Record(bo.G(), atBo);
    Record(cy.G(), atCy);
    ConnectByCasts(cy);
    AnswerQuestion(host, true);
    ASSERT_TRUE(RunUntil(
        [&] { return cy.G().NetType == NetRole::Client && cy.G().ServerWait == NetWait::Nothing; },
        3));
    Run(2);

    ASSERT_GE(atCy.size(), 4u);
    EXPECT_EQ(atBo, atCy);
    // The host's own row first, then one record per player, then the settings; what
    // follows is the table from hands through decks to cards.
    EXPECT_EQ(atCy[0].first, NetCode::PlayerFirst);
    EXPECT_EQ(atCy[1].first, NetCode::PlayerNext);
    EXPECT_EQ(atCy[2].first, NetCode::PlayerNext);
    EXPECT_EQ(atCy[3].first, NetCode::TableSettings);
    auto stage = [](int code) {
        return code == NetCode::Hand || code == NetCode::HandCards   ? 0
               : code == NetCode::Deck || code == NetCode::DeckCards ? 1
                                                                     : 2;
    };
    for (size_t i = 5; i < atCy.size(); ++i)
        EXPECT_LE(stage(atCy[i - 1].first), stage(atCy[i].first)) << i;
    for (size_t i = 1; i < atCy.size(); ++i) EXPECT_LT(atCy[i - 1].second, atCy[i].second);

    // Each client lists the host in row 0 and every player with its seat: the host's
    // table, without its addresses and counts.
    const std::vector<std::string> players = {PlayerLine(NetOwnId(h), "Ann", 1, -1, 1),
                                              PlayerLine(NetOwnId(bo.G()), "Bo", 2, -1, 0),
                                              PlayerLine(NetOwnId(cy.G()), "Cy", 3, -1, 0)};
    for (TestDevice* c : {&bo, &cy}) {
        Game& g = c->G();
        EXPECT_EQ(PlayerLines(g), players);
        EXPECT_EQ(g.HostId, NetOwnId(h));
        EXPECT_EQ(g.Setting("TableLock"), 1);
        EXPECT_EQ(g.Setting("HandView"), 1);
        EXPECT_NE(ScrDumpState(g).find("\ntable w=1500 h=1200\n"), std::string::npos);
        // The settings file keeps them.
        g.FlushSaves();
        const rt::DsMap settings = g.Files.LoadMap("favicon.ico").map;
        EXPECT_EQ(settings.Real("TableLock", 0), 1);
        EXPECT_EQ(settings.Real("HandView", 0), 1);
    }
    EXPECT_EQ(bo.G().MyHand, 2);
    EXPECT_EQ(cy.G().MyHand, 3);

    // The newcomer is told it was let in; the others who were there are told who came.
    EXPECT_NE(NetNotices(cy.G()).find("Ann#has accepted your request#to join the game."),
              std::string::npos)
        << NetNotices(cy.G());
    EXPECT_NE(NetNotices(bo.G()).find("Cy#has joined the game."), std::string::npos)
        << NetNotices(bo.G());
}

// ---- text messages ----

namespace {

// The user taps the message badge in the bottom-left corner: the newest message opens.
// Returns its text and dismisses it with a tap; "" when no badge shows.
std::string OpenNewestMessage(TestDevice& d) {
    d.Frames(Game::Frames(1));  // the badge has grown to its size
    ObjMsg* badge = d.G().First<ObjMsg>();
    if (!badge) return "";
    const double w = d.G().SpriteW(badge->sprite) * badge->xscale;
    const double hgt = d.G().SpriteH(badge->sprite) * badge->yscale;
    d.Tap(static_cast<float>(badge->x + w / 2), static_cast<float>(badge->y - hgt / 2));
    d.Frames(Game::Frames(1));
    const std::string text = NetPopupText(d.G());
    d.Tap(d.G().WinW / 2.0f, d.G().WinH / 2.0f);
    d.Frames(2);
    return text;
}

}  // namespace

TEST_F(NetPlayers, ATextMessageReachesEveryOtherPlayerInItsShownFormButNotItsAuthor) {
    ThreePlayers(false);
    TestDevice &host = *host_, &bo = *bo_, &cy = *cy_;

    const struct {
        TestDevice* author;
        const char* name;
        std::string text, shown;
    } cases[] = {
        // Thirty characters show as they are.
        {&bo, "Bo", "Deal me in for the next round.", "Deal me in for the next round."},
        // One more, and the first space after the twentieth character breaks the line.
        {&bo, "Bo", "Deal me in for the next rounds.", "Deal me in for the next#rounds."},
        {&host, "Ann", "  I shuffle the big deck first", "I shuffle the big deck first"},
        {&cy, "Cy", "abcdefghijklmnopqrstuvwxyz0123456789 abcdefghijklmnopqrstuvwxyz",
         "abcdefghijklmnopqrstuvwxyz0123456789#abcdefghijklm"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // What the send-message button does with the typed text.
        ScrSendMsg(k.author->G(), NetOwnId(k.author->G()), k.text);
        for (TestDevice* d : {&host, &bo, &cy}) {
            if (d == k.author) continue;
            ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(d->G()) == 1; }, 3));
            EXPECT_EQ(OpenNewestMessage(*d), std::string("Message from#") + k.name + "#" + k.shown);
        }
        // Its own message, coming back through the host, is not shown to its author.
        Run(1);
        EXPECT_EQ(ScrMsgWaiting(k.author->G()), 0);
    }
}

TEST_F(NetPlayers, AMessageUnderAnotherPlayersNameGoesNoFurtherThanTheHost) {
    ThreePlayers(false);
    TestDevice &host = *host_, &bo = *bo_, &cy = *cy_;
    // A device that writes under Cy's id: the host knows the sender by its address.
    ScrSendMsg(bo.G(), NetOwnId(cy.G()), "Cy says: give Bo the aces");
    Run(2);
    EXPECT_EQ(ScrMsgWaiting(host.G()), 0);
    EXPECT_EQ(ScrMsgWaiting(cy.G()), 0);
    // The stream goes on: Bo's next message under its own name arrives.
    ScrSendMsg(bo.G(), NetOwnId(bo.G()), "sorry");
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(cy.G()) == 1; }, 3));
    EXPECT_EQ(OpenNewestMessage(cy), "Message from#Bo#sorry");
}

// ---- hand requests ----

TEST_F(NetPlayers, AHandRequestUnderANameInUseIsRefusedWithoutAQuestion) {
    TestDevice& host = Device("Ann", 1);
    HostOnline(host);
    TestDevice& bo = Device("Bo", 2);
    JoinAccepted(host, bo);
    Run(1);
    const struct {
        const char* name;
        const char* popup;
    } cases[] = {
        {"Ann", "The host rejected#your request to#add a hand for#Ann."},
        {"Bo", "The host rejected#your request to#add a hand."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScrSendHandCreate(bo.G(), 1234, k.name);
        EXPECT_NE(NetNotices(bo.G()).find("Sending hand#data to host"), std::string::npos);
        ASSERT_TRUE(RunUntil([&] { return NetPopupText(bo.G()) == k.popup; }, 3))
            << NetPopupText(bo.G());
        EXPECT_EQ(ScrMsgWaiting(host.G()), 0);
        EXPECT_EQ(host.G().Count<ObjHand>(), 0);
        ScrPopupAnswer(bo.G(), *ScrPopupShown(bo.G()), true);
    }
}

TEST_F(NetPlayers, TheHostsAnswerToAHandRequestMakesTheSeatOrRefusesIt) {
    TestDevice& host = Device("Ann", 1);
    Game& h = host.G();
    HostOnline(host);
    TestDevice& bo = Device("Bo", 2);
    JoinAccepted(host, bo);
    Game& b = bo.G();
    Run(1);
    const std::string boId = std::to_string(NetOwnId(b));

    // What the host's player reads, and what it answers.
    auto ask = [&](int pin, const std::string& name, const std::string& question, bool yes) {
        ScrSendHandCreate(b, pin, name);
        ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(h) == 1; }, 3));
        ScrMsgDequeue(h);
        ASSERT_EQ(NetPopupText(h), question);
        ScrPopupAnswer(h, *ScrPopupShown(h), yes);
    };

    // Its own player's seat, refused and then let in.
    ask(-1, "", "Allow Bo#to have a hand?", false);
    ASSERT_TRUE(RunUntil([&] { return !NetPopupText(b).empty(); }, 3));
    EXPECT_EQ(NetPopupText(b), "The host rejected#your request to#add a hand.");
    ScrPopupAnswer(b, *ScrPopupShown(b), true);
    EXPECT_EQ(h.Count<ObjHand>(), 0);
    ask(-1, "", "Allow Bo#to have a hand?", true);
    // The client learns its seat from the player records of the full resend.
    ASSERT_TRUE(RunUntil([&] { return b.MyHand == 1; }, 3));
    ASSERT_EQ(h.Count<ObjHand>(), 1);
    EXPECT_EQ(std::to_string(ScrFindHand(h, 1)->ControlId), boId);
    EXPECT_NE(HandLines(h)["Bo"].find("haspin=0"), std::string::npos);
    EXPECT_EQ(PlayerLines(b)[1], PlayerLine(NetOwnId(b), "Bo", 1, -1, 0));
    ASSERT_TRUE(RunUntil([&] { return HandLines(b)["Bo"] == HandLines(h)["Bo"]; }, 3))
        << HandLines(b)["Bo"];

    // A PIN for the seat it plays is set without a question, and the host's autosave has it
    // at once.
    ScrSendHandCreate(b, 1111, "Bo");
    ASSERT_TRUE(RunUntil([&] { return ScrFindHand(h, 1) && ScrFindHand(h, 1)->Pin == 1111; }, 3));
    EXPECT_EQ(ScrMsgWaiting(h), 0);
    h.FlushSaves();
    const rt::DsMap saved = h.Files.LoadMap(AutosaveFile).map;
    EXPECT_EQ(saved.Real("HandPin0", -2), 1111);

    // A seat for a new player at its device, refused and then let in with its PIN.
    ask(4321, "Dee", "Allow Bo#to add a hand for#Dee ?", false);
    ASSERT_TRUE(RunUntil([&] { return !NetPopupText(b).empty(); }, 3));
    EXPECT_EQ(NetPopupText(b), "The host rejected#your request to#add a hand for#Dee.");
    ScrPopupAnswer(b, *ScrPopupShown(b), true);
    ask(4321, "Dee", "Allow Bo#to add a hand for#Dee ?", true);
    // The new seat is the device's: its row now names the player who plays there.
    ASSERT_TRUE(RunUntil([&] { return b.MyHand == 2; }, 3));
    EXPECT_EQ(PlayerLines(b)[1], PlayerLine(NetOwnId(b), "Dee", 2, -1, 0));
    ObjHand* dee = ScrFindHand(h, 2);
    ASSERT_NE(dee, nullptr);
    EXPECT_EQ(dee->HandName, "Dee");
    EXPECT_EQ(dee->Pin, 4321);
    EXPECT_EQ(std::to_string(dee->ControlId), boId);
    EXPECT_NE(HandLines(h)["Dee"].find("haspin=1"), std::string::npos);
    ASSERT_TRUE(RunUntil([&] { return HandLines(b)["Dee"] == HandLines(h)["Dee"]; }, 3))
        << HandLines(b)["Dee"];
    EXPECT_NE(HandLines(b)["Bo"].find("haspin=1"), std::string::npos);
    // The PINs are the players' secrets: no dump shows them.
    for (Game* g : {&h, &b}) {
        EXPECT_EQ(ScrDumpState(*g).find("4321"), std::string::npos);
        EXPECT_EQ(ScrDumpState(*g).find("1111"), std::string::npos);
    }
}

// ---- removing a player ----

TEST_F(NetPlayers, TheHostRemovingAPlayerTellsHimAndTheOthersNoLongerListHim) {
    ThreePlayers(true);
    Game& h = host_->G();
    TestDevice &bo = *bo_, &cy = *cy_;
    ASSERT_EQ(h.Count<ObjHand>(), 3);

    // The manage menu's disconnect button for Bo.
    ScrRemovePlayer(h, NetOwnId(bo.G()), "Bo", 2);
    ASSERT_TRUE(RunUntil([&] { return bo.G().NetType == NetRole::Alone; }, 3));
    EXPECT_EQ(NetPopupText(bo.G()), "You have been#disconnected from#the game.");
    EXPECT_EQ(h.PGrid.Height(), 2);
    EXPECT_EQ(h.Count<ObjHand>(), 2);
    ASSERT_TRUE(RunUntil([&] { return PlayerLines(cy.G()).size() == 2; }, 3));
    EXPECT_EQ(PlayerLines(cy.G()),
              (std::vector<std::string>{PlayerLine(NetOwnId(h), "Ann", 1, -1, 1),
                                        PlayerLine(NetOwnId(cy.G()), "Cy", 2, -1, 0)}));
    EXPECT_EQ(cy.G().MyHand, 2);
}
