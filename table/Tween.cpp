/*
 * Provides the tween handlers and functions as calls that leave the game, the tweened object and
 * the proxies untouched, so no value changes over time and a lookup of an object's tweens comes
 * back empty. The casts to void only mark parameters as used, which keeps compiler warnings quiet.
 */
#include "table/Tween.h"

void ObjTween::Create(Game& g) {
    (void)g;
}
void ObjTween::Alarm(Game& g, int n) {
    (void)g, (void)n;
}
void ObjTween::Step(Game& g) {
    (void)g;
}
void ObjTween::DrawScreen(Game& g) {
    (void)g;
}
void ObjTween::DrawTop(Game& g) {
    (void)g;
}
void ObjTween::Destroy(Game& g) {
    (void)g;
}
void ObjTween::Reorient(Game& g, int w, int h) {
    (void)g, (void)w, (void)h;
}
void ObjTween::DrawLook(Game& g) const {
    (void)g;
}

void ScrSetTween(Game& g, Tweenable& O, int Background, rt::EaseKind Ease, int Duration,
                 std::initializer_list<TweenTriple> Triples) {
    // Building the vector explicitly selects the other overload. Passing Triples as it stands
    // would match this overload exactly and recurse without end.
    ScrSetTween(g, O, Background, Ease, Duration, std::vector<TweenTriple>(Triples));
}
void ScrSetTween(Game& g, Tweenable& O, int Background, rt::EaseKind Ease, int Duration,
                 const std::vector<TweenTriple>& Triples) {
    (void)g, (void)O, (void)Background, (void)Ease, (void)Duration, (void)Triples;
}
void ScrEngageTween(Game& g, ObjTween& proxy) {
    (void)g, (void)proxy;
}
void ScrTweenFinish(Game& g, rt::Instance& self) {
    (void)g, (void)self;
}
void ScrDestroyMyTweens(Game& g, Tweenable& O) {
    (void)g, (void)O;
}
void ScrDestroyCardTweens(Game& g) {
    (void)g;
}
std::vector<ObjTween*> ScrTweensOf(const Game& g, rt::InstId O) {
    (void)g, (void)O;
    // The result is an empty vector for every id, so a caller can loop over it without a special
    // case.
    return {};
}
