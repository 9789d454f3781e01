#include "runtime/Runtime.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "runtime/Udp.h"

namespace rt {

namespace {
constexpr double Pi = 3.14159265358979323846;
double Rad(double deg) {
    return deg * Pi / 180.0;
}
// Datagrams handed out per socket and frame at the most, so a flood cannot stall a frame.
constexpr int MaxDatagramsPerFrame = 4096;
}  // namespace

void ViewMap::ToTarget(double X, double Y, double& sx, double& sy) const {
    const double s = Scale(), a = Rad(v.angle);
    const double dx = X - v.CentreX(), dy = Y - v.CentreY();
    sx = tw / 2 + s * (dx * std::cos(a) + dy * std::sin(a));
    sy = th / 2 + s * (dy * std::cos(a) - dx * std::sin(a));
}

void ViewMap::FromTarget(double X, double Y, double& tx, double& ty) const {
    const double s = Scale(), a = Rad(v.angle);
    const double ex = X - tw / 2, ey = Y - th / 2;
    tx = v.CentreX() + (ex * std::cos(a) - ey * std::sin(a)) / s;
    ty = v.CentreY() + (ey * std::cos(a) + ex * std::sin(a)) / s;
}

Runtime::Runtime(Game& game, Platform& platform, std::string storageRoot, uint64_t seed)
    : P(platform), Files(std::move(storageRoot)), Rng(seed), game_(game) {}

Runtime::~Runtime() = default;

int Runtime::Frames(double seconds) {
    return static_cast<int>(std::lround(seconds * Fps));
}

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

void Instance::LeavePass(Pass p) {
    if (!(passes_ & p)) return;
    passes_ = static_cast<uint8_t>(passes_ & ~p);
    if (rt_) rt_->passesChanged_ = true;
}

void Instance::JoinPass(Pass p) {
    if (passes_ & p) return;
    passes_ = static_cast<uint8_t>(passes_ | p);
    if (rt_) rt_->passesChanged_ = true;
}

void Alarms::Touch() {
    if (!rt_) return;
    listed_ = true;
    rt_->alarmed_.push_back(owner_);
    rt_->QueueStep(owner_);
}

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
    if (inst->queuedFrame_ == frameCount_ || inst->order_ <= stepAt_) return;
    inst->queuedFrame_ = frameCount_;
    stepQueue_.push_back(inst);
    std::push_heap(stepQueue_.begin(), stepQueue_.end(),
                   [](const Instance* a, const Instance* b) { return a->order_ > b->order_; });
}

void Runtime::Destroy(InstId id) {
    if (Instance* inst = Find<Instance>(id)) Destroy(*inst);
}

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

void Runtime::GotoRoom(RoomId room) {
    pendingRoom_ = room;
}

void Runtime::Start(RoomId first) {
    EnterRoom(first);
}

void Runtime::EnterRoom(RoomId room) {
    // Leaving a room drops its instances without their Destroy event, as a room end does.
    for (auto& p : instances_)
        if (!p->persistent) p->dead_ = true;
    anyDied_ = true;
    Changed();
    EndOfFrame();
    room_ = room;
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

void Runtime::WatchSocket(int handle, UdpSocket* socket) {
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
            auto it = sockets_.find(h);
            if (it == sockets_.end()) break;
            auto d = it->second->Receive();
            if (!d) break;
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
    stepLimit_ = nextOrder_;
    const auto queue = [&](Instance* inst) {
        if (inst->dead_ || inst->queuedFrame_ == frameCount_) return;
        inst->queuedFrame_ = frameCount_;
        stepQueue_.push_back(inst);
    };
    for (Instance* inst : stepPass_) queue(inst);
    for (Instance* inst : alarmed_) queue(inst);
    std::make_heap(stepQueue_.begin(), stepQueue_.end(), later);
    while (!stepQueue_.empty()) {
        std::pop_heap(stepQueue_.begin(), stepQueue_.end(), later);
        Instance* inst = stepQueue_.back();
        stepQueue_.pop_back();
        stepAt_ = inst->order_;  // each is queued once a frame, so the order only grows
        for (int n = 0; n < 12 && inst->Alive(); ++n) {
            int& a = inst->alarm.t_[static_cast<size_t>(n)];
            if (a < 0) continue;
            if (a > 0) --a;
            if (a == 0) {
                a = -1;
                inst->Alarm(game_, n);
            }
        }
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

void Runtime::RunFrame() {
    P.PumpEvents();
    if (P.QuitRequested()) End();
    if (ended_) return;
    DrainSockets();
    BeforeSteps();
    StepInstances();
    Tween.Step();
    DrawFrame();
    AfterDraw();
    if (!ScreenshotPath.empty()) {
        if (!P.Render().SaveScreenshot(ScreenshotPath)) ScreenshotFailed = true;
        ScreenshotPath.clear();
    }
    P.Render().Present();
    EndOfFrame();
    if (pendingRoom_ != NoRoom) EnterRoom(pendingRoom_);
    ++frameCount_;
    P.EndFrame(Fps);
}

void Runtime::EndOfFrame() {
    if (!anyDied_) return;
    anyDied_ = false;
    std::erase_if(alarmed_, [](Instance* inst) { return inst->dead_; });
    for (auto it = byId_.begin(); it != byId_.end();)
        it = it->second->dead_ ? byId_.erase(it) : std::next(it);
    std::erase_if(instances_, [](const std::unique_ptr<Instance>& p) { return p->dead_; });
}

void Runtime::ResizeTableSurface(int w, int h) {
    Renderer& r = P.Render();
    if (r.SurfaceExists(tableSurface_) && w == tableW_ && h == tableH_) return;
    r.FreeSurface(tableSurface_);
    tableSurface_ = r.CreateSurface(w, h);
    tableW_ = w;
    tableH_ = h;
    TableRedraw = true;
}

void Runtime::DrawLayer(void (Instance::*event)(Game&), const std::vector<Instance*>* source) {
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
    for (Instance* inst : order)
        if (inst->Alive()) (inst->*event)(game_);
}

void Runtime::DrawFrame() {
    Renderer& r = P.Render();
    const int W = P.WindowW(), H = P.WindowH();
    if (!r.SurfaceExists(tableSurface_))
        ResizeTableSurface(tableW_ ? tableW_ : W, tableH_ ? tableH_ : H);
    if (TableRedraw) {
        r.SetTarget(tableSurface_);
        r.SetBlend(BlendMode::Normal);
        r.Clear(TableClearColour, 1);
        layerMapped_ = true;
        layerMap_ = {TableView, static_cast<double>(tableW_), static_cast<double>(tableH_)};
        r.SetSmoothing(true);
        DrawLayer(&Instance::DrawTable, nullptr);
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
        layerMapped_ = false;
    }
    r.SetTarget(-1);
    r.SetSmoothing(true);
    r.SetBlend(BlendMode::Normal);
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
    if (passesChanged_) RebuildPasses();
    DrawLayer(&Instance::DrawTop, &topPass_);
}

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
    frame = ((frame % s.frames) + s.frames) % s.frames;  // frames wrap, as image indices do
    fw = static_cast<int>(std::lround(s.w * s.texscale));
    fh = static_cast<int>(std::lround(s.h * s.texscale));
    sx = (frame % s.cols) * fw;
    sy = (frame / s.cols) * fh;
}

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
    P.Render().Draw(tex, sx, sy, fw, fh, static_cast<float>(px), static_cast<float>(py),
                    static_cast<float>(s.w * xs * k), static_cast<float>(s.h * ys * k),
                    static_cast<float>(s.ox * std::fabs(xs) * k),
                    static_cast<float>(s.oy * std::fabs(ys) * k), static_cast<float>(a), tint,
                    static_cast<float>(alpha));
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
    r.Draw(surf, 0, 0, sw, sh, static_cast<float>(px), static_cast<float>(py),
           static_cast<float>(w), static_cast<float>(h), static_cast<float>(px - x),
           static_cast<float>(py - y), static_cast<float>(angle), tint, static_cast<float>(alpha));
}

void Runtime::DrawSpriteStretched(int spr, int frame, double x, double y, double w, double h,
                                  Colour tint, double alpha) {
    if (spr < 0 || static_cast<size_t>(spr) >= sprites_.size()) return;
    Sprite& s = sprites_[static_cast<size_t>(spr)];
    const TexId tex = SpriteTexture(s);
    int sx, sy, fw, fh;
    FrameRect(s, frame, sx, sy, fw, fh);
    P.Render().Draw(tex, sx, sy, fw, fh, static_cast<float>(x), static_cast<float>(y),
                    static_cast<float>(w), static_cast<float>(h), 0, 0, 0, tint,
                    static_cast<float>(alpha));
}

}  // namespace rt
