// A hosting device under peers that send it raw datagrams: made-up joiners by the thousand,
// a seat claimed from another address, changes to seats and a locked table that the sender's
// own screen would never allow, and PINs that must reach only their seat's controller.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/Fields.h"
#include "game/PlayerTable.h"
#include "net/Messages.h"
#include "net/SendCards.h"
#include "net/SendHands.h"
#include "net/SendPlayers.h"
#include "net/Transport.h"
#include "runtime/Wire.h"
#include "table/Cards.h"
#include "table/Deal.h"
#include "table/HandCards.h"
#include "table/Hands.h"
#include "tests/support/NetGame.h"
#include "ui/Popup.h"

namespace fs = std::filesystem;

namespace {

// A join to play, or (watch) to watch: the same with one byte more.
std::vector<uint8_t> JoinBytes(uint32_t id, const std::string& name, bool watch = false) {
    rt::ByteWriter w;
    w.U8(NetCode::Join);
    w.U32(id);
    w.Text(rt::NameField(name));
    if (watch) w.U8(1);
    return w.Take();
}

// A player at a bare socket: it joins, keeps everything the host sends it and numbers its
// own messages as a client does (the host counts a newcomer's from 2).
struct RawPlayer {
    RawPlayer(uint32_t id, std::string name, bool watch = false)
        : id(id), name(std::move(name)), watch(watch) {}
    void Join(int hostPort) { peer.Send(JoinBytes(id, name, watch), hostPort); }
    void Drain() {
        for (rt::Datagram& d : peer.Take()) got.push_back(std::move(d));
    }
    // What arrived of this code since the last Forget().
    std::vector<rt::Datagram> Got(uint8_t code) const {
        std::vector<rt::Datagram> out;
        for (const rt::Datagram& d : got)
            if (!d.data.empty() && d.data[0] == code) out.push_back(d);
        return out;
    }
    void Forget() { got.clear(); }
    // Sends a numbered message: the code, the next number, then the fields in w.
    void Numbered(uint8_t code, const rt::ByteWriter& fields, int hostPort) {
        rt::ByteWriter w;
        w.U8(code);
        w.U32(++sent);
        w.Bytes(fields.Data(), fields.Size());
        peer.Send(w.Take(), hostPort);
    }

    NetPeer peer;
    uint32_t id;
    std::string name;
    bool watch;
    uint32_t sent = 1;
    std::vector<rt::Datagram> got;
};

// The seat number and PIN that a hand state (20) carries.
struct HandState {
    int seat = 0, pin = 0;
};
HandState ReadHandState(const rt::Datagram& d) {
    rt::ByteReader r(d.data.data(), d.data.size());
    uint8_t code = 0, seat = 0;
    uint32_t num = 0, control = 0;
    bool remove = false, facing = false;
    std::string name;
    int16_t pin = -9;
    r.U8(code);
    r.U32(num);
    r.U8(seat);
    r.Bool(remove);
    r.Text(name);
    r.Bool(facing);
    r.U32(control);
    r.S16(pin);
    return {seat, pin};
}

class HostUnderFire : public NetGame {
  protected:
    // The host's player has a seat, so that everybody let in gets one of his own.
    void Hosting() {
        host = &Device("Hal", 1);
        HostOnline(*host);
        ScrAddHand(H(), PlayerId(H()), "Hal");
    }
    // Ann joins on a device of her own (seat 2), Bo at a bare socket (seat 3).
    void Players() {
        Hosting();
        ann = &Device("Ann", 2);
        Join(*host, *ann);
        Admit(bo);
    }
    // A raw player asks to join and the host's player lets him in.
    void Admit(RawPlayer& p) {
        p.Join(H().PortNum);
        ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(H()) > 0; }, 5));
        ScrMsgDequeue(H());
        ScrPopupAnswer(H(), *ScrPopupShown(H()), true);
        ASSERT_TRUE(RunUntil(
            [&] {
                p.Drain();
                return !p.Got(NetCode::JoinAccept).empty();
            },
            5));
    }
    Game& H() { return host->G(); }
    double Cx() { return H().TableW / 2; }
    double Cy() { return H().TableH / 2; }
    // Cards dealt into a seat on the host, and the table shared with everybody.
    void Deal(int seat, const std::vector<int>& cards) {
        ObjHand* hand = ScrFindHand(H(), seat);
        ASSERT_NE(hand, nullptr);
        for (int n : cards) {
            ObjHandCard& c = H().Create<ObjHandCard>(hand->x, hand->y);
            c.ImgNum = n;
            c.MyHand = hand->id;
            hand->CardList.Add(c.id);
        }
    }
    void Share() {
        ScrSendEverything(H(), AllClients);
        ASSERT_TRUE(Settle());
        bo.Drain();
        EXPECT_EQ(TableSeen(ann->G()), TableSeen(H()));
    }
    // Bo (or another raw player) sends a numbered message; the game runs until everything it
    // caused has settled.
    void FromBo(uint8_t code, const rt::ByteWriter& fields) { From(bo, code, fields); }
    void From(RawPlayer& p, uint8_t code, const rt::ByteWriter& fields) {
        p.Forget();
        p.Numbered(code, fields, H().PortNum);
        Run(0.2);
        ASSERT_TRUE(Settle());
        p.Drain();
    }

    TestDevice* host = nullptr;
    TestDevice* ann = nullptr;
    RawPlayer bo{4000000003u, "Bo"};
};

// ---- joiners ----

// Five thousand made-up ids from five hundred ports: a few of them wait for an answer, the
// rest are ignored, and the table the host writes meanwhile comes back whole at its next
// start.
TEST_F(HostUnderFire, AJoinFloodLeavesAFewQuestionsAndTheTableComesBackWhole) {
    Hosting();
    ann = &Device("Ann", 2);
    Join(*host, *ann);
    const std::vector<double> pack{4, 8, 15, 16, 23, 42};
    ScrCreateDeck(H(), Cx(), Cy(), pack);
    Share();

    std::vector<std::unique_ptr<NetPeer>> ports(500);
    for (auto& p : ports) p = std::make_unique<NetPeer>();
    for (uint32_t i = 0; i < 5000; ++i) {
        ports[i % ports.size()]->Send(JoinBytes(3000000000u + i, "Flood" + std::to_string(i)),
                                      H().PortNum);
        if (i % 50 == 49) Frame();
    }
    Run(1);
    EXPECT_LE(ScrMsgWaiting(H()), 4);
    int waiting = 0;
    for (int row = 0; row < H().PGrid.Height(); ++row)
        if (H().PGrid.Get(PCol::Hand, row).Number() == -1) ++waiting;
    EXPECT_LE(waiting, 4);
    EXPECT_LE(H().PGrid.Height(), 2 + 4) << "the host's player, Ann and a few waiting";
    // Ann plays on meanwhile.
    ann->DragTable(Cx(), Cy(), Cx() + 80, Cy() + 40, 12);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TableSeen(ann->G()), TableSeen(H()));

    // The host starts again from the folder it left.
    host->Frames(1);
    const std::string seed = MakeTempFolder("flooded");
    fs::copy(host->Folder(), seed, fs::copy_options::recursive);
    TestDeviceOptions o;
    o.seedFolder = seed;
    o.portBase = FreePortBlock();
    TestDevice again(o);
    again.GoToTable();
    for (const std::string& r : again.G().Reports)
        EXPECT_EQ(r.find("set aside"), std::string::npos) << r;
    EXPECT_EQ(CardNumbers(again.G()), CardNumbers(H()));
    std::vector<std::string> names;
    for (int row = 0; row < again.G().PGrid.Height(); ++row)
        names.push_back(again.G().PGrid.Get(PCol::Name, row).Text());
    EXPECT_EQ(names, (std::vector<std::string>{"Hal", "Ann"}));
    ASSERT_NE(ScrFindHand(again.G(), 2), nullptr);
    EXPECT_EQ(ScrFindHand(again.G(), 2)->HandName, "Ann");
    RemoveTree(seed);
}

// ---- seats ----

// A join that carries a seated player's id from another address asks the host's player,
// once however often it is repeated; the seated player plays on meanwhile. Refused, the
// asker is told so and the seat stays; allowed, the asker gets the seat and the device that
// had it is told it is out.
TEST_F(HostUnderFire, ASeatClaimedFromAnotherAddressIsAskedForNotGiven) {
    Hosting();
    ann = &Device("Ann", 2);
    Join(*host, *ann);
    const uint32_t annId = static_cast<uint32_t>(PlayerId(ann->G()));
    const int row = ScrGridRemoteRow(H(), annId);
    const int annPort = static_cast<int>(H().PGrid.Get(PCol::Port, row).Number());
    const int queued = ScrMsgWaiting(H());

    RawPlayer mal(annId, "Mal");
    for (int i = 0; i < 3; ++i) {
        mal.Join(H().PortNum);
        Run(1);
    }
    mal.Drain();
    EXPECT_TRUE(mal.Got(NetCode::JoinAccept).empty());
    ASSERT_EQ(ScrMsgWaiting(H()), queued + 1) << "one question, however often it is asked";
    EXPECT_EQ(H().PGrid.Get(PCol::Port, row).Number(), annPort);
    ann->DragTable(Cx(), Cy(), Cx() + 50, Cy(), 12);  // the host's fresh pack
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ann->G().NetType, NetRole::Client);
    EXPECT_EQ(TableSeen(ann->G()), TableSeen(H()));

    ScrMsgDequeue(H());
    ObjPopupParent* q = ScrPopupShown(H());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->MyText, (std::vector<std::string>{"Mal", "wants to take over", "the seat of Ann.",
                                                   "Allow?"}));
    ScrPopupAnswer(H(), *q, false);
    Run(0.5);
    mal.Drain();
    EXPECT_EQ(mal.Got(NetCode::JoinReject).size(), 1u);
    EXPECT_TRUE(mal.Got(NetCode::JoinAccept).empty());
    EXPECT_EQ(H().PGrid.Get(PCol::Port, ScrGridRemoteRow(H(), annId)).Number(), annPort);
    EXPECT_EQ(ann->G().NetType, NetRole::Client);

    // Asked again and allowed: the seat moves, and Ann's device is told it is out.
    mal.Forget();
    mal.Join(H().PortNum);
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(H()) > queued; }, 3));
    ScrMsgDequeue(H());
    ScrPopupAnswer(H(), *ScrPopupShown(H()), true);
    ASSERT_TRUE(RunUntil(
        [&] {
            mal.Drain();
            return !mal.Got(NetCode::JoinAccept).empty();
        },
        3));
    EXPECT_EQ(H().PGrid.Get(PCol::Port, ScrGridRemoteRow(H(), annId)).Number(), mal.peer.Port());
    ASSERT_TRUE(RunUntil([&] { return ann->G().NetType == NetRole::Alone; }, 3));
}

// A seated player whose connection was lost is taken back at once from wherever his id
// comes: the question is for a seat somebody is still playing.
TEST_F(HostUnderFire, ASeatWhosePlayerIsGoneIsTakenBackWithoutAQuestion) {
    Hosting();
    RawPlayer ann(4000000005u, "Ann");
    Admit(ann);
    const int queued = ScrMsgWaiting(H());
    Run(36);  // Ann's socket says nothing more
    ASSERT_EQ(H().PGrid.Get(PCol::ClientMsgNum, ScrGridRemoteRow(H(), ann.id)).Number(), 0);
    RawPlayer back(ann.id, "Ann");
    back.Join(H().PortNum);
    ASSERT_TRUE(RunUntil(
        [&] {
            back.Drain();
            return !back.Got(NetCode::JoinAccept).empty();
        },
        3));
    EXPECT_EQ(ScrMsgWaiting(H()), queued + 1) << "only the notice that Ann was lost";
}

// Requests for hands wait as questions for the host's player; one client has a few waiting
// at most, however many it sends.
TEST_F(HostUnderFire, AClientsHandRequestsWaitAsAFewQuestionsAtMost) {
    Players();
    const int queued = ScrMsgWaiting(H());
    for (int i = 0; i < 6; ++i) {
        rt::ByteWriter w;
        w.S16(-1);
        w.Text("Guest" + std::to_string(i));
        bo.Numbered(NetCode::Hand, w, H().PortNum);
        Run(0.1);
    }
    EXPECT_EQ(ScrMsgWaiting(H()), queued + 2);
}

// A table has no more seats than its file holds: a hand asked for beyond them is refused,
// even when the host's player says yes.
TEST_F(HostUnderFire, AHandAskedForBeyondTheMostSeatsIsRefused) {
    Players();
    while (H().Count<ObjHand>() < MostHands)
        ScrAddHand(H(), 5000 + H().Count<ObjHand>(), "S" + std::to_string(H().Count<ObjHand>()));
    Share();
    rt::ByteWriter w;
    w.S16(-1);
    w.Text("Guest");
    FromBo(NetCode::Hand, w);
    ASSERT_GT(ScrMsgWaiting(H()), 0);
    ScrMsgDequeue(H());
    ScrPopupAnswer(H(), *ScrPopupShown(H()), true);
    ASSERT_TRUE(Settle());
    bo.Drain();
    EXPECT_EQ(H().Count<ObjHand>(), MostHands);
    // One refusal, however often the host's repair sends it again.
    std::set<uint32_t> refusals;
    for (const rt::Datagram& d : bo.Got(NetCode::HandRefused)) refusals.insert(NetU32(d, 1));
    EXPECT_EQ(refusals.size(), 1u);
}

// ---- what a client may change ----

// Bo, at a bare socket, sends what his screen would never let him: a card out of Ann's
// seat, and a sort, a flip and a shuffle of it. Each is sent back, and every table stays as
// it was; the same change to his own seat is taken.
TEST_F(HostUnderFire, ChangesToASeatTheSenderDoesNotControlAreSentBack) {
    Players();
    Deal(2, {40, 2, 27, 13, 51, 0, 33, 8});
    Deal(3, {5});
    Share();
    const std::vector<std::string> before = TableSeen(H());

    struct Case {
        const char* what;
        uint8_t code;
        rt::ByteWriter fields;
        uint8_t back;  // what comes back for the seat
    };
    std::vector<Case> cases;
    {
        rt::ByteWriter w;  // the first card of seat 2 laid on the table
        w.S32(-7);
        w.U8(0);
        w.S16(static_cast<int16_t>(Cx()));
        w.S16(static_cast<int16_t>(Cy()));
        w.S16(0);
        w.U8(static_cast<uint8_t>(ScrHandCardNumbers(H(), *ScrFindHand(H(), 2))[0]));
        w.Bool(true);
        w.U8(2);
        w.S32(rt::None);
        w.U8(0);
        w.S32(rt::None);
        w.S16(0);
        cases.push_back({"a card taken", NetCode::Card, std::move(w), NetCode::HandCards});
    }
    {
        rt::ByteWriter w;
        w.Bool(true);
        w.Bool(false);
        w.S32(2);
        cases.push_back({"sorted", NetCode::Sort, std::move(w), NetCode::Hand});
    }
    {
        rt::ByteWriter w;
        w.Bool(false);
        w.U8(2);
        cases.push_back({"flipped", NetCode::Flip, std::move(w), NetCode::Hand});
    }
    {
        rt::ByteWriter w;
        w.Bool(false);
        w.S32(2);
        cases.push_back({"shuffled", NetCode::Shuffle, std::move(w), NetCode::Hand});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FromBo(c.code, c.fields);
        EXPECT_EQ(TableSeen(H()), before);
        EXPECT_EQ(TableSeen(ann->G()), before);
        bool back = false;
        for (const rt::Datagram& d : bo.Got(c.back))
            back = back || (d.data.size() > 5 && d.data[5] == 2);
        EXPECT_TRUE(back) << "the seat is sent back";
    }

    // His own seat is his to turn over.
    rt::ByteWriter own;
    own.Bool(false);
    own.U8(3);
    FromBo(NetCode::Flip, own);
    EXPECT_EQ(ScrFindHand(H(), 3)->Facing, 1);
    EXPECT_EQ(TableSeen(ann->G()), TableSeen(H()));
}

// Under the table lock a player without the dealer right moves nothing on the table: a deck
// or a card he moves, a deck he turns over, comes back as the host has it. Without the lock
// the same move is taken.
TEST_F(HostUnderFire, MovesTheTableLockForbidsAreSentBack) {
    Players();
    ObjDeck& deck = ScrCreateDeck(H(), Cx(), Cy(), {1, 2, 3});
    const int64_t deckId = deck.NetId;
    ObjCard& card = H().Create<ObjCard>(Cx() + 100, Cy());
    card.ImgNum = 30;
    const int64_t cardId = card.NetId;
    H().SetSetting("TableLock", 1);
    Share();
    const std::vector<std::string> before = TableSeen(H());

    auto deckMove = [&](int dx) {
        rt::ByteWriter w;
        w.S32(static_cast<int32_t>(deckId));
        w.Bool(false);
        w.S16(static_cast<int16_t>(Cx() + dx));
        w.S16(static_cast<int16_t>(Cy() + 60));
        w.S16(0);
        w.Bool(false);
        w.Bool(true);
        w.S32(rt::None);
        return w;
    };
    struct Case {
        const char* what;
        uint8_t code;
        rt::ByteWriter fields;
        uint8_t back;
        int64_t id;
    };
    std::vector<Case> cases;
    cases.push_back({"a deck moved", NetCode::Deck, deckMove(-200), NetCode::Deck, deckId});
    {
        rt::ByteWriter w;
        w.S32(static_cast<int32_t>(cardId));
        w.U8(0);
        w.S16(static_cast<int16_t>(Cx() + 150));
        w.S16(static_cast<int16_t>(Cy() + 150));
        w.S16(0);
        w.U8(30);
        w.Bool(true);
        w.U8(0);
        w.S32(rt::None);
        w.U8(0);
        w.S32(rt::None);
        w.S16(-1);
        cases.push_back({"a card moved", NetCode::Card, std::move(w), NetCode::Card, cardId});
    }
    {
        rt::ByteWriter w;
        w.Bool(true);
        w.S32(static_cast<int32_t>(deckId));
        cases.push_back({"a deck turned over", NetCode::Flip, std::move(w), NetCode::Deck, deckId});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FromBo(c.code, c.fields);
        EXPECT_EQ(TableSeen(H()), before);
        EXPECT_EQ(TableSeen(ann->G()), before);
        bool back = false;
        for (const rt::Datagram& d : bo.Got(c.back))
            back = back || static_cast<int32_t>(NetU32(d, 5)) == c.id;
        EXPECT_TRUE(back) << "it is sent back";
    }

    H().SetSetting("TableLock", 0);
    Share();
    FromBo(NetCode::Deck, deckMove(-200));
    EXPECT_NEAR(ScrFindDeckNet(H(), deckId)->x, Cx() - 200, 1);
    EXPECT_EQ(TableSeen(ann->G()), TableSeen(H()));
}

// ---- PINs ----

// Everybody learns that a seat has a PIN; only the controller's device learns the PIN, and
// a client asking for every number again gets nothing more.
TEST_F(HostUnderFire, ASeatsPinReachesOnlyTheDeviceThatControlsIt) {
    Players();
    ScrFindHand(H(), 1)->Pin = 1234;
    ScrFindHand(H(), 2)->Pin = 4321;
    Share();

    bo.Forget();
    ScrSendEverything(H(), AllClients);
    ASSERT_TRUE(Settle());
    bo.Drain();
    std::vector<int> seats;
    for (const rt::Datagram& d : bo.Got(NetCode::Hand)) {
        const HandState s = ReadHandState(d);
        seats.push_back(s.seat);
        if (s.seat != 3) {
            EXPECT_GE(s.pin, 0) << "the seat " << s.seat << " has a PIN";
        }
    }
    EXPECT_EQ(seats, (std::vector<int>{1, 2, 3}));
    // Everything sent so far, again.
    bo.peer.Send(NetBytes(NetCode::MissingMsg, {1, static_cast<uint32_t>(H().MsgNumSend)}),
                 H().PortNum);
    Run(0.3);
    bo.Drain();
    ASSERT_GT(bo.Got(NetCode::Hand).size(), 3u);
    for (const rt::Datagram& d : bo.Got(NetCode::Hand)) {
        EXPECT_NE(ReadHandState(d).pin, 1234);
        EXPECT_NE(ReadHandState(d).pin, 4321);
    }

    Game& a = ann->G();
    EXPECT_EQ(ScrFindHand(a, 2)->Pin, 4321) << "Ann's own";
    EXPECT_GE(ScrFindHand(a, 1)->Pin, 0);
    EXPECT_NE(ScrFindHand(a, 1)->Pin, 1234);
    EXPECT_EQ(TableSeen(a), TableSeen(H()));
}

// ---- watchers ----

// The card numbers a datagram of hand cards (21), deck cards (23) or a card (24) carries,
// with the seat or deck it names: the hand's seat, the deck's NetId, the card's destination
// seat.
struct Faces {
    uint8_t code = 0;
    int64_t of = 0;
    std::vector<int> cards;
};
Faces FacesIn(const rt::Datagram& d) {
    Faces f;
    NetMsg m;
    if (!ScrNetRead(d.data.data(), d.data.size(), Toward::Client, m)) return f;
    f.code = m.code;
    if (m.code == NetCode::HandCards) {
        f.of = m.Int("HandNumber");
        const std::vector<double>& r = m.List("Cards");
        for (size_t i = 0; i < r.size(); i += 5) f.cards.push_back(static_cast<int>(r[i]));
    } else if (m.code == NetCode::DeckCards) {
        f.of = static_cast<int64_t>(m.Num("NetId"));
        for (double n : m.List("Cards")) f.cards.push_back(static_cast<int>(n));
    } else if (m.code == NetCode::Card) {
        f.of = m.Int("DestHand");
        f.cards.push_back(m.Int("ImgNum"));
    }
    return f;
}

// Every face that reached a raw player: hand cards by seat, deck cards by deck and the cards
// that went into each seat, as the numbers they showed.
std::map<std::string, std::vector<int>> FacesSeen(const RawPlayer& p) {
    std::map<std::string, std::vector<int>> seen;
    for (uint8_t code : {NetCode::HandCards, NetCode::DeckCards, NetCode::Card})
        for (const rt::Datagram& d : p.Got(code)) {
            const Faces f = FacesIn(d);
            if (f.code == NetCode::Card && f.of == 0) continue;  // laid on the table
            const std::string key = std::to_string(f.code) + ":" + std::to_string(f.of);
            seen[key].insert(seen[key].end(), f.cards.begin(), f.cards.end());
        }
    return seen;
}

// A watcher is let in without a seat, however many seats the table has. Of a seat that shows
// its backs and of a face-down deck he is sent blanks, also when the cards are dealt and when
// he asks for every number again; a reversed seat and a face-up deck he sees as everybody
// does. No PIN reaches him. A player at the same host gets every face.
TEST_F(HostUnderFire, AWatcherIsSentNoFaceTheTableHidesAndNoPin) {
    Players();
    RawPlayer wes(4000000005u, "Wes", true);
    Admit(wes);
    const int row = ScrGridRemoteRow(H(), wes.id);
    ASSERT_GE(row, 1);
    EXPECT_EQ(H().PGrid.Get(PCol::Watch, row).Number(), 1);
    EXPECT_EQ(H().PGrid.Get(PCol::Hand, row).Number(), 0) << "a watcher takes no seat";
    EXPECT_EQ(H().Count<ObjHand>(), 3);
    EXPECT_TRUE(ScrIsWatcher(H(), wes.id));
    EXPECT_FALSE(ScrIsWatcher(H(), bo.id));

    Deal(1, {40, 2, 27});
    Deal(2, {13, 51});
    ScrFindHand(H(), 2)->Facing = 1;  // reversed: the others see its faces
    ScrFindHand(H(), 1)->Pin = 1234;
    ObjDeck& down = ScrCreateDeck(H(), Cx(), Cy(), {4, 8, 15, 16, 23, 42});
    ObjDeck& up = ScrCreateDeck(H(), Cx() + 300, Cy(), {7, 9});
    up.Facing = 1;
    const int64_t downId = down.NetId, upId = up.NetId;
    wes.Forget();
    Share();
    wes.Drain();
    // The face-down deck is dealt: one card into each seat.
    ScrDeal(H(), down, 0);
    ASSERT_TRUE(Settle());
    wes.Drain();
    bo.Drain();
    const std::map<std::string, std::vector<int>> live = FacesSeen(wes), played = FacesSeen(bo);
    // ... and everything is asked for again, by both.
    for (RawPlayer* p : {&wes, &bo}) {
        p->Forget();
        p->peer.Send(NetBytes(NetCode::MissingMsg, {1, static_cast<uint32_t>(H().MsgNumSend)}),
                     H().PortNum);
    }
    Run(0.3);
    wes.Drain();
    bo.Drain();
    const std::map<std::string, std::vector<int>> resent = FacesSeen(wes), replayed = FacesSeen(bo);
    const auto key = [](uint8_t code, int64_t of) {
        return std::to_string(code) + ":" + std::to_string(of);
    };
    struct Case {
        const char* what;
        std::string key;
        bool hidden;
    };
    const Case cases[] = {
        {"the cards of seat 1", key(NetCode::HandCards, 1), true},
        {"the cards of seat 3", key(NetCode::HandCards, 3), true},
        {"the cards of the reversed seat 2", key(NetCode::HandCards, 2), false},
        {"a card dealt into seat 1", key(NetCode::Card, 1), true},
        {"the face-down deck", key(NetCode::DeckCards, downId), true},
        {"the face-up deck", key(NetCode::DeckCards, upId), false},
    };
    for (const Case& c : cases)
        for (const bool again : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (again ? ", resent" : ", as sent"));
            const auto& watched = again ? resent : live;
            const auto& player = again ? replayed : played;
            ASSERT_TRUE(watched.count(c.key) && player.count(c.key));
            const std::vector<int>& w = watched.at(c.key);
            const std::vector<int>& p = player.at(c.key);
            ASSERT_FALSE(w.empty());
            const bool blank =
                std::all_of(w.begin(), w.end(), [](int n) { return n == HiddenFace; });
            const bool faces =
                std::any_of(p.begin(), p.end(), [](int n) { return n != HiddenFace; });
            EXPECT_TRUE(faces) << "the player is sent the faces";
            if (c.hidden)
                EXPECT_TRUE(blank) << "the watcher is sent blanks";
            else
                EXPECT_EQ(std::set<int>(w.begin(), w.end()), std::set<int>(p.begin(), p.end()));
        }
    for (const rt::Datagram& d : wes.Got(NetCode::Hand)) EXPECT_NE(ReadHandState(d).pin, 1234);
    EXPECT_FALSE(wes.Got(NetCode::Hand).empty());
    EXPECT_EQ(TableSeen(ann->G()), TableSeen(H()));
}

// Whatever a watcher sends to change the table comes back as the host has it, even on an
// unlocked table and from an unlocked deck; he may not ask for a seat. His messages go to
// everybody.
TEST_F(HostUnderFire, EveryChangeOfAWatcherIsSentBackAndHisMessagesGoThrough) {
    Players();
    RawPlayer wes(4000000005u, "Wes", true);
    Admit(wes);
    ObjDeck& deck = ScrCreateDeck(H(), Cx(), Cy(), {1, 2, 3});
    const int64_t deckId = deck.NetId;
    ObjCard& card = H().Create<ObjCard>(Cx() + 100, Cy());
    card.ImgNum = 30;
    const int64_t cardId = card.NetId;
    H().SetSetting("TableLock", 0);
    // Even the dealer right lets a watcher delete nothing.
    H().PGrid.Set(PCol::Deal, ScrGridRemoteRow(H(), wes.id), 1);
    Share();
    const std::vector<std::string> before = TableSeen(H());

    auto card24 = [&](int64_t id, int x, int img, int64_t fromDeck, int listIndex, int code) {
        rt::ByteWriter w;
        w.S32(static_cast<int32_t>(id));
        w.U8(static_cast<uint8_t>(code));
        w.S16(static_cast<int16_t>(Cx() + x));
        w.S16(static_cast<int16_t>(Cy() + 150));
        w.S16(0);
        w.U8(static_cast<uint8_t>(img));
        w.Bool(true);
        w.U8(0);
        w.S32(static_cast<int32_t>(fromDeck));
        w.U8(0);
        w.S32(rt::None);
        w.S16(static_cast<int16_t>(listIndex));
        return w;
    };
    struct Case {
        const char* what;
        uint8_t code;
        rt::ByteWriter fields;
        uint8_t back;  // what comes back
    };
    std::vector<Case> cases;
    cases.push_back(
        {"a card moved", NetCode::Card, card24(cardId, 150, 30, rt::None, -1, 0), NetCode::Card});
    cases.push_back(
        {"a card deleted", NetCode::Card, card24(cardId, 100, 30, rt::None, -1, 1), NetCode::Card});
    cases.push_back({"a card taken off the deck", NetCode::Card, card24(-9, -150, 3, deckId, 2, 0),
                     NetCode::CardReceived});
    {
        rt::ByteWriter w;
        w.S32(static_cast<int32_t>(deckId));
        w.Bool(false);
        w.S16(static_cast<int16_t>(Cx() - 200));
        w.S16(static_cast<int16_t>(Cy()));
        w.S16(0);
        w.Bool(false);
        w.Bool(false);
        w.S32(rt::None);
        cases.push_back({"a deck moved", NetCode::Deck, std::move(w), NetCode::Deck});
    }
    {
        rt::ByteWriter w;
        w.Bool(true);
        w.S32(static_cast<int32_t>(deckId));
        cases.push_back({"a deck turned over", NetCode::Flip, std::move(w), NetCode::Deck});
    }
    {
        rt::ByteWriter w;
        w.Bool(true);
        w.S32(static_cast<int32_t>(deckId));
        cases.push_back({"a deck shuffled", NetCode::Shuffle, std::move(w), NetCode::Deck});
    }
    {
        rt::ByteWriter w;
        w.S16(-1);
        w.Text("");
        cases.push_back({"a seat asked for", NetCode::Hand, std::move(w), NetCode::HandRefused});
    }
    const int questions = ScrMsgWaiting(H());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        From(wes, c.code, c.fields);
        EXPECT_EQ(TableSeen(H()), before);
        EXPECT_EQ(TableSeen(ann->G()), before);
        EXPECT_FALSE(wes.Got(c.back).empty()) << "it is sent back";
        EXPECT_EQ(ScrMsgWaiting(H()), questions) << "nothing is asked";
    }

    rt::ByteWriter text;
    text.U32(wes.id);
    text.Text("nice deal");
    From(wes, NetCode::TextMessage, text);
    EXPECT_EQ(ScrMsgWaiting(H()), questions + 1);
    ASSERT_TRUE(RunUntil([&] { return ScrMsgWaiting(ann->G()) > 0; }, 3));
    ScrMsgDequeue(ann->G());
    ObjPopupParent* shown = ScrPopupShown(ann->G());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->MyText.back(), "nice deal");
}

// A watcher who comes back asking to play is asked about again, as a newcomer is; let in, he
// is seated as every newcomer is at a table where everybody has a seat.
TEST_F(HostUnderFire, AWatcherWhoAsksToPlayIsAskedAboutAgain) {
    Players();
    RawPlayer wes(4000000005u, "Wes", true);
    Admit(wes);
    const int questions = ScrMsgWaiting(H());
    wes.watch = false;
    wes.Forget();
    for (int i = 0; i < 3; ++i) {
        wes.Join(H().PortNum);
        Run(0.5);
    }
    ASSERT_EQ(ScrMsgWaiting(H()), questions + 1) << "one question, however often he asks";
    const int row = ScrGridRemoteRow(H(), wes.id);
    ASSERT_GE(row, 1);
    EXPECT_EQ(H().PGrid.Get(PCol::Hand, row).Number(), -1);
    EXPECT_FALSE(ScrIsWatcher(H(), wes.id));
    wes.Drain();
    EXPECT_TRUE(wes.Got(NetCode::JoinAccept).empty());
    ScrMsgDequeue(H());
    ObjPopupParent* q = ScrPopupShown(H());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->MyText, (std::vector<std::string>{"Allow Wes", "to join your game?"}));
    ScrPopupAnswer(H(), *q, true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(H().PGrid.Get(PCol::Hand, ScrGridRemoteRow(H(), wes.id)).Number(), 4);
    EXPECT_EQ(ScrFindHand(H(), 4)->HandName, "Wes");
}

}  // namespace
