// Convergence: a host and three clients, each client behind a link that drops a fifth of
// the datagrams and duplicates and holds back others, play random legal actions by touch:
// draws, drops, merges, deals, flips, shuffles, sorts, moves into and out of hands and
// deletions. Once the traffic has settled every client shows the host's table, and no card
// was made twice or lost beyond what was deleted.
//
// TAVLIO_CONVERGENCE_ACTIONS sets the number of actions (CI runs a smaller count).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/Dump.h"
#include "game/View.h"
#include "input/Delete.h"
#include "input/Icons.h"
#include "input/Press.h"
#include "net/SendCards.h"
#include "net/SendPlayers.h"
#include "table/Cards.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/NetGame.h"
#include "ui/Popup.h"

namespace {

// Reads the number of actions from the environment. atoi gives 0 for text that doesn't start with
// a number, so an unset, unreadable, zero or negative value all end in the default of 150, while
// "40" gives 40.
int ActionCount() {
    const char* v = std::getenv("TAVLIO_CONVERGENCE_ACTIONS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 150;
}

// One player's random touches on his own device.
class Player {
  public:
    // Each player draws from a generator of his own, so his sequence of random numbers doesn't
    // depend on how many the others have used.
    Player(TestDevice& d, uint64_t seed) : d_(d), rng_(seed) {}

    // One random action that the table allows (a few kinds are tried until one finds
    // something to act on); returns its name, and adds how many card numbers it deleted.
    std::string Act(int& deleted) {
        // A try that found nothing to act on returns its name in parentheses, and the first
        // character tells the two apart. After eight such tries the last name is returned as it
        // is, so the caller's tally can hold entries like "(no deal)".
        std::string done;
        for (int tries = 0; tries < 8; ++tries) {
            done = Try(deleted);
            if (done[0] != '(') break;
        }
        return done;
    }

  private:
    std::string Try(int& deleted) {
        // Questions left open by an earlier action are answered with no before the next touch.
        ClearPopups();
        // The limits are cumulative, so each action's weight is the gap to the limit before it:
        // draw 14 in 100, move 16, onto deck 8, and so on to delete with the last 4. A pick of 37
        // is past 30 and below 38 and drops a card onto a deck. A new action needs its share taken
        // from the others.
        const int pick = Int(0, 99);
        if (pick < 14) return Draw() ? "draw" : "(no draw)";
        if (pick < 30) return MoveCard() ? "move" : "(no move)";
        if (pick < 38) return CardOntoDeck() ? "onto deck" : "(no onto deck)";
        if (pick < 44) return MoveDeck() ? "deck" : "(no deck)";
        if (pick < 54) return Flip() ? "flip" : "(no flip)";
        if (pick < 62) return Order() ? "order" : "(no order)";
        if (pick < 72) return IntoHand() ? "into hand" : "(no into hand)";
        if (pick < 84) return OutOfHand() ? "out of hand" : "(no out of hand)";
        if (pick < 96) return Deal() ? "deal" : "(no deal)";
        return Delete(deleted) ? "delete" : "(no delete)";
    }
    Game& g() { return d_.G(); }
    // Both ends are included, and lo must not exceed hi.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // A free point of the table in the middle of the window, away from the hands.
    std::array<float, 2> Somewhere() {
        // These margins lie 20 to 30 pixels inside those of InMiddle, so a thing dropped here can
        // still be chosen by a later action while the view stays the same. Nothing checks what
        // already lies at the point, so a drop may also land on another thing.
        return {static_cast<float>(Int(60, g().WinW - 60)),
                static_cast<float>(Int(180, g().WinH - 200))};
    }
    // Takes a window position, not a table position; AnyOnTable converts with At first.
    static bool InMiddle(const Game& g, std::array<double, 2> p) {
        return p[0] > 40 && p[0] < g.WinW - 40 && p[1] > 150 && p[1] < g.WinH - 170;
    }
    template <class T>
    T* AnyOnTable(bool (*ok)(const T&) = nullptr) {
        // Collects what a player could touch now: not carried, of non-negative depth, in the
        // middle of this device's window and accepted by ok, where a null ok accepts everything.
        // The result is null when nothing qualifies.
        std::vector<T*> out;
        for (T* t : g().All<T>())
            if (t->State != CardState::Carried && t->depth >= 0 && InMiddle(g(), At(*t)) &&
                (!ok || ok(*t)))
                out.push_back(t);
        return Pick(out);
    }
    template <class T>
    T* Pick(const std::vector<T*>& v) {
        // The empty list must be caught first, as the index range would otherwise be 0 to -1,
        // which the distribution doesn't allow.
        return v.empty() ? nullptr : v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))];
    }
    // Taps the thing and then its icon of kind T; false when it shows none.
    template <class T>
    bool TapIcon(const rt::Instance& thing) {
        // The icon is looked up only after the tap that brings it up. When none shows, the tap on
        // the thing has still been made.
        TapThing(thing);
        T* icon = g().First<T>();
        if (!icon) return false;
        Tap(*icon);
        return true;
    }
    // Table things have to be converted to window positions before a touch. Icons, hands, hand
    // cards and the trash target are used with their own x and y.
    std::array<double, 2> At(const rt::Instance& i) { return ScrGetWinPos(g(), i.x, i.y); }
    void DragFrom(std::array<double, 2> from, std::array<float, 2> to) {
        d_.Drag(static_cast<float>(from[0]), static_cast<float>(from[1]), to[0], to[1], 10);
        d_.Frames(2);
    }
    // For things already placed in window coordinates, such as icons; TapThing is the one for
    // cards and decks on the table.
    void Tap(const rt::Instance& i) { d_.Tap(static_cast<float>(i.x), static_cast<float>(i.y)); }
    void TapThing(const rt::Instance& i) {
        const auto p = At(i);
        d_.Tap(static_cast<float>(p[0]), static_cast<float>(p[1]));
    }
    void ClearPopups() {
        // The limit of five keeps the loop finite even if a popup keeps showing. Frames pass after
        // each answer before the next look.
        for (int i = 0; i < 5; ++i) {
            ObjPopupParent* p = ScrPopupShown(g());
            if (!p) return;
            ScrPopupAnswer(g(), *p, false);
            d_.Frames(20);
        }
    }

    bool Draw() {
        // Dragging without a long press first takes a card off the deck instead of the deck
        // itself. The true result means that the touch was made, not that the host accepted the
        // draw.
        ObjDeck* deck = AnyOnTable<ObjDeck>([](const ObjDeck& k) { return k.Size() > 0; });
        if (!deck) return false;
        DragFrom(At(*deck), Somewhere());
        return true;
    }
    bool MoveCard() {
        ObjCard* c = AnyOnTable<ObjCard>();
        if (!c) return false;
        DragFrom(At(*c), Somewhere());
        return true;
    }
    bool CardOntoDeck() {
        ObjCard* c = AnyOnTable<ObjCard>();
        ObjDeck* deck = AnyOnTable<ObjDeck>();
        if (!c || !deck) return false;
        const auto to = At(*deck);
        DragFrom(At(*c), {static_cast<float>(to[0]), static_cast<float>(to[1])});
        return true;
    }
    bool MoveDeck() {
        ObjDeck* deck = AnyOnTable<ObjDeck>();
        if (!deck) return false;
        const auto from = At(*deck);
        // The press outlasts the long press time, which selects the deck as a whole; without it
        // the following drag would draw a card.
        d_.LongPress(static_cast<float>(from[0]), static_cast<float>(from[1]),
                     LongPressSeconds + 0.2);
        d_.Frames(1);
        std::array<float, 2> to = Somewhere();
        // Now and then onto another deck or a card, which merges them.
        rt::Instance* onto = Int(0, 1) == 0 ? static_cast<rt::Instance*>(AnyOnTable<ObjCard>())
                                            : static_cast<rt::Instance*>(AnyOnTable<ObjDeck>());
        // A second coin decides whether the candidate is used: when there is one, half the moves
        // end on it and the rest at the random point.
        if (onto && Int(0, 1) == 0) {
            const auto p = At(*onto);
            to = {static_cast<float>(p[0]), static_cast<float>(p[1])};
        }
        DragFrom(from, to);
        return true;
    }
    bool Flip() {
        ObjCardDeckParent* o = Int(0, 1) == 0
                                   ? static_cast<ObjCardDeckParent*>(AnyOnTable<ObjCard>())
                                   : static_cast<ObjCardDeckParent*>(AnyOnTable<ObjDeck>());
        // The kind is chosen before looking, so a table with cards but no decks in reach can still
        // give "(no flip)"; Act then tries again.
        if (!o || !TapIcon<ObjIconFlip>(*o)) return false;
        d_.Frames(2);
        return true;
    }
    bool Order() {
        // Sorting or shuffling needs at least two cards to change anything.
        ObjDeck* deck = AnyOnTable<ObjDeck>([](const ObjDeck& k) { return k.Size() > 1; });
        if (!deck) return false;
        TapThing(*deck);
        ObjIconSort* sort = g().First<ObjIconSort>();
        if (!sort) return false;
        // The finger stays down on the sort icon while its choices are looked up, and lifting it
        // over one of them chooses it.
        d_.Press(static_cast<float>(sort->x), static_cast<float>(sort->y));
        const int which = Int(0, 2);
        ObjIconParent* choice = which == 0 ? static_cast<ObjIconParent*>(g().First<ObjIconSuit>())
                                : which == 1
                                    ? static_cast<ObjIconParent*>(g().First<ObjIconNumber>())
                                    : static_cast<ObjIconParent*>(g().First<ObjIconShuffle>());
        if (choice) d_.MoveTo(static_cast<float>(choice->x), static_cast<float>(choice->y), 6);
        // Released even when no choice was found, so that no touch stays down for the next action.
        d_.Release();
        d_.Frames(2);
        return choice != nullptr;
    }
    bool IntoHand() {
        ObjCard* c = AnyOnTable<ObjCard>();
        std::vector<ObjHand*> hands;
        // Any hand visible on this device will do, not just the player's own.
        for (ObjHand* h : g().All<ObjHand>())
            if (h->visible) hands.push_back(h);
        const ObjHand* h = Pick(hands);
        if (!c || !h) return false;
        DragFrom(At(*c), {static_cast<float>(h->x), static_cast<float>(h->y)});
        return true;
    }
    bool OutOfHand() {
        std::vector<ObjHandCard*> cards;
        // Cards still flying to their place are left out, as their position is changing.
        for (ObjHandCard* c : g().All<ObjHandCard>())
            if (c->visible && c->TweenCount == 0) cards.push_back(c);
        const ObjHandCard* c = Pick(cards);
        if (!c) return false;
        DragFrom({c->x, c->y}, Somewhere());
        return true;
    }
    bool Deal() {
        ObjDeck* deck = AnyOnTable<ObjDeck>([](const ObjDeck& k) { return k.Size() > 0; });
        if (!deck || !TapIcon<ObjIconDeal>(*deck)) return false;
        d_.Frames(20);
        // The deal may or may not bring up a question. If it does, it is answered with yes; the
        // action counts as a deal either way.
        if (ObjPopupParent* q = ScrPopupShown(g())) {
            ScrPopupAnswer(g(), *q, true);
            d_.Frames(20);
        }
        return true;
    }
    bool Delete(int& deleted) {
        // Small decks only: the game goes on with cards to play.
        const bool deck = Int(0, 3) == 0;
        // One try in four goes for a deck, of three cards or fewer, and the others for a single
        // card.
        ObjCardDeckParent* o = deck ? static_cast<ObjCardDeckParent*>(AnyOnTable<ObjDeck>(
                                          [](const ObjDeck& k) { return k.Size() <= 3; }))
                                    : static_cast<ObjCardDeckParent*>(AnyOnTable<ObjCard>());
        if (!o) return false;
        // Only a thing alone: whatever else is selected would go along with it, and the
        // game would soon have nothing left to play with.
        for (const ObjCardDeckParent* other : g().All<ObjCardDeckParent>())
            if (other != o && other->State != CardState::Idle) return false;
        // What goes is counted as this device's table shows it.
        const size_t before = CardNumbers(g()).size();
        const auto at = At(*o);
        if (deck) d_.LongPress(static_cast<float>(at[0]), static_cast<float>(at[1]), 0.6);
        // The trash target shows only while something is being dragged, so the thing is picked up
        // and pulled down a little before looking for it.
        d_.Press(static_cast<float>(at[0]), static_cast<float>(at[1]));
        d_.MoveTo(static_cast<float>(at[0]), static_cast<float>(at[1] + 60), 3);
        ObjDelete* trash = g().First<ObjDelete>();
        if (!trash) {
            // Each early return after the press lifts the finger first, or the next action would
            // start with a touch still down.
            d_.Release();
            return false;
        }
        d_.Hold(DeleteSlideSeconds);
        // Looked up again because frames have run during the slide: the earlier pointer may no
        // longer hold, and the position is needed where the target came to rest.
        trash = g().First<ObjDelete>();
        if (!trash) {
            d_.Release();
            return false;
        }
        d_.MoveTo(static_cast<float>(trash->x), static_cast<float>(trash->y), 8);
        d_.Release();
        d_.Hold(0.6);
        ObjPopupParent* q = ScrPopupShown(g());
        if (!q) return false;
        ScrPopupAnswer(g(), *q, true);
        d_.Frames(20);
        // Counts card numbers, not things: a deck of three adds 3. This is the device's own view,
        // before the host has decided, so it may exceed what the host's table finally loses.
        deleted += static_cast<int>(before - CardNumbers(g()).size());
        return true;
    }

    // Held by reference, so the device must outlive the player.
    TestDevice& d_;
    std::mt19937_64 rng_;
};

class NetConvergence : public NetGame {};

}  // namespace

// Shares a known table, lets four players act in random order while messages are still under way,
// waits for quiet and then compares every client with the host. Fixed seeds drive the devices,
// links, players and turns.
TEST_F(NetConvergence, FourDevicesPlayingThroughLossyLinksEndWithTheHostsTable) {
    TestDevice& host = Device("Ann", 11);
    HostOnline(host);
    std::vector<TestDevice*> clients;
    const char* names[] = {"Bo", "Cy", "Di"};
    for (int i = 0; i < 3; ++i) {
        clients.push_back(&Device(names[i], 12 + static_cast<uint64_t>(i)));
        Join(host, *clients.back(), 20, 100 + static_cast<uint64_t>(i));
    }
    Game& h = host.G();
    const double cx = h.TableW / 2, cy = h.TableH / 2;
    // Both seats get a PIN before the table is shared, since a seat without one can make its
    // device ask for it in the middle of play.
    ScrAddHand(h, PlayerId(h), "Ann").Pin = 1111;
    ScrAddHand(h, 4242, "Eve").Pin = 2222;
    // The packs overlap on purpose of the count below: 52 cards, 20 more numbered 0 to 19 and four
    // loose ones numbered 40 to 43 make 76, with those 24 numbers present twice and the rest once.
    std::vector<double> pack, half;
    for (int i = 0; i < 52; ++i) pack.push_back(i);
    for (int i = 0; i < 20; ++i) half.push_back(i);
    ScrCreateDeck(h, cx - 45, cy - 40, pack);
    ScrCreateDeck(h, cx + 45, cy - 40, half);
    for (int i = 0; i < 4; ++i) {
        ObjCard& c = h.Create<ObjCard>(cx - 60 + 40 * i, cy + 70);
        c.ImgNum = 40 + i;
        c.Facing = i % 2;
    }
    host.Frames(40);
    ScrSendEverything(h, AllClients);
    ASSERT_TRUE(Settle(60));
    // Taken before the first action, as the baseline for the checks on doubled and lost cards.
    const std::vector<int> initial = CardNumbers(h);
    // Fatal, because a difference found after play would mean nothing if the tables hadn't been
    // equal at the start.
    for (TestDevice* c : clients) ASSERT_EQ(TableSeen(c->G()), TableSeen(h));
    // Every player looks at the middle of the table, close enough to touch single cards.
    for (auto& d : devices_) d->ViewTable(cx, cy, h.WinW / 2.0);

    std::vector<Player> players;
    players.emplace_back(host, 21);
    for (size_t i = 0; i < clients.size(); ++i) players.emplace_back(*clients[i], 22 + i);
    // Whose turn it is comes from a separate generator, apart from the players' own choices.
    std::mt19937_64 turn(5);
    std::map<std::string, int> done;
    int deleted = 0;
    const int n = ActionCount();
    for (int i = 0; i < n; ++i) {
        Player& p = players[static_cast<size_t>(turn() % players.size())];
        ++done[p.Act(deleted)];
        // Only three frames of the whole game pass between actions, so players often act on a
        // table that is behind the host's.
        for (int f = 0; f < 3; ++f) Frame();
    }
    // Must hold before any comparison: with messages still under way, clients could rightly differ
    // from the host.
    ASSERT_TRUE(Settle(180)) << "the traffic never settled";
    for (auto& [name, count] : done)
        std::printf("  %-12s %d\n", name.empty() ? "(none)" : name.c_str(), count);
    std::printf("  relays: dropped %d, duplicated %d, held %d of %d\n",
                relays_[0]->Dropped() + relays_[1]->Dropped() + relays_[2]->Dropped(),
                relays_[0]->Duplicated() + relays_[1]->Duplicated() + relays_[2]->Duplicated(),
                relays_[0]->Held() + relays_[1]->Held() + relays_[2]->Held(),
                relays_[0]->Forwarded() + relays_[1]->Forwarded() + relays_[2]->Forwarded());

    std::printf("  at the end: %d loose cards, %d decks, %d hand cards, %zu of %zu cards\n",
                h.Count<ObjCard>(), h.Count<ObjDeck>(), h.Count<ObjHandCard>(),
                CardNumbers(h).size(), initial.size());
    const std::vector<std::string> want = TableSeen(h);
    for (TestDevice* c : clients)
        EXPECT_EQ(TableSeen(c->G()), want) << c->G().SettingText("MyName") << "\n"
                                           << ScrDumpState(c->G());
    // No card was made twice, and none went missing but those deleted.
    const std::vector<int> now = CardNumbers(h);
    // Counted per number, since some numbers start out twice. A number that was never there gets 0
    // from had[v], so a single card of it fails the check.
    std::map<int, int> had, has;
    for (int v : initial) ++had[v];
    for (int v : now) ++has[v];
    for (auto& [v, count] : has) EXPECT_LE(count, had[v]) << "card " << v << " made twice";
    // A lower bound, not an equality: if two players delete the same card on their own devices,
    // deleted grows by 2 while the table loses 1, and 75 + 2 is still at least 76.
    EXPECT_GE(now.size() + static_cast<size_t>(deleted), initial.size()) << "cards lost";
    for (TestDevice* c : clients) {
        EXPECT_EQ(CardNumbers(c->G()), now);
        // Each hand card on a client must name a hand that exists there and stand in that hand's
        // list. A stray one is reported with its origin, and the loop goes on to show the others.
        for (ObjHandCard* hc : c->G().All<ObjHandCard>()) {
            ObjHand* in = c->G().Find<ObjHand>(hc->MyHand);
            if (!in || in->CardList.FindIndex(hc->id) < 0)
                ADD_FAILURE() << "stray hand card " << hc->ImgNum << " " << hc->PrevCard << " "
                              << hc->PrevDeck << " " << hc->PrevHand;
        }
    }
    // Keeps a run in which no draw or move ever found a target from passing merely because nothing
    // changed.
    EXPECT_GT(done["draw"] + done["move"], 0);
}
