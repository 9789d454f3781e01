#include "input/Select.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/PlayerTable.h"
#include "game/Talk.h"
#include "game/View.h"
#include "input/Delete.h"
#include "input/Icons.h"
#include "net/Hosting.h"
#include "net/Status.h"
#include "table/Cards.h"
#include "table/Hands.h"
#include "table/TableLayer.h"

namespace {

// What a player held back by the table lock is told, the first time a press of his meets it.
constexpr const char* LockedNotice = "The dealer has locked the table#Only the dealer moves cards";

void TellTableLocked(Game& g) {
    if (g.LockNoticeShown) return;
    g.LockNoticeShown = true;
    const double s = g.GuiScale;
    ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, LockedNotice, 600 * s, 150 * s, 0, -1,
              Game::Frames(4));
}

// What a watcher is told when a press of his meets something on the table.
constexpr const char* WatchingNotice = "You are watching the game#Only the players move cards";
constexpr double WatchingNoticeSeconds = 4;

void TellWatching(Game& g) {
    // Once while the notice shows: a watcher who taps again is not buried in notices.
    const double now = g.P.Now();
    if (now >= g.WatchNoticeAt && now - g.WatchNoticeAt < WatchingNoticeSeconds) return;
    g.WatchNoticeAt = now;
    const double s = g.GuiScale;
    ScrNotify(g, g.WinW / 2.0, g.WinH / 2.0, WatchingNotice, 600 * s, 150 * s, 0, -1,
              Game::Frames(WatchingNoticeSeconds));
}

}  // namespace

int ScrPermissionRow(const Game& g) {
    if (g.NetType != NetRole::Client) return -1;
    return ScrGridSearch(g.PGrid, PCol::Id, g.Setting("TempId"));
}

void ScrSelectObject(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY) {
    const int row = ScrPermissionRow(g);

    // A tutorial overlay takes every press, wherever it lands.
    const rt::InstId overlay = g.Up.Overlay(g);
    if (overlay != rt::None) {
        g.MouseSelect = overlay;
        return;
    }

    g.MouseSelect = rt::None;
    if (g.Room() == RoomTable)
        if (ObjTable* t = g.First<ObjTable>()) g.MouseSelect = t->id;
    const rt::InstId table = g.MouseSelect;

    // A card or deck on the table, unless the table is locked for this player: then only
    // an unlocked deck can be touched, and a press elsewhere pans.
    std::vector<rt::Instance*> onTable;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
        if (c->State != CardState::Carried) onTable.push_back(c);
    // The table, when the press it takes was meant for a card or deck that the lock holds.
    rt::InstId refused = rt::None;
    const bool lockedOut =
        row >= 0 && g.PGrid.Get(PCol::Deal, row).Number() != 1 && g.Setting("TableLock") != 0;
    // Once the lock is off the notice may come again when it is set anew.
    if (!lockedOut) g.LockNoticeShown = false;
    if (rt::Instance* hit = ScrInsPosAmong(g, onTable, MousePos[0], MousePos[1], 1, rt::None, 1)) {
        // Every candidate is a card or a deck.
        const auto* thing = static_cast<const ObjCardDeckParent*>(hit);
        if (!lockedOut || thing->TouchableUnderLock())
            g.MouseSelect = hit->id;
        else
            refused = g.MouseSelect;
    }

    if (ObjHand* h = ScrInsPos<ObjHand>(g, MouseRawX, MouseRawY, 1, rt::None, 0))
        g.MouseSelect = h->id;
    if (ObjHandCard* c = ScrInsPos<ObjHandCard>(g, MouseRawX, MouseRawY, 1, rt::None, 1))
        g.MouseSelect = c->id;

    // Over a hand open in full view the icons and the resize handle cannot be touched.
    bool fullView = false;
    for (const ObjHand* h : g.All<ObjHand>())
        if (h->depth == 0) fullView = true;
    if (!fullView) {
        if (ObjIconParent* i = ScrInsPos<ObjIconParent>(g, MouseRawX, MouseRawY, 1, rt::None, 0))
            g.MouseSelect = i->id;
        ObjIconResizer* r = ScrInsPos<ObjIconResizer>(g, MouseRawX, MouseRawY, 1, rt::None, 0);
        if (r)
            g.MouseSelect = r->id;
        else
            // A press anywhere else ends a resize of the table.
            for (ObjIconResizer* other : g.All<ObjIconResizer>()) g.Destroy(*other);
    }

    // What of the table the press took so far (a card, a deck, a hand or an icon): the screen
    // buttons, a menu or a pop-up may still take it.
    const rt::InstId tableThing = g.MouseSelect != table ? g.MouseSelect : rt::None;

    // The screen's buttons, an open menu and the pop-ups over everything; the back button
    // can be pressed whatever is open.
    if (g.Up.ScreenPress(g, MouseRawX, MouseRawY)) return;

    // A watcher's press on anything of the table pans the table: he moves nothing.
    if (ScrWatchingHere(g)) {
        const bool held = refused != rt::None && g.MouseSelect == refused;  // by the lock
        if (held || (tableThing != rt::None && g.MouseSelect == tableThing)) {
            g.MouseSelect = table;
            TellWatching(g);
        }
        return;
    }
    // The press pans the table in place of moving what it landed on: the player is told why.
    if (refused != rt::None && g.MouseSelect == refused) TellTableLocked(g);
}

// ---- marks while carrying ----

namespace {

void SetTint(rt::Instance& i, rt::Colour c, bool& changed) {
    if (i.blend == c) return;
    i.blend = c;
    changed = true;
}

}  // namespace

void ScrSelectDeckHover(Game& g, rt::Instance& self, rt::InstId TempId, double RawX, double RawY) {
    const auto pos = ScrGetViewPos(g, RawX, RawY);
    bool tableChanged = false;
    for (ObjDeck* d : g.All<ObjDeck>()) {
        const bool under = ScrInstanceContains(g, *d, pos[0], pos[1], 1, 1);
        if (d->State == CardState::Idle && under) {
            d->State = CardState::DropTarget;
            // The deck the card came from is a target too, but shows no mark.
            SetTint(*d, d->id == TempId ? rt::White : g.SelectCol, tableChanged);
            tableChanged = true;
        } else if (d->State == CardState::DropTarget && !under) {
            d->State = CardState::Idle;
            SetTint(*d, rt::White, tableChanged);
            tableChanged = true;
        }
    }
    if (tableChanged) g.TableRedraw = true;

    rt::InstId handUnder = rt::None;
    std::vector<rt::Instance*> handCards = ScrInstancesOf<ObjHandCard>(g);
    if (rt::Instance* hc = ScrInsPosAmong(g, handCards, self.x, self.y, 1, rt::None, 1))
        handUnder = static_cast<ObjHandCard*>(hc)->MyHand;
    for (ObjHand* h : g.All<ObjHand>()) {
        const bool over = h->id == handUnder || ScrInstanceContains(g, *h, self.x, self.y, 1, 0);
        if (h->State == CardState::Idle && over)
            ScrSelectHandCards(g, h->id, CardState::DropTarget);
        else if (h->State == CardState::DropTarget && !over)
            ScrSelectHandCards(g, h->id, CardState::Idle);
    }
}

void ScrSelectCardHover(Game& g, rt::InstId DeckId, double RawX, double RawY) {
    const auto pos = ScrGetViewPos(g, RawX, RawY);
    bool changed = false;
    std::vector<ObjCardDeckParent*> under;
    for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
        if (c->State != CardState::Idle && c->State != CardState::DropTarget) continue;
        const bool on = ScrInstanceContains(g, *c, pos[0], pos[1], 1, 1);
        if (on) under.push_back(c);
        if (c->State == CardState::DropTarget && !on) {
            c->State = CardState::Idle;
            SetTint(*c, rt::White, changed);
            changed = true;
        }
    }
    if (under.size() == 1) {
        ObjCardDeckParent* t = under.front();
        if (t->State != CardState::DropTarget) {
            t->State = CardState::DropTarget;
            SetTint(*t, t->id == DeckId ? rt::White : g.SelectCol, changed);
            changed = true;
        }
    } else if (under.size() > 1) {
        // Two things under the pointer: the drop would be ambiguous, so neither is a target.
        for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
            if (c->State == CardState::DropTarget) {
                c->State = CardState::Idle;
                SetTint(*c, rt::White, changed);
                changed = true;
            }
    }
    if (changed) g.TableRedraw = true;
}

void ScrSelectDeleteHover(Game& g, double RawX, double RawY) {
    ObjDelete* del = g.First<ObjDelete>();
    if (!del) return;
    if (ScrInstanceContains(g, *del, RawX, RawY, 1, 0)) {
        del->blend = g.SelectCol;
        bool changed = false;
        for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>())
            if (c->State == CardState::DropTarget) {
                c->State = CardState::Idle;
                c->blend = rt::White;
                changed = true;
            }
        if (changed) g.TableRedraw = true;
    } else {
        del->blend = rt::White;
    }
}
