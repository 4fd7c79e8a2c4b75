/*
 * Diverts a camera's picture into a temporary texture and passes it through the active passes on
 * its way to the real target. A slot is held in at most one of two tables, active or switched off,
 * and the calls that change slots also update the enabled state and clear mode. OnPreRender saves
 * and replaces the camera's target, and OnPostRender runs the passes and puts it back; a set
 * m_source marks the time between the two.
 */
#include "widgets/camera/CameraPostPipeline.h"

#include <vector>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork {

namespace {

constexpr Engine::Color kTransparent{0, 0, 0, 0};

}  // namespace

void CameraPostPipeline::Awake() {
    m_camera = GetComponent<Engine::Camera>();
    if (Engine::Camera* camera = m_camera.Get())
        camera->SetBackgroundColor(kTransparent);
    // Stays off until a pass is added, so a camera without passes renders straight to its target.
    SetEnabled(false);
}

void CameraPostPipeline::CheckFlag() {
    if (Engine::Camera* camera = m_camera.Get())
        camera->SetClearFlags(Enabled() ? Engine::CameraClearFlags::SolidColor
                                        : Engine::CameraClearFlags::Depth);
}

void CameraPostPipeline::Refresh() {
    SetEnabled(!m_onPostRenders.empty());
    CheckFlag();
}

uint64_t CameraPostPipeline::AddPost(CameraPostOrder order, PostFunc post, bool clear) {
    // Each installation takes a new id, also when it replaces a pass in the same slot.
    const PostEntry entry{order, std::move(post), clear, m_nextId++};
    if (auto off = m_disablePostRenders.find(order); off != m_disablePostRenders.end())
        off->second = entry;
    else
        m_onPostRenders[order] = entry;
    SetEnabled(true);
    CheckFlag();
    return entry.Id;
}

void CameraPostPipeline::RemovePost(CameraPostOrder order) {
    m_onPostRenders.erase(order);
    m_disablePostRenders.erase(order);
    Refresh();
}

// Protects a slot taken over by another client: if id 1 was replaced by id 2, removing with 1
// returns false and leaves the new pass in place.
bool CameraPostPipeline::RemovePost(CameraPostOrder order, uint64_t id) {
    const PostEntry* entry = FindPost(order);
    if (!entry || entry->Id != id)
        return false;
    RemovePost(order);
    return true;
}

// The entry moves with its id, so its owner can still find or remove it while it is off. An empty
// slot stays empty.
void CameraPostPipeline::DisablePost(CameraPostOrder order) {
    if (auto on = m_onPostRenders.find(order); on != m_onPostRenders.end()) {
        m_disablePostRenders[order] = std::move(on->second);
        m_onPostRenders.erase(on);
    }
    Refresh();
}

void CameraPostPipeline::EnablePost(CameraPostOrder order) {
    if (auto off = m_disablePostRenders.find(order); off != m_disablePostRenders.end()) {
        m_onPostRenders[order] = std::move(off->second);
        m_disablePostRenders.erase(off);
    }
    Refresh();
}

// The pointer leads into a table, so it must not be kept across calls that change the slot.
const CameraPostPipeline::PostEntry* CameraPostPipeline::FindPost(CameraPostOrder order) const {
    if (auto on = m_onPostRenders.find(order); on != m_onPostRenders.end())
        return &on->second;
    if (auto off = m_disablePostRenders.find(order); off != m_disablePostRenders.end())
        return &off->second;
    return nullptr;
}

void CameraPostPipeline::ClearColor(Engine::RenderTexture* texture, Engine::Color color) {
    if (!ClearMat)
        return;
    ClearMat->SetColor("_Color", color);
    Engine::Graphics::Blit(nullptr, texture, ClearMat.get());
}

void CameraPostPipeline::Clear(Engine::RenderTexture& texture) {
    // Pooled textures keep their last picture: without the content's clear
    // material the texture is cleared directly.
    if (ClearMat)
        ClearColor(&texture, kTransparent);
    else
        texture.Clear(false, true, kTransparent);
}

void CameraPostPipeline::OnPreRender() {
    Engine::Camera* camera = m_camera.Get();
    // A set m_source means a render is already diverted; going on would save the temporary as the
    // camera's own target.
    if (!Enabled() || !camera || m_onPostRenders.empty() || m_source)
        return;
    m_primary = camera->targetTexture();
    m_viewPort = camera->rect();
    // The size is read while the camera still has its own target and viewport.
    const int width = camera->TargetWidth(), height = camera->TargetHeight();
    if (!keepRect)
        camera->SetRect(Engine::Rect(0, 0, 1, 1));
    m_source = Engine::RenderTexture::GetTemporary(width, height);
    camera->SetTargetTexture(m_source);
}

void CameraPostPipeline::OnPostRender() {
    if (!m_source)
        return;
    const std::shared_ptr<Engine::RenderTexture> source = std::move(m_source);
    // Emptied before the passes run, so the diversion already counts as finished during them.
    m_source.reset();
    Engine::Camera* camera = m_camera.Get();
    if (camera)
        camera->SetRect(m_viewPort);
    // A copy: a pass may change the tables while it runs.
    std::vector<PostEntry> passes;
    // The map is sorted by slot, which gives the passes their running order.
    for (const auto& [order, entry] : m_onPostRenders)
        passes.push_back(entry);
    // A target destroyed meanwhile becomes null, and the last pass then draws to the screen.
    Engine::RenderTexture* primary = m_primary && m_primary->IsAlive() ? m_primary.get() : nullptr;
    if (passes.size() == 1) {
        if (passes.front().Post)
            passes.front().Post(source.get(), primary);
    } else if (!passes.empty()) {
        // Each pass reads what the one before wrote. Three passes go source to t, t to u, then u
        // to the primary target; NeedClear matters only for the intermediates, not for the final
        // target.
        std::shared_ptr<Engine::RenderTexture> t =
            Engine::RenderTexture::GetTemporary(source->width(), source->height());
        if (passes.front().NeedClear)
            Clear(*t);
        if (passes.front().Post)
            passes.front().Post(source.get(), t.get());
        for (std::size_t i = 1; i + 1 < passes.size(); ++i) {
            auto u = Engine::RenderTexture::GetTemporary(source->width(), source->height());
            if (passes[i].NeedClear)
                Clear(*u);
            if (passes[i].Post)
                passes[i].Post(t.get(), u.get());
            // Released as soon as it has been read, so at most two intermediates are in use
            // however long the chain is.
            Engine::RenderTexture::ReleaseTemporary(t);
            t = std::move(u);
        }
        if (passes.back().Post)
            passes.back().Post(t.get(), primary);
        Engine::RenderTexture::ReleaseTemporary(t);
    }
    // Done even if no pass is left by now, so the camera does not keep rendering into a texture
    // that goes back to the pool.
    if (camera)
        camera->SetTargetTexture(m_primary);
    m_primary.reset();
    Engine::RenderTexture::ReleaseTemporary(source);
}

}  // namespace TesselFrameWork
