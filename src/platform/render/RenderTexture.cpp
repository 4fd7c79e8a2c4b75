/*
 * Manages the storage of render targets, the current target and a pool of reusable temporaries.
 * CreateBuffers allocates what a target's depth calls for, Clear runs it first, and Release drops
 * depth and stencil so that the next create starts them afresh. The current target is kept as a
 * weak reference beside a raw pointer, and active() checks the first before it touches the second.
 * GetTemporary prefers an idle pool entry that matches exactly, and ReleaseTemporary marks the
 * entry idle and trims the surplus.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Logger.h"

namespace Engine {

namespace {

// A request for 20 becomes 24 and one for 40 becomes 32. The constructor and GetTemporary both
// round with this, so a request for 20 finds a pooled target of 24.
int RoundDepth(int depth) {
    if (depth <= 0)
        return 0;
    if (depth <= 16)
        return 16;
    if (depth <= 24)
        return 24;
    return 32;
}

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool out = false;
};

std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}

std::weak_ptr<Object>& Active() {
    static std::weak_ptr<Object> active;
    return active;
}

// Getter and setter in one: `assign` must be true to store, because a null `set` is itself a valid
// value (no target).
RenderTexture* ActiveRaw(RenderTexture* set = nullptr, bool assign = false) {
    static RenderTexture* raw = nullptr;
    if (assign)
        raw = set;
    return raw;
}

constexpr size_t kMaxIdleTemporaries = 32;

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, TextureFormat format)
    : Texture("", width, height, format), depth_(RoundDepth(depth)) {
    SetReadable(false);
}

bool RenderTexture::CreateBuffers() {
    if (!IsAlive())
        return false;
    if (created_)
        return true;
    // Widened before multiplying, so the product is not computed in int.
    const size_t count = static_cast<size_t>(width()) * height();
    // Colours that already have the right size survive; only depth and stencil are always
    // refilled.
    if (pixels_.size() != count)
        pixels_.assign(count, Color32{});
    // A depth of 16 gets a depth buffer without stencil; 24 and 32 get both.
    if (depth_ >= 24)
        stencil_.assign(count, 0);
    if (depth_ > 0)
        depthBuffer_.assign(count, 1.0f);
    created_ = true;
    return true;
}

void RenderTexture::Release() {
    created_ = false;
    stencil_.clear();
    stencil_.shrink_to_fit();
    depthBuffer_.clear();
    depthBuffer_.shrink_to_fit();
}

void RenderTexture::OnAssetDestroyed() {
    Release();
    Texture::OnAssetDestroyed();
}

void RenderTexture::Clear(bool clearDepth, bool clearColor, Color color, const Rect* area) {
    if (!CreateBuffers())
        return;
    int x0 = 0, y0 = 0, x1 = width(), y1 = height();
    // Edges are rounded, not the size: x 10.4 with width 20.2 fills columns 10 to 30, as x1 is 31
    // and exclusive. The clamp keeps the row offsets inside the buffers.
    if (area) {
        x0 = std::clamp(static_cast<int>(std::lround(area->x)), 0, width());
        y0 = std::clamp(static_cast<int>(std::lround(area->y)), 0, height());
        x1 = std::clamp(static_cast<int>(std::lround(area->xMax())), 0, width());
        y1 = std::clamp(static_cast<int>(std::lround(area->yMax())), 0, height());
    }
    Color32 fill = Color32::From(color);
    // RGB24 has no alpha of its own, so its pixels are stored opaque.
    if (format() == TextureFormat::RGB24)
        fill.a = 255;
    for (int y = y0; y < y1; ++y) {
        const size_t row = static_cast<size_t>(y) * width();
        if (clearColor)
            std::fill(pixels_.begin() + row + x0, pixels_.begin() + row + x1, fill);
        if (clearDepth) {
            if (!stencil_.empty())
                std::fill(stencil_.begin() + row + x0, stencil_.begin() + row + x1, 0);
            if (!depthBuffer_.empty())
                std::fill(depthBuffer_.begin() + row + x0, depthBuffer_.begin() + row + x1, 1.0f);
        }
    }
}

RenderTexture* RenderTexture::active() {
    RenderTexture* raw = ActiveRaw();
    // The weak reference must be tested before raw is dereferenced, since raw may point at freed
    // memory.
    if (!raw || Active().expired() || !raw->IsAlive())
        return nullptr;
    return raw;
}

void RenderTexture::SetActive(RenderTexture* target) {
    // An object no shared_ptr owns has an expired weak reference, so it counts as no target.
    if (target && !target->weak_from_this().expired()) {
        Active() = target->weak_from_this();
        ActiveRaw(target, true);
    } else {
        Active().reset();
        ActiveRaw(nullptr, true);
    }
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           TextureFormat format) {
    auto& pool = Pool();
    const int d = RoundDepth(depth);
    // Destroyed targets leave the pool first, even those still handed out; giving one of them back
    // later only logs the warning.
    pool.erase(
        std::remove_if(pool.begin(), pool.end(), [](const PoolEntry& e) { return !e.texture->IsAlive(); }),
        pool.end());
    for (auto& e : pool) {
        const RenderTexture& t = *e.texture;
        if (!e.out && t.width() == width && t.height() == height && t.depth() == d && t.format() == format) {
            e.out = true;
            // The last holder may have changed filter and wrap, so a reused target is set back.
            e.texture->SetFilterMode(FilterMode::Bilinear);
            e.texture->SetWrapMode(TextureWrapMode::Clamp);
            return e.texture;
        }
    }
    auto texture = Create(width, height, d, format);
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->SetName("TempBuffer " + std::to_string(pool.size() + 1) + " " + std::to_string(width) + "x" +
                     std::to_string(height));
    texture->CreateBuffers();
    // The pool shares ownership, so the target lives on when the caller drops its pointer, and
    // stays out until ReleaseTemporary.
    pool.push_back({texture, true});
    return texture;
}

void RenderTexture::ReleaseTemporary(RenderTexture* target) {
    if (!target)
        return;
    auto& pool = Pool();
    auto it =
        std::find_if(pool.begin(), pool.end(), [&](const PoolEntry& e) { return e.texture.get() == target; });
    if (it == pool.end() || !it->out) {
        Logger::Instance().Warning("RenderTexture.ReleaseTemporary: '" + target->Name() +
                                   "' is not a temporary texture that is handed out; nothing released");
        return;
    }
    it->out = false;
    // Keep the pool bounded: drop the oldest idle entries.
    size_t idle = static_cast<size_t>(
        std::count_if(pool.begin(), pool.end(), [](const PoolEntry& e) { return !e.out; }));
    // The entry just given back is idle too, so it can be the one dropped, and `target` may dangle
    // after this loop.
    for (auto e = pool.begin(); idle > kMaxIdleTemporaries && e != pool.end();) {
        if (!e->out) {
            e = pool.erase(e);
            --idle;
        } else {
            ++e;
        }
    }
}

int RenderTexture::TemporaryOutCount() {
    const auto& pool = Pool();
    return static_cast<int>(
        std::count_if(pool.begin(), pool.end(), [](const PoolEntry& e) { return e.out; }));
}

void RenderTexture::ClearTemporaryPool() {
    auto& pool = Pool();
    // Entries still handed out stay, so that their holders can give them back.
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](const PoolEntry& e) { return !e.out; }),
               pool.end());
}

}  // namespace Engine
