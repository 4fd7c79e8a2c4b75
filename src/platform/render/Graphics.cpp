/*
 * Draws cameras and canvas batches into the pixel buffers of render textures. RenderFrame runs the
 * canvas stage, settles which renderers are visible, renders the cameras whose pixels are wanted,
 * then adds overlay batches and answers screen captures. RenderCamera turns renderers and batches
 * into draw calls, sorts them and passes them to Draw, which Blit also uses directly. They share
 * one PipelineState, whose batches last until the end of a frame. Hooks and callbacks run in the
 * middle of this and may destroy cameras or change lists, hence the many copies and Ref checks.
 */
#include "platform/render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/time/Time.h"

namespace Engine {

namespace {

// The frame is the earliest one that may answer the request; a request for a frame already past is
// answered by the next RenderFrame.
struct Capture {
    int frame;
    std::function<void(const RenderTexture&)> done;
};

// One instance serves both RenderPipeline and Graphics. The scratch vertices are kept between draw
// calls to reuse their memory, and their content is valid only for the call in progress.
struct PipelineState {
    std::vector<CanvasBatch> batches;
    std::function<void()> canvasUpdate;
    std::vector<Capture> captures;
    std::shared_ptr<RenderTexture> screen;
    std::vector<const Camera*> rendering;  // cameras inside RenderCamera (re-entry guard)
    std::vector<RasterVertex> scratch;
    bool screenAlwaysDrawn = false;
    bool screenWanted = false;  // this frame draws the screen
};

PipelineState& State() {
    static PipelineState state;
    return state;
}

// Stands in for a null material in both Draw and SortAndDraw, so a call is sorted by the queue of
// the material it is drawn with. It is created on first use and then kept.
const Material& DefaultUIMaterial() {
    static std::shared_ptr<Material> m = Material::Create(Shader::Find(Shaders::kUIDefault));
    return *m;
}

const Material& CopyMaterial() {
    static std::shared_ptr<Material> m = Material::Create(Shader::Find(Shaders::kCopy));
    return *m;
}

bool Usable(const Component* c) {
    return c && c->IsAlive() && c->IsActiveAndEnabled();
}

bool InMask(int mask, int layer) {
    // Mask 48 accepts layers 4 and 5. The range test comes first because a shift by a negative
    // count or by 32 and more is undefined.
    return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) >> layer & 1u) != 0;
}

// Outside when every corner lies beyond the same clip plane.
bool InView(const Matrix4x4& viewProj, const Bounds& b) {
    const Vector3 lo = b.min(), hi = b.max();
    // Counts the corners beyond each plane. The test is conservative: a box near a corner of the
    // view may pass although nothing of it shows, but a box that reaches into the view is not
    // dropped.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner: 5 takes high x, low y and high z. Comparing with w
        // instead of dividing by it keeps corners behind the camera from flipping to the other
        // side.
        const Vector4 c =
            viewProj * Vector4{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1};
        outside[0] += c.x > c.w;
        outside[1] += c.x < -c.w;
        outside[2] += c.y > c.w;
        outside[3] += c.y < -c.w;
        outside[4] += c.z > c.w;
        outside[5] += c.z < -c.w;
    }
    return std::none_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

Matrix4x4 ViewProjection(const Camera& camera) {
    return camera.projectionMatrix() * camera.worldToCameraMatrix();
}

// Screen pixels to clip space, for overlay batches.
Matrix4x4 PixelProjection(int width, int height) {
    Matrix4x4 p;
    // Maps 0..width to -1..1: on 800 pixels, x 400 gives 2 / 800 * 400 - 1 = 0. The zero in the z
    // row below flattens all depths to 0.
    p.m[0][0] = 2.0f / static_cast<float>(width);
    p.m[0][3] = -1;
    p.m[1][1] = 2.0f / static_cast<float>(height);
    p.m[1][3] = -1;
    p.m[2][2] = 0;
    return p;
}

RasterTarget TargetOf(RenderTexture& texture, int vx, int vy, int vw, int vh) {
    // The result holds raw pointers into the texture's buffers, so these must exist first, and the
    // result must not be kept once they are recreated.
    if (!texture.IsCreated())
        texture.CreateBuffers();
    RasterTarget t;
    t.width = texture.width();
    t.height = texture.height();
    t.color = texture.MutablePixels().data();
    t.stencil = texture.StencilBuffer();
    t.viewX = vx, t.viewY = vy, t.viewWidth = vw, t.viewHeight = vh;
    return t;
}

StencilState StencilOf(const Material& m) {
    StencilState s;
    // The compare property decides for the whole group: a material without it gets the default
    // state even when it has the other stencil properties.
    if (!m.HasProperty("_StencilComp"))
        return s;
    // Clamping before the cast matters: 300 becomes 255 instead of wrapping to 44. The enum values
    // below are kept in their ranges for the same reason.
    auto byte = [&](const char* name) { return static_cast<uint8_t>(std::clamp(m.GetInt(name), 0, 255)); };
    s.ref = byte("_Stencil");
    s.compare = static_cast<CompareFunction>(std::clamp(m.GetInt("_StencilComp"), 0, 8));
    s.pass = static_cast<StencilOp>(std::clamp(m.GetInt("_StencilOp"), 0, 7));
    s.readMask = byte("_StencilReadMask");
    s.writeMask = byte("_StencilWriteMask");
    return s;
}

uint8_t ColorMaskOf(const Material& m) {
    if (!m.HasProperty("_ColorMask"))
        return kWriteAll;
    return static_cast<uint8_t>(std::clamp(m.GetInt("_ColorMask"), 0, 15));
}

// Transforms the mesh's vertices once, then runs the shader passes over the same result. A
// negative onlyPass runs them all; an index past the last pass draws nothing.
void Draw(const DrawCall& call, const Matrix4x4& viewProj, const RasterTarget& target, int onlyPass = -1) {
    if (!call.mesh || !call.mesh->IsAlive())
        return;
    const Mesh& mesh = *call.mesh;
    const auto& triangles = mesh.GetTriangles(call.submesh);
    if (triangles.empty())
        return;
    const Material& material = call.material ? *call.material : DefaultUIMaterial();
    const PassInputs inputs = material.Resolve(call.rendererBlock, call.slotBlock, call.mainTexture);
    const Matrix4x4 mvp = viewProj * call.localToWorld;

    auto& vertices = State().scratch;
    const auto& positions = mesh.vertices();
    const auto& colors = mesh.colors();
    // Resizing keeps values from the previous call, so the loop below has to write each field that
    // the rasterizer reads.
    vertices.resize(positions.size());
    // This is the highest filled channel plus one, not a count: a mesh with channels 0 and 2 gives
    // 3, and channel 1 then reads as zero.
    int uvChannels = 1;  // channels the mesh does not have read as zero anyway
    for (int c = 1; c < 4; ++c) {
        if (!mesh.uv(c).empty())
            uvChannels = c + 1;
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vector3 p = positions[i];
        RasterVertex& v = vertices[i];
        v.clip = mvp * Vector4{p.x, p.y, p.z, 1};
        for (int c = 0; c < 4; ++c) {
            const auto& uv = mesh.uv(c);
            v.uv[c] = i < uv.size() ? uv[i] : Vector2{};
        }
        // A mesh without colors, or with fewer than it has vertices, falls back to white, which
        // leaves the tint unchanged.
        v.color = (i < colors.size() ? colors[i] : Color::White()) * call.tint;
        v.local = {p.x, p.y};
    }
    RasterState state;
    state.inputs = &inputs;
    // A stencil state or color mask set on the call replaces the material's entirely; the two are
    // not merged.
    state.stencil = call.stencil ? *call.stencil : StencilOf(material);
    state.colorMask = call.colorMask ? *call.colorMask : ColorMaskOf(material);
    state.clip = call.clip;
    state.clipRect = call.clipRect;
    state.uvChannels = uvChannels;
    const Shader& shader = *material.shader();
    for (int p = 0; p < shader.passCount(); ++p) {
        if (onlyPass >= 0 && p != onlyPass)
            continue;
        state.pass = &shader.pass(p);
        DrawTriangles(target, state, vertices, triangles);
    }
}

DrawCall FromBatch(const CanvasBatch& batch, int submesh, uint64_t sequence) {
    DrawCall call;
    call.mesh = batch.mesh;
    call.submesh = submesh;
    call.localToWorld = batch.localToWorld;
    call.material =
        static_cast<size_t>(submesh) < batch.materials.size() ? batch.materials[submesh] : nullptr;
    call.mainTexture = batch.texture;
    call.tint = batch.color;
    // The batch's alpha multiplies the color's own: 0.5 and 0.5 give 0.25.
    call.tint.a *= batch.alpha;
    call.clip = batch.clip;
    call.clipRect = batch.clipRect;
    call.stencil = batch.stencil;
    call.sortingLayerID = batch.sortingLayerID;
    call.sortingOrder = batch.sortingOrder;
    call.sequence = sequence;
    return call;
}

void AddBatch(const CanvasBatch& batch, uint64_t sequence, std::vector<DrawCall>& out) {
    if (!batch.mesh || !batch.mesh->IsAlive())
        return;
    // A mesh that reports no submeshes still yields one call. The calls of a batch share one
    // sequence number, so on a full tie the stable sort keeps them in submesh order.
    const int count = std::max(1, batch.mesh->subMeshCount());
    for (int s = 0; s < count; ++s)
        out.push_back(FromBatch(batch, s, sequence));
}

// Holds the queue and distance worked out once per call, so the comparison does not repeat the
// material lookup and matrix product.
struct SortItem {
    DrawCall call;
    int queue;
    float distance;
};

// The target made by TargetOf carries color and stencil but no depth buffer, so the order built
// here decides what covers what, for opaque calls too.
void SortAndDraw(std::vector<DrawCall>& calls, const Matrix4x4& view, const Matrix4x4& viewProj,
                 const RasterTarget& target) {
    std::vector<SortItem> items;
    items.reserve(calls.size());
    for (auto& c : calls) {
        const int queue = c.material ? c.material->renderQueue() : DefaultUIMaterial().renderQueue();
        // This is the view-space z of the object's origin, larger when farther away. It ignores
        // the mesh's extent, so large objects are ranked by their pivot.
        const float distance = (view * c.localToWorld).m[2][3];
        items.push_back({c, queue, distance});
    }
    std::stable_sort(items.begin(), items.end(), [](const SortItem& a, const SortItem& b) {
        // The split at 2500 outranks everything else. Within one side, layer, order and priority
        // come before the exact queue: queue 3000 with sorting order 1 is drawn before queue 2600
        // with order 2 on the same layer.
        const bool aOpaque = a.queue <= 2500, bOpaque = b.queue <= 2500;
        if (aOpaque != bOpaque)
            return aOpaque;
        const int la = SortingLayer::GetLayerValueFromID(a.call.sortingLayerID);
        const int lb = SortingLayer::GetLayerValueFromID(b.call.sortingLayerID);
        if (la != lb)
            return la < lb;
        if (a.call.sortingOrder != b.call.sortingOrder)
            return a.call.sortingOrder < b.call.sortingOrder;
        if (a.call.priority != b.call.priority)
            return a.call.priority < b.call.priority;
        if (a.queue != b.queue)
            return a.queue < b.queue;
        if (a.distance != b.distance)
            return a.distance > b.distance;  // far first
        return a.call.sequence < b.call.sequence;
    });
    for (const SortItem& item : items)
        Draw(item.call, viewProj, target);
}

// The render hooks of a camera's object, held so the post-render calls reach
// the same components as the pre-render calls (those still alive).
struct Hooks {
    std::vector<std::pair<Ref<Component>, ICameraRenderHook*>> list;

    explicit Hooks(Camera& camera) {
        if (GameObject* go = camera.gameObject()) {
            // The hook interface is not a Component, so the cast across to it finds the object
            // whose life the Ref can follow. Run uses the hook pointer only while that Ref still
            // holds.
            for (ICameraRenderHook* hook : go->GetComponents<ICameraRenderHook>())
                list.emplace_back(Ref<Component>(dynamic_cast<Component*>(hook)), hook);
        }
    }
    template <typename F>
    void Run(F&& call) {
        for (auto& [component, hook] : list) {
            if (!component)
                continue;
            // Catching around each hook lets the remaining ones run and lets RenderCamera reach
            // its post-render calls and take the camera off the rendering list.
            try {
                call(*hook);
            } catch (const std::exception& e) {
                Logger::Instance().Write(LogType::Exception, e.what());
            } catch (...) {
                Logger::Instance().Write(LogType::Exception, "unknown exception in a camera render hook");
            }
        }
    }
};

struct CameraEvent {
    int id;
    Camera::RenderEvent event;
    std::function<void(Camera&)> callback;
};

std::vector<CameraEvent>& CameraEvents() {
    static std::vector<CameraEvent> events;
    return events;
}

Camera::CameraCallback& CameraDelegate(Camera::RenderEvent event) {
    // One slot per RenderEvent, indexed by the enum value, so a new event needs a larger array and
    // an entry in Reset's list.
    static Camera::CameraCallback delegates[3];
    return delegates[static_cast<int>(event)];
}

void FireCameraEvent(Camera::RenderEvent event, Camera& camera) {
    const auto events = CameraEvents();  // a copy: callbacks may add or remove callbacks
    // A callback may destroy the camera, so this is tested before each call. Because the list is a
    // copy, a callback removed during the round is still called in it.
    Ref<Camera> alive(&camera);
    for (const auto& e : events) {
        if (e.event != event || !alive)
            continue;
        try {
            e.callback(camera);
        } catch (const std::exception& ex) {
            Logger::Instance().Write(LogType::Exception, ex.what());
        }
    }
    const Camera::CameraCallback delegate = CameraDelegate(event);  // a copy: it may replace itself
    if (delegate && alive) {
        try {
            delegate(&camera);
        } catch (const std::exception& ex) {
            Logger::Instance().Write(LogType::Exception, ex.what());
        }
    }
}

}  // namespace

// Works in stages: clear the marks, mark what some camera sees, compare with the last frame, then
// notify. Since all flags are stored before the first notice, a listener that looks at another
// renderer finds this frame's answer.
void RenderPipeline::UpdateVisibility(const std::vector<Camera*>& cameras) {
    const auto renderers = Renderer::All();  // a copy: notices may add or remove renderers
    std::vector<Renderer*> changed;
    for (Renderer* r : renderers)
        r->visibleThisFrame_ = false;
    for (Camera* camera : cameras) {
        const Matrix4x4 viewProj = ViewProjection(*camera);
        for (Renderer* r : renderers) {
            // One camera is enough, so a marked renderer is skipped for the rest. A disabled one
            // stays unmarked and is reported as invisible if it was visible before.
            if (r->visibleThisFrame_ || !Usable(r))
                continue;
            const GameObject* go = r->gameObject();
            if (go && InMask(camera->cullingMask(), go->Layer()) && InView(viewProj, r->bounds()))
                r->visibleThisFrame_ = true;
        }
    }
    for (Renderer* r : renderers) {
        if (r->visible_ != r->visibleThisFrame_) {
            r->visible_ = r->visibleThisFrame_;
            changed.push_back(r);
        }
    }
    for (Renderer* r : changed) {
        Ref<Renderer> alive(r);
        if (!alive)
            continue;
        GameObject* go = r->gameObject();
        if (!go)
            continue;
        // Read once before the calls, so every listener gets the same notice even if one of them
        // changes the renderer.
        const bool visible = r->visible_;
        for (IVisibilityListener* listener : go->GetComponents<IVisibilityListener>()) {
            try {
                visible ? listener->OnBecameVisible() : listener->OnBecameInvisible();
            } catch (const std::exception& e) {
                Logger::Instance().Write(LogType::Exception, e.what());
            }
        }
    }
}

// Runs the pre-render callbacks and hooks, clears, draws and runs the post-render ones. Nested
// renders of other cameras from a hook are allowed; a nested render of the same camera is refused,
// as it would recurse without end.
void RenderPipeline::RenderCamera(Camera& camera) {
    auto& state = State();
    if (!camera.IsAlive())
        return;
    if (std::find(state.rendering.begin(), state.rendering.end(), &camera) != state.rendering.end()) {
        Logger::Instance().Warning("Camera.Render: the camera is already rendering");
        return;
    }
    state.rendering.push_back(&camera);
    Ref<Camera> alive(&camera);
    Hooks hooks(camera);
    FireCameraEvent(Camera::RenderEvent::PreCull, camera);
    hooks.Run([](ICameraRenderHook& h) { h.OnPreRender(); });
    if (alive)
        FireCameraEvent(Camera::RenderEvent::PreRender, camera);
    if (alive) {
        // The target, viewport and clear flags are read after the pre-render calls, so a hook can
        // still change them for this render.
        RenderTexture* target = camera.targetTexture() && camera.targetTexture()->IsAlive()
                                    ? camera.targetTexture().get()
                                    : &Graphics::ScreenBuffer();
        if (!target->IsCreated())
            target->CreateBuffers();
        const Rect px = camera.pixelRect();
        // Rounds the edges and derives the size from them, so neighbouring viewports meet exactly:
        // two halves of 101 pixels share the edge 51 and are 51 and 50 wide, with no gap or
        // overlap.
        const int vx = static_cast<int>(std::lround(px.x)), vy = static_cast<int>(std::lround(px.y));
        const int vw = static_cast<int>(std::lround(px.xMax())) - vx;
        const int vh = static_cast<int>(std::lround(px.yMax())) - vy;
        const Rect area(static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw),
                        static_cast<float>(vh));
        // Clearing is limited to the viewport's area, so what other cameras drew elsewhere on the
        // same target stays.
        switch (camera.clearFlags()) {
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor:
                target->Clear(true, true, camera.backgroundColor(), &area);
                break;
            case CameraClearFlags::Depth:
                target->Clear(true, false, {}, &area);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        const Matrix4x4 view = camera.worldToCameraMatrix();
        const Matrix4x4 viewProj = camera.projectionMatrix() * view;
        std::vector<DrawCall> calls;
        for (Renderer* r : Renderer::All()) {
            const GameObject* go = r->gameObject();
            if (Usable(r) && go && InMask(camera.cullingMask(), go->Layer()) && InView(viewProj, r->bounds()))
                r->CollectDraws(calls);
        }
        uint64_t sequence = 1ull << 62;  // canvas batches after renderers of equal rank, in submission order
        for (const CanvasBatch& b : state.batches) {
            // A camera-space batch goes to its own camera whatever the culling mask says; a
            // world-space batch obeys the mask. Overlay batches are left to RenderFrame.
            const bool mine = (b.space == CanvasBatch::Space::Camera && b.camera == &camera) ||
                              (b.space == CanvasBatch::Space::World && InMask(camera.cullingMask(), b.layer));
            if (mine)
                AddBatch(b, ++sequence, calls);
        }
        SortAndDraw(calls, view, viewProj, TargetOf(*target, vx, vy, vw, vh));
    }
    // Runs even when the camera has died since, so that hooks which got OnPreRender and are still
    // alive get the matching call.
    hooks.Run([](ICameraRenderHook& h) { h.OnPostRender(); });
    if (alive)
        FireCameraEvent(Camera::RenderEvent::PostRender, camera);
    // Compares addresses without touching the camera, so it also works after a hook has destroyed
    // it.
    state.rendering.erase(std::find(state.rendering.begin(), state.rendering.end(), &camera));
}

void RenderPipeline::RenderFrame() {
    auto& state = State();
    // Runs before anything is drawn, so the batches it submits belong to this frame.
    if (state.canvasUpdate)
        state.canvasUpdate();
    const int frame = Time::FrameCount();
    state.screenWanted =
        state.screenAlwaysDrawn || std::any_of(state.captures.begin(), state.captures.end(),
                                               [&](const Capture& c) { return c.frame <= frame; });
    const std::vector<Camera*> cameras = Camera::allCameras();
    UpdateVisibility(cameras);
    // Needed because a camera may cover part of the screen or not clear color at all; without it
    // the last frame would show through.
    if (state.screenWanted)
        Graphics::ScreenBuffer().Clear(true, true, Color::Black());
    for (Camera* camera : cameras) {
        Ref<Camera> alive(camera);
        // The camera list is a snapshot, and a hook of an earlier camera may have disabled this
        // one.
        if (!alive || !camera->IsActiveAndEnabled())
            continue;
        const bool hasTarget = camera->targetTexture() && camera->targetTexture()->IsAlive();
        if (hasTarget || state.screenWanted)
            RenderCamera(*camera);
    }
    if (state.screenWanted) {
        RenderTexture& screen = Graphics::ScreenBuffer();
        std::vector<DrawCall> calls;
        uint64_t sequence = 0;
        for (const CanvasBatch& b : state.batches) {
            if (b.space == CanvasBatch::Space::Overlay)
                AddBatch(b, ++sequence, calls);
        }
        // Overlays are ranked by sorting order alone; layer, queue and distance play no part, and
        // ties keep their submission order.
        std::stable_sort(calls.begin(), calls.end(), [](const DrawCall& a, const DrawCall& b) {
            return a.sortingOrder < b.sortingOrder;
        });
        const RasterTarget target = TargetOf(screen, 0, 0, screen.width(), screen.height());
        const Matrix4x4 pixels = PixelProjection(screen.width(), screen.height());
        for (const DrawCall& c : calls)
            Draw(c, pixels, target);
        // The due requests are moved out before any callback runs, so a callback can ask for
        // another capture without disturbing the list being walked. The new request waits for a
        // later frame.
        std::vector<Capture> due;
        std::vector<Capture> later;
        for (auto& c : state.captures)
            (c.frame <= frame ? due : later).push_back(std::move(c));
        state.captures = std::move(later);
        for (auto& c : due)
            c.done(screen);
    }
    // Cleared even when nothing was drawn, so batches do not pile up; a canvas has to submit again
    // for each frame.
    state.batches.clear();
}

void Graphics::Blit(const Texture* source, RenderTexture* dest, const Material* material, int pass) {
    RenderTexture& target = dest ? *dest : ScreenBuffer();
    // The destination stays the active texture after the call, also when the call returns early;
    // null makes the screen active.
    RenderTexture::SetActive(dest);
    if (!target.IsAlive())
        return;
    static std::shared_ptr<Mesh> quad = [] {
        auto m = Mesh::Create();
        // The corners already lie at the limits of clip space, so the identity matrix stretches
        // the quad over the whole target.
        m->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
        m->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        m->SetTriangles({0, 1, 2, 2, 3, 0});
        return m;
    }();
    DrawCall call;
    call.mesh = quad.get();
    call.material = material ? material : &CopyMaterial();
    call.mainTexture = source;
    // Set on the call so that the material's own stencil and color mask settings do not limit what
    // is copied.
    call.stencil = StencilState{};
    call.colorMask = kWriteAll;
    if (source && !source->IsAlive())
        return;
    const RasterTarget t = TargetOf(target, 0, 0, target.width(), target.height());
    Draw(call, Matrix4x4::Identity(), t, pass);
}

void Graphics::ClearActive(bool clearDepth, bool clearColor, Color color) {
    RenderTexture* active = RenderTexture::active();
    (active ? *active : ScreenBuffer()).Clear(clearDepth, clearColor, color);
}

void Graphics::SubmitCanvasBatch(CanvasBatch batch) {
    State().batches.push_back(std::move(batch));
}

void Graphics::SetCanvasUpdate(std::function<void()> stage) {
    State().canvasUpdate = std::move(stage);
}

// Replaces the buffer when the screen size changes, which loses its content and can end the life
// of the old one. Fetch it again instead of keeping the reference. A size of 0 is raised to 1.
RenderTexture& Graphics::ScreenBuffer() {
    auto& screen = State().screen;
    const int w = std::max(1, Screen::Width()), h = std::max(1, Screen::Height());
    if (!screen || !screen->IsAlive() || screen->width() != w || screen->height() != h) {
        screen = RenderTexture::Create(w, h, 24, TextureFormat::RGBA32);
        screen->SetName("Screen");
        screen->CreateBuffers();
    }
    return *screen;
}

void Graphics::CaptureScreenAtFrame(int frame, std::function<void(const RenderTexture&)> done) {
    // An empty callback is dropped here because RenderFrame calls each one without a test.
    if (done)
        State().captures.push_back({frame, std::move(done)});
}

int Camera::AddRenderCallback(RenderEvent event, std::function<void(Camera&)> callback) {
    static int next = 0;
    // Ids start at 1 and keep counting across Reset, so an old id cannot remove a callback added
    // later.
    CameraEvents().push_back({++next, event, std::move(callback)});
    return next;
}

const Camera::CameraCallback& Camera::RenderDelegate(RenderEvent event) {
    return CameraDelegate(event);
}

void Camera::SetRenderDelegate(RenderEvent event, CameraCallback callback) {
    CameraDelegate(event) = std::move(callback);
}

void Camera::RemoveRenderCallback(int id) {
    auto& events = CameraEvents();
    events.erase(
        std::remove_if(events.begin(), events.end(), [&](const CameraEvent& e) { return e.id == id; }),
        events.end());
}

void Graphics::SetScreenAlwaysDrawn(bool drawn) {
    State().screenAlwaysDrawn = drawn;
}

// The rendering list is left alone on purpose of its users: a RenderCamera still running looks up
// its own entry at the end and needs to find it.
void Graphics::Reset() {
    auto& state = State();
    state.batches.clear();
    state.canvasUpdate = nullptr;
    state.captures.clear();
    state.screen.reset();
    state.screenAlwaysDrawn = false;
    state.screenWanted = false;
    RenderTexture::SetActive(nullptr);
    RenderTexture::ClearTemporaryPool();
    CameraEvents().clear();
    for (auto event :
         {Camera::RenderEvent::PreCull, Camera::RenderEvent::PreRender, Camera::RenderEvent::PostRender})
        CameraDelegate(event) = nullptr;
    SortingLayer::Define({});
}

}  // namespace Engine
