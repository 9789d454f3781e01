#include "input/TwoFinger.h"

#include "game/View.h"
#include "input/Release.h"
#include "input/Select.h"

// Until pinch and turn are built, a second finger only holds the gesture of the first where
// it is: the press picks the gesture's object if there is none, and the gesture ends when
// pointer 0 lifts (the dispatcher sends that release).

void ScrMousePress2(Game& g, std::array<double, 2> MousePos, std::array<double, 2> MousePos2,
                    double MouseRawX, double MouseRawY, double MouseRawX2, double MouseRawY2) {
    (void)MousePos2;
    (void)MouseRawX2;
    (void)MouseRawY2;
    if (g.Find<rt::Instance>(g.MouseSelect)) return;
    ScrSelectObject(g, MousePos, MouseRawX, MouseRawY);
}

void ScrMouseHold2(Game& g, std::array<double, 2> MousePos, std::array<double, 2> MousePos2,
                   double MouseRawX, double MouseRawY, double MouseRawX2, double MouseRawY2) {
    (void)g;
    (void)MousePos;
    (void)MousePos2;
    (void)MouseRawX;
    (void)MouseRawY;
    (void)MouseRawX2;
    (void)MouseRawY2;
}

void ScrMouseRelease2(Game& g, double MouseRawX, double MouseRawY, double MouseRawX2,
                      double MouseRawY2) {
    (void)g;
    (void)MouseRawX;
    (void)MouseRawY;
    (void)MouseRawX2;
    (void)MouseRawY2;
}
