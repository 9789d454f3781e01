/*
 * Runs the game loop and owns everything that lives in it. RunFrame drives one frame: socket data,
 * timers and steps, tweens, then drawing, and last the freeing of dead instances and any room
 * change. Destroying only marks an instance dead, so raw pointers held by lists and loops stay
 * usable until EndOfFrame. Creating, destroying or switching passes raises flags, and the lists
 * that depend on them are rebuilt at their next use. The table layer is kept as an image: its
 * draws are recorded, compared with the last recording, and replayed only where they differ.
 */
#include "runtime/Runtime.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "runtime/DatagramSocket.h"

namespace rt {

namespace {
constexpr double Pi = 3.14159265358979323846;
double Rad(double deg) {
    return deg * Pi / 180.0;
}
// Datagrams handed out per socket and frame at the most, so a flood cannot stall a frame.
constexpr int MaxDatagramsPerFrame = 4096;
}  // namespace

// Shifts to the view's centre, turns, scales, then shifts to the target's centre. With a view 400
// wide at angle 90 on an 800 x 600 target, a point 10 units right of the centre lands at (400,
// 280): the scale is 2, and the turn sends right to up.
void ViewMap::ToTarget(double X, double Y, double& sx, double& sy) const {
    const double s = Scale(), a = Rad(v.angle);
    const double dx = X - v.CentreX(), dy = Y - v.CentreY();
    sx = tw / 2 + s * (dx * std::cos(a) + dy * std::sin(a));
    sy = th / 2 + s * (dy * std::cos(a) - dx * std::sin(a));
}

// The exact inverse of ToTarget: the sine terms change sign and the scale divides. In the same 800
// x 600 example, (400, 280) comes back as 10 units right of the view's centre. The two must be
// changed together, and the view's width must not be zero.
void ViewMap::FromTarget(double X, double Y, double& tx, double& ty) const {
    const double s = Scale(), a = Rad(v.angle);
    const double ex = X - tw / 2, ey = Y - th / 2;
    tx = v.CentreX() + (ex * std::cos(a) - ey * std::sin(a)) / s;
    ty = v.CentreY() + (ey * std::cos(a) + ex * std::sin(a)) / s;
}

// The Game that derives from this class is still being built when this runs, so the reference is
// only stored here and no call goes through it.
Runtime::Runtime(Game& game, Platform& platform, std::string storageRoot, uint64_t seed)
    : P(platform), Files(std::move(storageRoot)), Rng(seed), game_(game) {}

Runtime::~Runtime() = default;

// Rounds to the nearest frame: 0.5 s gives 30 and 0.01 s gives 1, but 0.005 s gives 0.
int Runtime::Frames(double seconds) {
    return static_cast<int>(std::lround(seconds * Fps));
}

// Runs between the constructor and the Create event, so a constructor has no runtime, id or
// position yet while Create has all three. The id names an instance; order_ gives its place in
// time, and instances_ stays sorted by it because newcomers go to the end with the highest order.
void Runtime::Adopt(std::unique_ptr<Instance> inst, double x, double y) {
    inst->id = nextId_++;
    inst->order_ = nextOrder_++;
    inst->x = x;
    inst->y = y;
    inst->rt_ = this;
    inst->alarm.rt_ = this;
    inst->alarm.owner_ = inst.get();
    inst->alarm.listed_ = true;  // looked at in its first frame, whatever its constructor set
    alarmed_.push_back(inst.get());
    byId_[inst->id] = inst.get();
    instances_.push_back(std::move(inst));
    Changed();
}

// Tells apart an id that can be restored, one given out before and not held by a live instance,
// from the cases that go through a plain Adopt.
void Runtime::AdoptAs(std::unique_ptr<Instance> inst, InstId id, uint64_t order, double x,
                      double y) {
    if (id == None || id >= nextId_ || Find<Instance>(id)) {
        // Moving the counter first makes Adopt hand out exactly this id. With nextId_ at 100005
        // and id 100010, the instance gets 100010 and the next newcomer 100011.
        if (id != None && id >= nextId_) nextId_ = id;
        Adopt(std::move(inst), x, y);
        return;
    }
    // Back in its place: the list stays in creation order, and a dead namesake still waiting
    // for the end of the frame is no longer the one the id finds.
    Instance* raw = inst.get();
    // Adopt does the common wiring under a fresh id, which is then handed back, so restoring uses
    // up no id. The order number it took is not handed back; a gap there does no harm, since
    // orders are only compared.
    Adopt(std::move(inst), x, y);
    --nextId_;
    raw->id = id;
    byId_.erase(nextId_);
    byId_[id] = raw;
    // NewOrder is the largest value there is, so it ends here and the instance keeps its place at
    // the end.
    if (order >= raw->order_) return;
    raw->order_ = order;
    // The newcomer is last and all before it are sorted, so the search leaves it out. With orders
    // 3, 5, 9 and a restored 7, the search stops at 9 and the rotation gives 3, 5, 7, 9.
    auto at = std::upper_bound(
        instances_.begin(), instances_.end() - 1, order,
        [](uint64_t o, const std::unique_ptr<Instance>& p) { return o < p->order_; });
    std::rotate(at, instances_.end() - 1, instances_.end());
}

// Leaving a pass twice changes nothing and so forces no rebuild. Before adoption rt_ is null and
// only the bit changes, which is enough because Adopt marks the passes as changed anyway.
void Instance::LeavePass(Pass p) {
    if (!(passes_ & p)) return;
    passes_ = static_cast<uint8_t>(passes_ & ~p);
    if (rt_) rt_->passesChanged_ = true;
}

// Joining sets only the bit and the flag; the lists take the instance in at their next rebuild.
// Joining the step pass from within a step therefore does not by itself add the instance to the
// running queue.
void Instance::JoinPass(Pass p) {
    if (passes_ & p) return;
    passes_ = static_cast<uint8_t>(passes_ | p);
    if (rt_) rt_->passesChanged_ = true;
}

// A timer set in a constructor finds rt_ null and needs nothing more, since Adopt puts the
// newcomer on the watch list. Later, the instance goes on that list and, if the step pass is
// running and has not reached it, into the current queue too.
void Alarms::Touch() {
    if (!rt_) return;
    listed_ = true;
    rt_->alarmed_.push_back(owner_);
    rt_->QueueStep(owner_);
}

// The pass lists hold plain pointers that may outlive their instances after EndOfFrame. Whoever
// reads them must first test passesChanged_ and call this, as StepInstances and DrawFrame do.
// Walking instances_ keeps the lists in creation order.
void Runtime::RebuildPasses() {
    passesChanged_ = false;
    stepPass_.clear();
    screenPass_.clear();
    topPass_.clear();
    for (auto& p : instances_) {
        if (p->dead_) continue;
        if (p->InPass(PassStep)) stepPass_.push_back(p.get());
        if (p->InPass(PassScreen)) screenPass_.push_back(p.get());
        if (p->InPass(PassTop)) topPass_.push_back(p.get());
    }
}

void Runtime::QueueStep(Instance* inst) {
    // Only while the step pass runs, and only for what it has not passed yet: an instance
    // made this frame waits for the next one, as it would in a snapshot of the frame.
    if (!stepping_ || inst->dead_ || inst->order_ >= stepLimit_) return;
    // The first test stops an instance from running twice in a step, the second keeps the pass
    // moving forward: a timer set on an instance already passed starts counting in the next step.
    if (inst->queuedFrame_ == frameCount_ || inst->order_ <= stepAt_) return;
    inst->queuedFrame_ = frameCount_;
    stepQueue_.push_back(inst);
    std::push_heap(stepQueue_.begin(), stepQueue_.end(),
                   [](const Instance* a, const Instance* b) { return a->order_ > b->order_; });
}

// An id that is unknown or belongs to a dead instance is ignored, so callers may keep ids of
// things that are gone.
void Runtime::Destroy(InstId id) {
    if (Instance* inst = Find<Instance>(id)) Destroy(*inst);
}

// The dead mark goes up before the event runs, so a handler that destroys the same instance again
// returns at once, and Find no longer returns it. The object itself stays in memory until
// EndOfFrame.
void Runtime::Destroy(Instance& inst) {
    if (inst.dead_) return;
    inst.dead_ = true;
    anyDied_ = true;
    Changed();
    inst.Destroy(game_);
}

void Runtime::DefineRoom(RoomId room, std::function<void(Game&)> setup) {
    rooms_[room] = std::move(setup);
}

// Only notes the wish; with several calls in one step the last one wins.
void Runtime::GotoRoom(RoomId room) {
    pendingRoom_ = room;
}

void Runtime::Start(RoomId first) {
    EnterRoom(first);
}

// Old instances are freed before the set-up runs, so it finds only the persistent ones. RoomStart
// then goes to those as well as to the new ones.
void Runtime::EnterRoom(RoomId room) {
    // Leaving a room drops its instances without their Destroy event, as a room end does.
    for (auto& p : instances_)
        if (!p->persistent) p->dead_ = true;
    anyDied_ = true;
    Changed();
    EndOfFrame();
    room_ = room;
    // Cleared before the set-up, so that a GotoRoom made by the set-up or by a RoomStart handler
    // is kept and not wiped.
    pendingRoom_ = NoRoom;
    auto it = rooms_.find(room);
    if (it != rooms_.end()) it->second(game_);
    for (Instance* inst : All<Instance>())
        if (inst->Alive()) inst->RoomStart(game_);
}

void Runtime::End() {
    if (ended_) return;
    for (Instance* inst : All<Instance>()) inst->GameEnd(game_);
    ended_ = true;
}

// The pointer is kept, not owned: a socket has to be unwatched before it is destroyed, because
// DrainSockets calls through it in the next step.
void Runtime::WatchSocket(int handle, DatagramSocket* socket) {
    sockets_[handle] = socket;
}
void Runtime::UnwatchSocket(int handle) {
    sockets_.erase(handle);
}

void Runtime::DrainSockets() {
    // Copy the handles: a handler may close its socket.
    std::vector<int> handles;
    for (auto& [h, s] : sockets_) handles.push_back(h);
    for (int h : handles) {
        for (int n = 0; n < MaxDatagramsPerFrame; ++n) {
            // Looked up anew for each datagram, as a handler may have unwatched this socket, or
            // another one whose handle is still in the copied list.
            auto it = sockets_.find(h);
            if (it == sockets_.end()) break;
            auto d = it->second->Receive();
            if (!d) break;
            // The event is built on d's own buffer, which goes away at the end of this turn of the
            // loop; a handler that needs the bytes later has to copy them.
            NetEvent ev{h, d->data.data(), d->data.size(), d->addr, d->port};
            for (Instance* inst : All<Instance>())
                if (inst->Alive()) inst->Network(game_, ev);
        }
    }
}

void Runtime::StepInstances() {
    // The instances that step, and those whose timers may be running, in creation order.
    // What lies still (cards on the table) is not visited at all. An instance whose timer
    // is set during the pass by one that comes before it is still visited in this frame.
    if (passesChanged_) RebuildPasses();
    const auto later = [](const Instance* a, const Instance* b) { return a->order_ > b->order_; };
    stepQueue_.clear();
    stepping_ = true;
    stepAt_ = 0;
    // Instances created from here on get this order or a higher one, which is how QueueStep tells
    // newcomers from those that were there when the pass began.
    stepLimit_ = nextOrder_;
    // An instance may be in both lists, or more than once in alarmed_; the frame stamp lets it
    // into the queue only once.
    const auto queue = [&](Instance* inst) {
        if (inst->dead_ || inst->queuedFrame_ == frameCount_) return;
        inst->queuedFrame_ = frameCount_;
        stepQueue_.push_back(inst);
    };
    for (Instance* inst : stepPass_) queue(inst);
    for (Instance* inst : alarmed_) queue(inst);
    // A heap with the lowest order on top, so that QueueStep can add an instance in mid-pass and
    // it still comes out in creation order.
    std::make_heap(stepQueue_.begin(), stepQueue_.end(), later);
    while (!stepQueue_.empty()) {
        std::pop_heap(stepQueue_.begin(), stepQueue_.end(), later);
        Instance* inst = stepQueue_.back();
        stepQueue_.pop_back();
        stepAt_ = inst->order_;  // each is queued once a frame, so the order only grows
        for (int n = 0; n < 12 && inst->Alive(); ++n) {
            int& a = inst->alarm.t_[static_cast<size_t>(n)];
            // Below zero means off. A timer at 0 or 1 fires in this visit, one at 30 on the
            // thirtieth visit.
            if (a < 0) continue;
            if (a > 0) --a;
            if (a == 0) {
                // Switched off before the handler runs, so that a handler setting the same timer
                // again has its new value kept.
                a = -1;
                inst->Alarm(game_, n);
            }
        }
        // Checked again here: an instance may have been queued only for its timers, and a timer's
        // handler may have destroyed it or taken it out of the pass.
        if (inst->Alive() && inst->InPass(PassStep)) inst->Step(game_);
    }
    stepping_ = false;
    // Timers that have all run out leave the watch until one is set again.
    std::erase_if(alarmed_, [](Instance* inst) {
        if (inst->dead_) return true;
        for (int a : inst->alarm.t_)
            if (a >= 0) return false;
        inst->alarm.listed_ = false;
        return true;
    });
}

// Within a step the order matters: network data comes before the steps that use it, drawing sees
// the finished step, and dead instances are freed after drawing. A room change comes last, when no
// loop over instances is running. On quit the function returns without stepping or drawing
// further.
void Runtime::RunFrame() {
    // Timers and animations count steps; a frame that fell behind runs the steps it missed
    // first, without drawing them.
    const int steps = std::max(1, P.StepsDue(Fps));
    for (int i = 0; i < steps; ++i) {
        P.PumpEvents();
        if (P.QuitRequested()) End();
        if (ended_) return;
        DrainSockets();
        BeforeSteps();
        StepInstances();
        Tween.Step();
        AfterSteps();
        if (i + 1 == steps) {
            DrawFrame();
            AfterDraw();
            if (!ScreenshotPath.empty()) {
                if (!P.Render().SaveScreenshot(ScreenshotPath)) ScreenshotFailed = true;
                // Cleared on failure too, so a path that cannot be written is tried once and not
                // on each frame.
                ScreenshotPath.clear();
            }
            P.Render().Present();
        }
        EndOfFrame();
        if (pendingRoom_ != NoRoom) EnterRoom(pendingRoom_);
        ++frameCount_;
    }
    P.EndFrame(Fps);
}

// Frees the dead. The timer list and the id map are cleaned first because both tests read the
// instance itself, which is gone once instances_ lets go of it.
void Runtime::EndOfFrame() {
    if (!anyDied_) return;
    anyDied_ = false;
    std::erase_if(alarmed_, [](Instance* inst) { return inst->dead_; });
    for (auto it = byId_.begin(); it != byId_.end();)
        it = it->second->dead_ ? byId_.erase(it) : std::next(it);
    std::erase_if(instances_, [](const std::unique_ptr<Instance>& p) { return p->dead_; });
}

// Does nothing when the surface exists at this size. Otherwise the old pixels are lost, so a
// redraw is requested and the record of what the image shows is no longer trusted.
void Runtime::ResizeTableSurface(int w, int h) {
    Renderer& r = P.Render();
    if (r.SurfaceExists(tableSurface_) && w == tableW_ && h == tableH_) return;
    r.FreeSurface(tableSurface_);
    tableSurface_ = r.CreateSurface(w, h);
    tableW_ = w;
    tableH_ = h;
    TableRedraw = true;
    tableShown_ = false;  // a new image holds nothing yet
}

// Returns the shared scratch list, which the next call overwrites, so a caller must finish with it
// first. Being a copy, it is not disturbed when a draw handler changes passes or creates
// instances.
std::vector<Instance*>& Runtime::DrawOrder(const std::vector<Instance*>* source) {
    // Deeper first; equal depths in creation order. The list keeps its room from frame to
    // frame, and the sort needs no buffer: the pass itself allocates nothing once warm.
    std::vector<Instance*>& order = drawOrder_;
    order.clear();
    if (source) {
        for (Instance* p : *source)
            if (!p->dead_ && p->visible) order.push_back(p);
    } else {
        for (auto& p : instances_)
            if (!p->dead_ && p->visible) order.push_back(p.get());
    }
    std::sort(order.begin(), order.end(), [](const Instance* a, const Instance* b) {
        return a->depth != b->depth ? a->depth > b->depth : a->order_ < b->order_;
    });
    return order;
}

void Runtime::DrawLayer(void (Instance::*event)(Game&), const std::vector<Instance*>* source) {
    // A handler earlier in the list may have destroyed this instance, hence the second look.
    for (Instance* inst : DrawOrder(source))
        if (inst->Alive()) (inst->*event)(game_);
}

namespace {

// Pixels a changed thing may have touched beyond its corners: the smoothing of a scaled or
// turned copy, and the rounding of where it lands.
constexpr int DrawMargin = 3;

// An empty rectangle adds nothing. Without these tests, joining {0, 0, 0, 0} with a box at (10,
// 10) would stretch the result to the corner of the image.
PixRect Union(const PixRect& a, const PixRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Merges rectangles that overlap or touch until none do, so that no pixel is drawn twice.
void MergeRects(std::vector<PixRect>& rects) {
    // A grown rectangle can reach one it was already compared with, so rounds repeat until nothing
    // merges. Take spans 0-10, 30-40 and 10-30 in x at equal heights: the first misses the second,
    // takes in the third to become 0-30, and meets 30-40 only in the next round.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size();) {
                const PixRect& a = rects[i];
                const PixRect& b = rects[j];
                if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
                    rects[i] = Union(a, b);
                    // The last rectangle fills the gap, and j stays put so that it is compared
                    // too.
                    rects[j] = rects.back();
                    rects.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
}

}  // namespace

// The single way from the draw calls to the renderer. Values are narrowed to float before the
// branch, so a draw made at once and one recorded and replayed pass the same numbers.
void Runtime::Put(TexId tex, int sx, int sy, int sw, int sh, double x, double y, double dw,
                  double dh, double ox, double oy, double angle, Colour tint, double alpha) {
    TableDraw d{tex,
                sx,
                sy,
                sw,
                sh,
                static_cast<float>(x),
                static_cast<float>(y),
                static_cast<float>(dw),
                static_cast<float>(dh),
                static_cast<float>(ox),
                static_cast<float>(oy),
                static_cast<float>(angle),
                tint,
                static_cast<float>(alpha),
                {}};
    if (!recording_) {
        P.Render().Draw(d.tex, d.sx, d.sy, d.sw, d.sh, d.x, d.y, d.dw, d.dh, d.ox, d.oy, d.angle,
                        d.tint, d.alpha);
        return;
    }
    const DrawBox b = DrawBounds(d.x, d.y, d.dw, d.dh, d.ox, d.oy, d.angle);
    // Clamping keeps far-off coordinates within int, with room left for the margin. An edge at
    // 10.4 becomes 7 on the low side, and one at 20.2 becomes 24 on the high side.
    const auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    d.box = {clampInt(std::floor(b.x0)) - DrawMargin, clampInt(std::floor(b.y0)) - DrawMargin,
             clampInt(std::ceil(b.x1)) + DrawMargin, clampInt(std::ceil(b.y1)) + DrawMargin};
    drawsNow_.push_back(d);
}

void Runtime::ReplayTableDraw(const TableDraw& d) {
    P.Render().Draw(d.tex, d.sx, d.sy, d.sw, d.sh, d.x, d.y, d.dw, d.dh, d.ox, d.oy, d.angle,
                    d.tint, d.alpha);
}

// Works in four parts: record the draws, find the changed rectangles, redraw them or the whole
// image, and keep the recording for next time. Draws are compared by texture id and placement, not
// by pixels, so after changing the contents of a texture in place, set TableRedrawWhole.
void Runtime::RedrawTable() {
    Renderer& r = P.Render();
    r.SetTarget(tableSurface_);
    r.SetBlend(BlendMode::Normal);
    r.SetSmoothing(true);
    layerMapped_ = true;
    layerMap_ = {TableView, static_cast<double>(tableW_), static_cast<double>(tableH_)};

    // Take down what every instance draws now, without drawing it.
    drawsNow_.clear();
    looksNow_.clear();
    recording_ = true;
    for (Instance* inst : DrawOrder(nullptr)) {
        if (!inst->Alive()) continue;
        const size_t from = drawsNow_.size();
        inst->DrawTable(game_);
        // An instance that drew nothing gets no look; if it drew last time, it counts as gone and
        // its old pixels are marked.
        if (drawsNow_.size() == from) continue;
        TableLook look{inst->id, inst->depth, from, drawsNow_.size(), {}};
        for (size_t i = from; i < look.to; ++i) look.box = Union(look.box, drawsNow_[i].box);
        looksNow_.push_back(look);
    }
    recording_ = false;

    const PixRect image{0, 0, tableW_, tableH_};
    const View& v = TableView;
    // Old boxes are in pixels of the old image, so they mean something only while surface, size
    // and view are all the same. A new clear colour changes the background everywhere.
    const bool sameImage = tableShown_ && shownSurface_ == tableSurface_ && shownW_ == tableW_ &&
                           shownH_ == tableH_ && shownClear_ == TableClearColour &&
                           shownView_.x == v.x && shownView_.y == v.y && shownView_.w == v.w &&
                           shownView_.h == v.h && shownView_.angle == v.angle;
    bool whole = !TableByRegion || TableRedrawWhole || !sameImage;
    dirty_.clear();
    if (!whole) {
        // What changed: each draw that differs from the one an instance made in its place last
        // time, and everything of an instance that is new, gone or at another depth, with
        // what it covered then and covers now.
        std::vector<char> matched(looksShown_.size(), 0);
        // Boxes are cut to the image, so things outside it cost nothing and do not count towards
        // the area.
        const auto mark = [&](const PixRect& box) {
            const PixRect c{std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, tableW_),
                            std::min(box.y1, tableH_)};
            if (!c.Empty()) dirty_.push_back(c);
        };
        for (const TableLook& now : looksNow_) {
            const auto it = shownById_.find(now.id);
            if (it == shownById_.end()) {
                for (size_t k = now.from; k < now.to; ++k) mark(drawsNow_[k].box);
                continue;
            }
            const TableLook& was = looksShown_[it->second];
            matched[it->second] = 1;
            if (was.depth != now.depth) {
                for (size_t k = was.from; k < was.to; ++k) mark(drawsShown_[k].box);
                for (size_t k = now.from; k < now.to; ++k) mark(drawsNow_[k].box);
                continue;
            }
            // Draw by draw: one instance may draw things far apart (the outlines under every
            // deck), and only those that changed need their pixels drawn again.
            const size_t n = std::max(was.to - was.from, now.to - now.from);
            for (size_t k = 0; k < n; ++k) {
                const TableDraw* before =
                    was.from + k < was.to ? &drawsShown_[was.from + k] : nullptr;
                const TableDraw* after = now.from + k < now.to ? &drawsNow_[now.from + k] : nullptr;
                if (before && after && *before == *after) continue;
                if (before) mark(before->box);
                if (after) mark(after->box);
            }
        }
        for (size_t i = 0; i < looksShown_.size(); ++i)
            if (!matched[i])
                for (size_t k = looksShown_[i].from; k < looksShown_[i].to; ++k)
                    mark(drawsShown_[k].box);
        // Once merged, the rectangles are disjoint, so their areas add up to the real number of
        // pixels. For a 1000 x 800 image, 400000 changed pixels still go by region and one more
        // makes it whole.
        MergeRects(dirty_);
        int64_t area = 0;
        for (const PixRect& d : dirty_) area += d.Area();
        // Past half the image, one whole pass costs less than many clipped ones.
        whole = 2 * area > image.Area();
        tableRedrawnArea_ = area;
    }

    if (whole) {
        r.Clear(TableClearColour, 1);
        for (const TableDraw& d : drawsNow_) ReplayTableDraw(d);
        tableRedrawnArea_ = image.Area();
    } else {
        // Each rectangle is cleared and built up again from all draws that overlap it, changed or
        // not, in their original order. The clip keeps those draws from blending a second time
        // onto pixels outside it.
        for (const PixRect& d : dirty_) {
            r.SetClip(d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
            // Copy replaces the old pixels outright; the draws that follow need normal blending
            // again.
            r.SetBlend(BlendMode::Copy);
            r.FillRect(static_cast<float>(d.x0), static_cast<float>(d.y0),
                       static_cast<float>(d.x1 - d.x0), static_cast<float>(d.y1 - d.y0),
                       TableClearColour, 1);
            r.SetBlend(BlendMode::Normal);
            for (const TableLook& look : looksNow_) {
                if (!look.box.Overlaps(d)) continue;
                for (size_t i = look.from; i < look.to; ++i)
                    if (drawsNow_[i].box.Overlaps(d)) ReplayTableDraw(drawsNow_[i]);
            }
        }
        r.SetClip(0, 0, -1, 0);
    }

    // Both lists are swapped together because the looks hold indices into the draws. Swapping also
    // keeps the memory of both for the next redraw.
    drawsShown_.swap(drawsNow_);
    looksShown_.swap(looksNow_);
    shownById_.clear();
    for (size_t i = 0; i < looksShown_.size(); ++i) shownById_[looksShown_[i].id] = i;
    tableShown_ = true;
    shownSurface_ = tableSurface_;
    shownW_ = tableW_;
    shownH_ = tableH_;
    shownClear_ = TableClearColour;
    shownView_ = TableView;
    TableRedrawWhole = false;
}

void Runtime::DrawFrame() {
    Renderer& r = P.Render();
    const int W = P.WindowW(), H = P.WindowH();
    // A missing surface is made again at its last size, or at the window's size the first time.
    // This has to come before the TableRedraw test, since it sets that flag.
    if (!r.SurfaceExists(tableSurface_))
        ResizeTableSurface(tableW_ ? tableW_ : W, tableH_ ? tableH_ : H);
    if (TableRedraw) {
        RedrawTable();
        // A second pass over the table layer through OuterView. Recording is off by now, so these
        // draws go straight to the renderer and leave the kept record alone; DrawTable handlers
        // run twice in such a frame.
        if (OuterEnabled) {
            if (!r.SurfaceExists(SurfOuter)) SurfOuter = r.CreateSurface(256, 256);
            if (r.SurfaceExists(SurfOuter)) {
                r.SetTarget(SurfOuter);
                r.Clear(TableClearColour, 1);
                layerMap_ = {OuterView, 256, 256};
                r.SetSmoothing(false);
                DrawLayer(&Instance::DrawTable, nullptr);
            }
        }
        // Cleared only after both table passes; from here on sprites are placed in plain window
        // pixels.
        layerMapped_ = false;
    }
    r.SetTarget(-1);
    r.SetSmoothing(true);
    r.SetBlend(BlendMode::Normal);
    // Without AutoDrawTable, TableRedraw stays set here, so the table is redrawn in each frame
    // until the code that composes the image clears it.
    if (AutoDrawTable) {
        r.SetBlend(BlendMode::Copy);
        DrawSurfaceStretched(tableSurface_, 0, 0, W, H);
        r.SetBlend(BlendMode::Normal);
        // Nothing composes the table image in such a room, so its request ends here.
        TableRedraw = false;
        OuterEnabled = false;
    }
    if (passesChanged_) RebuildPasses();
    DrawLayer(&Instance::DrawScreen, &screenPass_);
    // DrawScreen handlers may have created, destroyed or moved instances between passes, so the
    // top list is checked again.
    if (passesChanged_) RebuildPasses();
    DrawLayer(&Instance::DrawTop, &topPass_);
}

// Reads one sprite per line: name, frames, columns, width, height, origin and texture scale, split
// at blanks, so a name cannot contain one. Images are only opened to see that they exist. On an
// error the sprites read so far stay loaded.
bool Runtime::LoadSprites(const std::string& dir, std::string* error) {
    std::ifstream in(dir + "/sprites.txt");
    if (!in) {
        if (error) *error = "cannot read " + dir + "/sprites.txt";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        Sprite s;
        // FrameRect divides by frames and cols, so neither may be zero.
        if (!(ls >> s.name >> s.frames >> s.cols >> s.w >> s.h >> s.ox >> s.oy >> s.texscale) ||
            s.frames < 1 || s.cols < 1 || s.texscale < 1) {
            if (error) *error = "bad sprite line: " + line;
            return false;
        }
        s.path = dir + "/" + s.name + ".png";
        if (!std::ifstream(s.path)) {
            if (error) *error = "cannot read image " + s.path;
            return false;
        }
        // A repeated name points to the later entry; the earlier one can still be reached by its
        // index.
        spriteByName_[s.name] = static_cast<int>(sprites_.size());
        sprites_.push_back(s);
    }
    return true;
}

int Runtime::SpriteIndex(const std::string& name) const {
    auto it = spriteByName_.find(name);
    return it == spriteByName_.end() ? -1 : it->second;
}

void Runtime::FrameRect(const Sprite& s, int frame, int& sx, int& sy, int& fw, int& fh) {
    // The second modulo handles negative frames. With 8 frames in 4 columns, frame -1 becomes 7,
    // which lies in column 3 of row 1.
    frame = ((frame % s.frames) + s.frames) % s.frames;  // frames wrap, as image indices do
    fw = static_cast<int>(std::lround(s.w * s.texscale));
    fh = static_cast<int>(std::lround(s.h * s.texscale));
    sx = (frame % s.cols) * fw;
    sy = (frame / s.cols) * fh;
}

// Stores the result in the sprite, so it must be given the entry in sprites_ and not a copy.
TexId Runtime::SpriteTexture(Sprite& s) {
    if (s.tex < 0 && !s.path.empty()) {
        s.tex = P.Render().LoadImage(s.path);
        // One try: an image that cannot be decoded is not read again every frame.
        if (s.tex < 0) s.path.clear();
    }
    return s.tex;
}

void Runtime::DrawSprite(int spr, int frame, double x, double y, double xs, double ys, double angle,
                         Colour tint, double alpha) {
    // SpriteIndex gives -1 for an unknown name, which ends here with nothing drawn.
    if (spr < 0 || static_cast<size_t>(spr) >= sprites_.size()) return;
    Sprite& s = sprites_[static_cast<size_t>(spr)];
    const TexId tex = SpriteTexture(s);
    int sx, sy, fw, fh;
    FrameRect(s, frame, sx, sy, fw, fh);
    double px = x, py = y, k = 1, a = angle;
    if (layerMapped_) {
        layerMap_.ToTarget(x, y, px, py);
        k = layerMap_.Scale();
        a += layerMap_.v.angle;
    }
    // A negative scale makes the size negative while the origin stays positive: w 40, ox 20, xs -1
    // and k 2 give a width of -80 and an origin of 40.
    Put(tex, sx, sy, fw, fh, px, py, s.w * xs * k, s.h * ys * k, s.ox * std::fabs(xs) * k,
        s.oy * std::fabs(ys) * k, a, tint, alpha);
}

void Runtime::DrawSelf(const Instance& inst) {
    DrawSprite(inst.sprite, static_cast<int>(inst.frame), inst.x, inst.y, inst.xscale, inst.yscale,
               inst.angle, inst.blend, inst.alpha);
}

void Runtime::DrawSurfaceStretched(TexId surf, double x, double y, double w, double h, double angle,
                                   double px, double py, Colour tint, double alpha) {
    Renderer& r = P.Render();
    int sw = 0, sh = 0;
    r.TextureSize(surf, sw, sh);
    if (sw == 0 || sh == 0) return;
    // Put wants the pivot measured from the rectangle's corner. For x 100, w 200 and px 200 the
    // origin is 100, so the surface turns about its middle column.
    Put(surf, 0, 0, sw, sh, px, py, w, h, px - x, py - y, angle, tint, alpha);
}

// Takes target pixels and skips the layer's mapping, even while the table layer is drawn, unlike
// DrawSprite.
void Runtime::DrawSpriteStretched(int spr, int frame, double x, double y, double w, double h,
                                  Colour tint, double alpha) {
    if (spr < 0 || static_cast<size_t>(spr) >= sprites_.size()) return;
    Sprite& s = sprites_[static_cast<size_t>(spr)];
    const TexId tex = SpriteTexture(s);
    int sx, sy, fw, fh;
    FrameRect(s, frame, sx, sy, fw, fh);
    Put(tex, sx, sy, fw, fh, x, y, w, h, 0, 0, 0, tint, alpha);
}

void Runtime::DrawImagePart(TexId tex, int sx, int sy, int sw, int sh, double x, double y,
                            double dw, double dh, double ox, double oy, double angle, Colour tint,
                            double alpha) {
    double px = x, py = y, k = 1, a = angle;
    if (layerMapped_) {
        layerMap_.ToTarget(x, y, px, py);
        k = layerMap_.Scale();
        a += layerMap_.v.angle;
    }
    Put(tex, sx, sy, sw, sh, px, py, dw * k, dh * k, ox * k, oy * k, a, tint, alpha);
}

}  // namespace rt
