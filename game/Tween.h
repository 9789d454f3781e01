#pragma once
// Animation of moves. An object that moves jumps at once to its end state and hides; a
// short-lived proxy (ObjTween) that copies its look plays the move with the tweening
// library, and the object shows again when its last proxy ends. Moves of one object play
// one after the other; above six moves at once their starts are staggered, above twenty
// they are skipped (their end values are applied at once).

#include <initializer_list>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "game/Game.h"
#include "runtime/Instance.h"
#include "runtime/Tween.h"

struct ObjTween;

// Anything that can be animated through a proxy: cards, decks, hand cards, hands, icons,
// buttons and the connection status. It counts the proxies alive for it.
struct Tweenable : rt::Instance {
    int TweenCount = 0;
    // Gives a new proxy of this object the look it flies with (its image, background and
    // tint), after the proxy has copied the object's own look.
    virtual void ProxyLook(Game&, ObjTween&) const {}
    // Whether the object is drawn into the cached table image, so that hiding it behind a
    // proxy and showing it again at the end need a table redraw. Screen objects (icons,
    // buttons, the trash target) only need the screen layer.
    virtual bool InTableImage() const { return true; }
    // Whether its moves play without the card sound (the trash target's slide does).
    virtual bool MovesSilently() const { return false; }
};

// Gives `to` the drawn look of `from`: its image and frame, scales, angle, tint and depth
// (not its place or alpha). A proxy or a stand-in starts out looking as its object does.
void ScrCopyLook(rt::Instance& to, const rt::Instance& from);

// The properties a proxy's tweens drive. Scale drives both scales at once.
enum class TweenProp { X, Y, Alpha, Angle, Scale, XScale, YScale };

// One animated property: from Start to Destination.
struct TweenTriple {
    TweenProp Property;
    double Start;
    double Destination;
};

// No image under the proxy.
constexpr int NoSprBg = -1;

// Limits of simultaneous proxies: above StaggerAbove the starts are staggered, above
// SkipAbove a new animation is skipped.
constexpr int TweenStaggerAbove = 6;
constexpr int TweenSkipAbove = 20;

// The proxy that plays one move of MyObj.
struct ObjTween : rt::Instance {
    std::type_index ObjType = typeid(void);  // the kind of the animated object
    rt::InstId MyObj = 0;
    std::vector<rt::TweenId> TweenList;   // tweens not yet started (created paused)
    int TweenNum = 0;                     // place in MyObj's queue: 1 = may play
    int SprBg = NoSprBg, SprBgFrame = 0;  // drawn under the proxy's own image
    bool TableImage = true;               // its object lies in the table image

    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Step(Game& g) override;
    // Waiting (timer 0 running): drawn on the screen layer, into the cached image.
    void DrawScreen(Game& g) override;
    // Playing: drawn in the final pass, on top of everything.
    void DrawTop(Game& g) override;
    void Destroy(Game& g) override;
    // A turn of the device ends every animation at once.
    void Reorient(Game& g, int w, int h) override;

    // Draws the background and the image with the proxy's pose, in window pixels.
    void DrawLook(Game& g) const;
    bool Waiting() const { return alarm[0] >= 0; }
};

// Animates the object O (the caller has already put O in its end state, and gives it the
// look the proxy is to copy). Background: an image under the proxy (NoSprBg for none);
// Duration in frames; each triple drives one property of the proxy.
void ScrSetTween(Game& g, Tweenable& O, int Background, rt::EaseKind Ease, int Duration,
                 std::initializer_list<TweenTriple> Triples);
void ScrSetTween(Game& g, Tweenable& O, int Background, rt::EaseKind Ease, int Duration,
                 const std::vector<TweenTriple>& Triples);
// Starts the proxy's tweens (or, if its object is gone, finishes them and ends the proxy).
void ScrEngageTween(Game& g, ObjTween& proxy);
// The finish callback of a proxy (destroyed) or of a shuffle image (ends two frames later).
void ScrTweenFinish(Game& g, rt::Instance& self);
// Ends every proxy of O at once; O shows again with the alpha the animation was at.
void ScrDestroyMyTweens(Game& g, Tweenable& O);
// The proxies of O alive now.
std::vector<ObjTween*> ScrTweensOf(const Game& g, rt::InstId O);
