#pragma once
// The game runtime: instances and kinds, rooms, the frame, views, sprite drawing and
// off-screen surfaces. `Game` derives from it and adds the system's own globals.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "runtime/Font.h"
#include "runtime/Instance.h"
#include "runtime/Platform.h"
#include "runtime/Rng.h"
#include "runtime/Storage.h"
#include "runtime/Tween.h"

namespace rt {

class DatagramSocket;

struct Sprite {
    std::string name;
    std::string path;  // the image, decoded on first use
    TexId tex = -1;
    int frames = 1, cols = 1;
    double w = 1, h = 1;    // logical size at scale 1
    double ox = 0, oy = 0;  // origin, in logical units
    int texscale = 1;
};

// A rectangle of the table shown on a target, turned by an angle.
struct View {
    double x = 0, y = 0, w = 1, h = 1;
    double angle = 0;
    double CentreX() const { return x + w / 2; }
    double CentreY() const { return y + h / 2; }
};

// Table units to target pixels through a view shown on a target of tw x th pixels. The
// view keeps the target's aspect, so one scale serves both axes.
struct ViewMap {
    View v;
    double tw = 1, th = 1;
    double Scale() const { return tw / v.w; }
    void ToTarget(double X, double Y, double& sx, double& sy) const;
    void FromTarget(double X, double Y, double& tx, double& ty) const;
};

// A rectangle of pixels, [x0, x1) x [y0, y1).
struct PixRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool Overlaps(const PixRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    int64_t Area() const { return Empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
};

using RoomId = int;
constexpr RoomId NoRoom = -1;

class Runtime {
  public:
    static constexpr int Fps = 60;

    Runtime(Game& game, Platform& platform, std::string storageRoot, uint64_t seed);
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Platform& P;
    Storage Files;
    ::rt::Rng Rng;  // every random draw of the system comes from here
    Tweens Tween;

    // Durations are given in seconds and turned into frames once, here.
    static int Frames(double seconds);
    // Logic steps run so far (a frame that caught up ran several).
    uint64_t FrameCount() const { return frameCount_; }

    // ---- instances ----
    template <class T, class... Args>
    T& Create(double x, double y, Args&&... args) {
        auto inst = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *inst;
        Adopt(std::move(inst), x, y);
        ref.Create(game_);
        return ref;
    }
    // Makes an instance of kind T as the one it was: with its id and its place in the
    // creation order, so that a thing taken away and brought back (a move undone) is itself
    // again, not a newcomer at the end. An id not given out yet is taken as the next id and
    // the instance goes last, as does one whose order is NewOrder (an id set aside); an id
    // that a live instance holds gets a fresh one.
    template <class T, class... Args>
    T& CreateAs(InstId id, uint64_t order, double x, double y, Args&&... args) {
        auto inst = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *inst;
        AdoptAs(std::move(inst), id, order, x, y);
        ref.Create(game_);
        return ref;
    }
    // The id the next instance made gets.
    InstId NextId() const { return nextId_; }
    // Sets aside n ids for instances made later with CreateAs (and an order past every
    // other, NewOrder, so that each goes last when it is made); returns the first.
    InstId ReserveIds(int n) {
        const InstId first = nextId_;
        nextId_ += n;
        return first;
    }
    static constexpr uint64_t NewOrder = ~0ull;
    // Runs Destroy at once; the instance leaves every iteration at once and is freed at
    // the end of the frame.
    void Destroy(InstId id);
    void Destroy(Instance& inst);

    template <class T = Instance>
    T* Find(InstId id) const {
        auto it = byId_.find(id);
        if (it == byId_.end() || it->second->dead_) return nullptr;
        return dynamic_cast<T*>(it->second);
    }
    // Live instances of a kind (or group kind), in creation order. A snapshot: what the
    // caller creates while looping is not visited.
    // The lists of a kind are kept until an instance is created or destroyed, so that a
    // frame asking for a kind costs the same however many instances of other kinds live.
    template <class T>
    std::vector<T*> All() const {
        const std::vector<void*>& of = KindList<T>();
        std::vector<T*> out;
        out.reserve(of.size());
        for (void* p : of) out.push_back(static_cast<T*>(p));
        return out;
    }
    template <class T>
    T* First() const {
        const std::vector<void*>& of = KindList<T>();
        return of.empty() ? nullptr : static_cast<T*>(of.front());
    }
    template <class T>
    int Count() const {
        return static_cast<int>(KindList<T>().size());
    }

    // ---- rooms ----
    // Each room has a set-up that creates its instances when the room starts.
    void DefineRoom(RoomId room, std::function<void(Game&)> setup);
    // Changes room at the end of the current frame.
    void GotoRoom(RoomId room);
    RoomId Room() const { return room_; }
    // Runs the first room now (the app's start).
    void Start(RoomId first);
    // Ends the run: every instance gets GameEnd.
    void End();
    bool Ended() const { return ended_; }

    // ---- the frame ----
    // One whole frame: the logic steps due (platform answers, timers and steps, clean-up;
    // one step unless drawing fell behind real time), then drawing once.
    void RunFrame();

    // ---- sockets drained every frame ----
    void WatchSocket(int handle, DatagramSocket* socket);
    void UnwatchSocket(int handle);

    // ---- sprites ----
    bool LoadSprites(const std::string& dir, std::string* error);
    int SpriteIndex(const std::string& name) const;
    const Sprite& Spr(int index) const { return sprites_.at(static_cast<size_t>(index)); }
    double SpriteW(int index) const { return Spr(index).w; }
    double SpriteH(int index) const { return Spr(index).h; }
    int SpriteFrames(int index) const { return Spr(index).frames; }

    // ---- views and layers ----
    View TableView;  // view 0
    View OuterView;  // the view rendered into the small outer image while panning
    bool OuterEnabled = false;
    TexId SurfOuter = -1;
    // The off-screen table image (the table layer). Drawn to the window automatically
    // unless the room composes it itself.
    TexId TableSurface() const { return tableSurface_; }
    void ResizeTableSurface(int w, int h);
    bool AutoDrawTable = true;
    // Asks for the table image to be brought up to date in the next frame. Only what changed
    // since it was last drawn is drawn again: every instance's table-layer draws are taken
    // down, compared with those of the last redraw, and the pixels that a changed instance
    // covered before or covers now are drawn anew, with everything that overlaps them.
    bool TableRedraw = true;
    // The next redraw draws the whole image, whatever changed.
    bool TableRedrawWhole = false;
    // False: every redraw draws the whole image (to compare both ways).
    bool TableByRegion = true;
    // Pixels of the table image drawn by the last redraw (its whole area for a whole one).
    int64_t TableRedrawnArea() const { return tableRedrawnArea_; }
    Colour TableClearColour{0, 0, 0};
    // When set, the frame drawn next is saved as PNG before it is shown.
    std::string ScreenshotPath;
    // Set when a screenshot could not be written.
    bool ScreenshotFailed = false;

    // ---- drawing (valid inside draw events) ----
    // Sprites are placed through the current layer's mapping: the table view while the
    // table layer is drawn, plain pixels on the screen layer.
    void DrawSprite(int spr, int frame, double x, double y, double xs = 1, double ys = 1,
                    double angle = 0, Colour tint = White, double alpha = 1);
    void DrawSelf(const Instance& inst);
    // A whole surface stretched over the rectangle (x, y, w, h), turned by angle about
    // (px, py), in target pixels.
    void DrawSurfaceStretched(TexId surf, double x, double y, double w, double h, double angle = 0,
                              double px = 0, double py = 0, Colour tint = White, double alpha = 1);
    // A sprite frame stretched over a rectangle of target pixels.
    void DrawSpriteStretched(int spr, int frame, double x, double y, double w, double h,
                             Colour tint = White, double alpha = 1);
    // Part (sx, sy, sw, sh) of an image drawn dw x dh so that its point (ox, oy) lands on
    // (x, y), turned by angle degrees counter-clockwise about it; placed through the current
    // layer's mapping, as sprites are.
    void DrawImagePart(TexId tex, int sx, int sy, int sw, int sh, double x, double y, double dw,
                       double dh, double ox, double oy, double angle, Colour tint = White,
                       double alpha = 1);
    bool DrawingTableLayer() const { return layerMapped_; }

    // The font that every text of the app is drawn with.
    Font TextFont;
    const ViewMap& LayerMap() const { return layerMap_; }

  protected:
    // Called by RunFrame around the system's own per-frame work. AfterSteps comes once the
    // step's platform answers, timers, steps and tweens have all run, so that what it sees
    // is what the whole step changed.
    virtual void BeforeSteps() {}
    virtual void AfterSteps() {}
    virtual void AfterDraw() {}

  private:
    void Adopt(std::unique_ptr<Instance> inst, double x, double y);
    void AdoptAs(std::unique_ptr<Instance> inst, InstId id, uint64_t order, double x, double y);
    // The sprite's texture, decoded the first time it is drawn (a start-up decodes nothing
    // it does not show); -1 if the image cannot be read.
    TexId SpriteTexture(Sprite& s);
    // Where a frame lies in its sprite's sheet, in texture pixels.
    static void FrameRect(const Sprite& s, int frame, int& sx, int& sy, int& fw, int& fh);
    void DrainSockets();
    void StepInstances();
    void DrawFrame();
    // Draws the visible instances of `source` (every instance when null), deeper first.
    void DrawLayer(void (Instance::*event)(Game&), const std::vector<Instance*>* source);
    // The visible instances of `source` (every instance when null), deeper first.
    std::vector<Instance*>& DrawOrder(const std::vector<Instance*>* source);
    // Brings the table image up to date: by region, or whole when the view, the image or
    // most of it changed.
    void RedrawTable();
    // One copy of a texture, made by a draw call; taken down instead while table-layer draws
    // are recorded.
    void Put(TexId tex, int sx, int sy, int sw, int sh, double x, double y, double dw, double dh,
             double ox, double oy, double angle, Colour tint, double alpha);
    void EndOfFrame();
    // Something was created or destroyed: every kept list is made again when next asked.
    void Changed() {
        ++generation_;
        passesChanged_ = true;
    }
    template <class T>
    const std::vector<void*>& KindList() const {
        KindCache& c = kinds_[std::type_index(typeid(T))];
        if (c.generation != generation_) {
            c.generation = generation_;
            c.items.clear();
            for (auto& p : instances_)
                if (!p->dead_)
                    if (T* t = dynamic_cast<T*>(p.get())) c.items.push_back(t);
        }
        return c.items;
    }
    void RebuildPasses();
    friend struct Instance;
    friend class Alarms;
    void EnterRoom(RoomId room);

    Game& game_;
    std::vector<std::unique_ptr<Instance>> instances_;
    std::vector<Instance*> stepOrder_, drawOrder_;  // scratch lists of a frame
    // Instances in the step, screen and top passes, in creation order, kept until an
    // instance joins or leaves one; instances whose timers may be running.
    std::vector<Instance*> stepPass_, screenPass_, topPass_, alarmed_;
    bool passesChanged_ = true;
    // While the step pass runs: where it is, and what it has still to visit.
    bool stepping_ = false;
    uint64_t stepAt_ = 0, stepLimit_ = 0;
    std::vector<Instance*> stepQueue_;
    void QueueStep(Instance* inst);
    bool anyDied_ = false;
    uint64_t generation_ = 0;
    struct KindCache {
        uint64_t generation = ~0ull;
        std::vector<void*> items;
    };
    mutable std::unordered_map<std::type_index, KindCache> kinds_;
    std::unordered_map<InstId, Instance*> byId_;
    InstId nextId_ = 100000;
    uint64_t nextOrder_ = 0;
    uint64_t frameCount_ = 0;

    std::map<RoomId, std::function<void(Game&)>> rooms_;
    RoomId room_ = NoRoom;
    RoomId pendingRoom_ = NoRoom;
    bool ended_ = false;

    std::map<int, DatagramSocket*> sockets_;

    std::vector<Sprite> sprites_;
    std::string spriteDir_;
    std::unordered_map<std::string, int> spriteByName_;

    TexId tableSurface_ = -1;
    int tableW_ = 0, tableH_ = 0;

    // One copy made on the table layer, in the image's pixels, and the pixels it can touch.
    struct TableDraw {
        TexId tex = -1;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        float x = 0, y = 0, dw = 0, dh = 0, ox = 0, oy = 0, angle = 0;
        Colour tint;
        float alpha = 0;
        PixRect box;
        bool operator==(const TableDraw& o) const {
            return tex == o.tex && sx == o.sx && sy == o.sy && sw == o.sw && sh == o.sh &&
                   x == o.x && y == o.y && dw == o.dw && dh == o.dh && ox == o.ox && oy == o.oy &&
                   angle == o.angle && tint == o.tint && alpha == o.alpha;
        }
    };
    // What one instance drew on the table layer: draws [from, to) of its frame's list.
    struct TableLook {
        InstId id = None;
        int depth = 0;
        size_t from = 0, to = 0;
        PixRect box;
    };
    void ReplayTableDraw(const TableDraw& d);
    bool recording_ = false;
    std::vector<TableDraw> drawsNow_, drawsShown_;
    std::vector<TableLook> looksNow_, looksShown_;
    std::unordered_map<InstId, size_t> shownById_;
    std::vector<PixRect> dirty_;
    // What the table image shows: valid once drawn whole, for this view, size and colour.
    bool tableShown_ = false;
    View shownView_;
    int shownW_ = 0, shownH_ = 0;
    TexId shownSurface_ = -1;
    Colour shownClear_;
    int64_t tableRedrawnArea_ = 0;
    bool layerMapped_ = false;
    ViewMap layerMap_;
};

}  // namespace rt
