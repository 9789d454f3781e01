#include "input/Release.h"

#include <algorithm>

#include "game/View.h"
#include "input/Delete.h"
#include "input/Deselect.h"
#include "input/Icons.h"
#include "storage/Autosave.h"
#include "table/Cards.h"
#include "table/TableLayer.h"

void ScrCommitPan(Game& g, double RawX, double RawY) {
    const auto A = ScrGetViewPos(g, g.InitX, g.InitY);
    const auto B = ScrGetViewPos(g, RawX, RawY);
    g.TableView.x -= B[0] - A[0];
    g.TableView.y -= B[1] - A[1];
    const double cx = g.TableView.CentreX(), cy = g.TableView.CentreY();
    g.TableView.x += std::clamp(cx, 0.0, g.TableW) - cx;
    g.TableView.y += std::clamp(cy, 0.0, g.TableH) - cy;
}

void ScrMouseRelease(Game& g, std::array<double, 2> MousePos, double MouseRawX, double MouseRawY) {
    (void)MousePos;
    rt::Instance* sel = g.Find<rt::Instance>(g.MouseSelect);
    int HandleHand = 1;
    if (ScrIconRelease(g, sel, MouseRawX, MouseRawY, HandleHand)) {
    } else if (ObjTable* table = dynamic_cast<ObjTable*>(sel)) {
        ScrCommitPan(g, MouseRawX, MouseRawY);
        g.ZoomX = g.ZoomY = 0;
        g.TableRedraw = true;
        if (table->State == 6) {
            // A tap (or a still hold) on the bare table clears the whole selection.
            for (ObjCardHandParent* c : g.All<ObjCardHandParent>()) {
                if (c->State == CardState::Carried) continue;
                c->State = CardState::Idle;
                c->blend = rt::White;
            }
        }
        table->State = 1;
    } else if (ObjGuiLayerEnd* end = dynamic_cast<ObjGuiLayerEnd*>(sel); end && end->State == 2) {
        // The drop: every carried thing where the finger took it.
        g.P.PlaySound("SndSelect");
        for (ObjCardDeckParent* c : g.All<ObjCardDeckParent>()) {
            if (c->State != CardState::Carried) continue;
            c->x = c->InitX + (MouseRawX - g.InitX);
            c->y = c->InitY + (MouseRawY - g.InitY);
        }
        g.ZoomX = g.ZoomY = 0;
        end->State = 1;
    }

    // The trash target's question comes with the full release: the target simply goes.
    for (ObjDelete* d : g.All<ObjDelete>()) g.Destroy(*d);
    ScrDeselectAllCards(g);
    ScrIconsCardCreate(g);
    (void)HandleHand;
    ScrSaveTable(g);

    g.MouseSelect = rt::None;
    g.SelectTimer = 0;
    g.TableRedraw = true;
    ScrGuiDrawEnable(g, 1);
}
