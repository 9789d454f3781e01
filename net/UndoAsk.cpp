/*
 * Carries an undo or redo request from a client to its host and the host's verdict back. On the
 * client, ScrAskUndo names the message range of the last history entry and stores the request in
 * Asked, which bars a second request and is what ScrUndoAskStep resends. The host settles the
 * range through ScrUndoPeer and keeps in Peers the request it answered last for that client, so a
 * resend is not applied twice. RcvAnswer takes the verdict once ScrUndoTakersSetup has registered
 * it.
 */
#include "net/UndoAsk.h"

#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "net/Transport.h"
#include "table/Undo.h"

namespace {

void SendAsk(Game& g, const UndoHistory::Ask& a) {
    g.BufferNet.Clear();
    g.BufferNet.U8(NetCode::Undo);
    ScrNetPut(g, NetCode::Undo, {a.Redo, a.First, a.Last});
    ScrNetSend(g, g.HostAddress, g.HostPort);
}

void RcvAnswer(Game& g, const uint8_t* buf, size_t size, int64_t) {
    // Requests and answers share one code, so only a client reads the message as an answer.
    if (g.NetType != NetRole::Client) return;
    NetMsg m;
    if (!ScrNetReadHere(g, buf, size, m)) {
        ++g.NetDropped;
        return;
    }
    const bool refused = m.Int("Refused") == 1;
    ScrUndoAnswered(g, m.Int("Redo") == 1, static_cast<int64_t>(m.Num("First")),
                    static_cast<int64_t>(m.Num("Last")), refused);
    if (refused) ScrUndoNotice(g, m.Text("Text"));
}

}  // namespace

void ScrUndoNotice(Game& g, const std::string& Text) {
    if (Text.empty()) return;
    const double s = g.GuiScale;
    ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, Text, 500 * s, 150 * s, 0, -1, Game::Frames(3));
}

bool ScrAskUndo(Game& g, bool Redo, std::string& Notice) {
    UndoHistory& h = ScrUndoHistory(g);
    if (h.Asked) {
        Notice = UndoWaiting;
        return false;
    }
    const std::deque<UndoEntry>& from = Redo ? h.Undone : h.Done;
    if (from.empty()) {
        Notice = Redo ? NothingToRedo : NothingToUndo;
        return false;
    }
    UndoHistory::Ask a;
    a.Redo = Redo;
    a.First = from.back().FirstMsg;
    a.Last = from.back().LastMsg;
    a.NextAt = g.P.Now() + UndoAskEverySeconds;
    a.Tries = 1;
    SendAsk(g, a);
    // Kept whole, so that resends name the same range even if the history has changed since.
    h.Asked = a;
    return true;
}

std::string ScrUndoAskStep(Game& g) {
    if (!g.History || !g.History->Asked) return "";
    UndoHistory::Ask& a = *g.History->Asked;
    // A device that is no longer a client has no host to ask, so the request ends without a
    // notice.
    if (g.NetType != NetRole::Client) {
        g.History->Asked.reset();
        return "";
    }
    if (g.P.Now() < a.NextAt) return "";
    // Tries counts the first send too: with 8 tries a second apart, sends go out at about 0 to 7
    // seconds and the client gives up at about 8.
    if (a.Tries >= UndoAskMostTries) {
        g.History->Asked.reset();
        return UndoNoAnswer;
    }
    ++a.Tries;
    a.NextAt = g.P.Now() + UndoAskEverySeconds;
    SendAsk(g, a);
    return "";
}

void ScrRcvUndoAsk(Game& g, const NetMsg& m, const std::string& addr, int port) {
    const int64_t client = ScrGridGetId(g, addr, port);
    const int row = ScrGridSearch(g.PGrid, PCol::Id, static_cast<double>(client));
    const bool Redo = m.Int("Redo") == 1;
    const auto First = static_cast<int64_t>(m.Num("First"));
    const auto Last = static_cast<int64_t>(m.Num("Last"));
    // Both ends of the range count, so First 10 and Last 10 is one message and the longest range
    // allowed holds UndoPeerMessagesMost.
    if (client < 0 || row < 1 || First > Last || Last - First >= int64_t{UndoPeerMessagesMost}) {
        ++g.NetDropped;
        return;
    }
    // The moves it names are decided once every one of its messages up to them is taken;
    // until then the client asks again.
    if (g.PGrid.Get(PCol::ClientMsgNum, row).Number() < static_cast<double>(Last)) return;
    UndoHistory::PeerMoves& p = ScrUndoHistory(g).Peers[client];
    const UndoHistory::PeerAsk asked{Redo, First, Last};
    // A repeat of the request answered last: its answer is on its way.
    if (p.Answered && *p.Answered == asked) return;
    std::string notice;
    const UndoOutcome out = ScrUndoPeer(g, client, Redo, First, Last, notice);
    p.Answered = asked;
    const bool refused = out != UndoOutcome::Done;
    const int64_t num = ScrNetBegin(g, NetCode::Undo);
    // Redo, First and Last go back as they came, so that the client can tell which request this
    // answers.
    ScrNetPut(g, NetCode::Undo, {Redo, First, Last, refused, refused ? notice : ""});
    ScrNetFinishPrivate(g, num, client);
    // Every other client steps over the number that only the asker receives.
    ScrSendUpdate(g, num, client);
}

void ScrUndoTakersSetup(Game& g) {
    g.NetTakers[NetCode::Undo] = RcvAnswer;
}
