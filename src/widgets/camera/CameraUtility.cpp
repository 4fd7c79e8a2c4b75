/*
 * Gives scripts control of one camera object: its filter and mask passes, blur settings, captures,
 * position and shake. Materials passed to the filter and mask setters are copied; this component
 * holds the copies, while the pipeline's draw callbacks have only weak pointers to them, so
 * destroying a copy ends its drawing. Captures come either from an immediate render or from a
 * routine that redirects the camera until the end of the frame. Both kinds are listed in m_temps,
 * and removal from that list goes with the return to the pool, so a capture is not returned twice.
 */
#include "widgets/camera/CameraUtility.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "widgets/camera/CameraPostPipeline.h"
#include "widgets/camera/CameraShakeEffect.h"
#include "widgets/camera/Nebrix.h"

namespace TesselFrameWork {

namespace {

// Takes the owner's pointer by reference so that it ends up empty even when the material was
// already destroyed elsewhere; the IsAlive test keeps Destroy from being called on such a material
// again.
void DestroyMaterial(std::shared_ptr<Engine::Material>& material) {
    if (material && material->IsAlive())
        Engine::Object::Destroy(material.get());
    material.reset();
}

// The callback locks its weak pointer at each draw, and issues no blit once DestroyMaterial has
// run on the copy. A strong pointer here would keep a replaced copy referenced for as long as the
// callback existed.
CameraPostPipeline::PostFunc DrawThrough(const std::shared_ptr<Engine::Material>& material) {
    return [copy = std::weak_ptr<Engine::Material>(material)](Engine::RenderTexture* source,
                                                              Engine::RenderTexture* destination) {
        if (auto mat = copy.lock(); mat && mat->IsAlive())
            Engine::Graphics::Blit(source, destination, mat.get());
    };
}

// Whole pixels of `rect` inside a w × h picture; false when none (or a number is not finite).
bool Clip(Engine::Rect rect, int w, int h, Engine::Rect& out) {
    // NaN has to be stopped here: std::clamp passes it through and the emptiness test below is
    // false for it, so a NaN rectangle would count as valid.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height))
        return false;
    // Both edges are clamped, not the size, so a part cut off on the left or bottom also shortens
    // the result. In a 100 × 100 picture, (-10, 20, 50, 100) has edges 0..40 and 20..100 and
    // becomes (0, 20, 40, 80).
    const float x0 = std::clamp(rect.x, 0.0f, static_cast<float>(w));
    const float y0 = std::clamp(rect.y, 0.0f, static_cast<float>(h));
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, static_cast<float>(w));
    const float y1 = std::clamp(rect.y + rect.height, 0.0f, static_cast<float>(h));
    if (x1 <= x0 || y1 <= y0)
        return false;
    out = Engine::Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

}  // namespace

void CameraUtility::Awake() {
    m_camera = GetComponent<Engine::Camera>();
    m_pipeline = GetComponent<CameraPostPipeline>();
    m_temps.clear();
    m_colorFilter = false;
}

// Reached from the routine's normal end, from its abandonment and from OnDestroy, in whichever
// order these happen. Clearing `open` first makes the later calls do nothing. The saved viewport
// and target overwrite whatever was set on the camera during the capture.
void CameraUtility::PendingCapture::Undo() {
    if (!open)
        return;
    open = false;
    if (Engine::Camera* still = camera.Get()) {
        still->SetRect(viewport);
        still->SetTargetTexture(target);
    }
}

void CameraUtility::OnDestroy() {
    // The camera gives the capture back before the texture goes to the pool.
    if (m_pending)
        m_pending->Undo();
    // Emptying the list also matters to a capture routine torn down afterwards: its clean-up looks
    // for its texture here, finds nothing and does not release it again.
    for (const auto& temp : m_temps)
        Engine::RenderTexture::ReleaseTemporary(temp);
    m_temps.clear();
    DestroyMaterial(m_colorFilterMat);
}

// Looks the pipeline up again when Awake found none, so one added later is still picked up.
// Callers run this before they change anything, which keeps a throw free of side effects.
CameraPostPipeline& CameraUtility::RequirePipeline(const char* operation) {
    if (!m_pipeline)
        m_pipeline = GetComponent<CameraPostPipeline>();
    if (!m_pipeline)
        throw std::runtime_error(std::string("CameraUtility.") + operation +
                                 ": the camera has no CameraPostPipeline");
    return *m_pipeline;
}

void CameraUtility::SetFilter(Engine::Material* material) {
    CameraPostPipeline& pipeline = RequirePipeline("SetFilter");
    if (!material || !material->IsAlive())
        throw std::invalid_argument("CameraUtility.SetFilter: no material");
    // The copy is made before the old one is destroyed because the argument may be
    // m_colorFilterMat itself, which scripts can reach; the other order would copy from a
    // destroyed material.
    auto copy = Engine::Material::Copy(*material);
    DestroyMaterial(m_colorFilterMat);
    m_colorFilterMat = copy;
    m_colorFilter = true;
    pipeline.AddPost(CameraPostOrder::ColorFilterPostRender, DrawThrough(copy), false);
}

// Without a pipeline this returns before the flag and the copy are touched, so CopyTo would still
// see the filter as on.
void CameraUtility::CloseColorFilter() {
    if (!m_pipeline)
        m_pipeline = GetComponent<CameraPostPipeline>();
    if (!m_pipeline)
        return;
    m_colorFilter = false;
    DestroyMaterial(m_colorFilterMat);
    m_pipeline->RemovePost(CameraPostOrder::ColorFilterPostRender);
}

// Switches only the pass. m_colorFilter and the copy stay as they are, so CopyTo still hands on a
// filter that is currently disabled. Unlike SetFilter, this uses the cached pipeline without
// looking for a new one.
void CameraUtility::EnableFilter() {
    if (CameraPostPipeline* pipeline = m_pipeline.Get())
        pipeline->EnablePost(CameraPostOrder::ColorFilterPostRender);
}

void CameraUtility::DisableFilter() {
    if (CameraPostPipeline* pipeline = m_pipeline.Get())
        pipeline->DisablePost(CameraPostOrder::ColorFilterPostRender);
}

void CameraUtility::CopyTo(CameraUtility* other) {
    if (!other || !other->IsAlive() || other == this)
        return;
    // The other component makes its own copy, so either side can later replace or close its filter
    // independently. SetFilter throws if the other object has no pipeline, while CloseColorFilter
    // then does nothing. The mask is not carried over.
    if (m_colorFilter && m_colorFilterMat && m_colorFilterMat->IsAlive())
        other->SetFilter(m_colorFilterMat.get());
    else
        other->CloseColorFilter();
}

void CameraUtility::CopyTo(Engine::Camera* camera) {
    if (!camera || !camera->IsAlive())
        return;
    if (auto* other = camera->GetComponent<CameraUtility>())
        CopyTo(other);
}

void CameraUtility::SetMask(Engine::Material* material, float uo, float vo) {
    CameraPostPipeline& pipeline = RequirePipeline("SetMask");
    if (!material || !material->IsAlive())
        throw std::invalid_argument("CameraUtility.SetMask: no material");
    auto copy = Engine::Material::Copy(*material);
    // As in SetFilter, the source is copied before the old copy goes, in case both are the same
    // material.
    DestroyMaterial(m_MaskMat);
    m_MaskMat = copy;
    // Needs m_MaskMat to be the new copy already, and runs before the pass is added so that its
    // first draw has the right offsets. The caller's material is not changed.
    UpdateMaskOffset(uo, vo);
    pipeline.AddPost(CameraPostOrder::Mask, DrawThrough(copy), true);
}

// The installed pass draws with this same material object, so new offsets take effect without
// adding the pass again.
void CameraUtility::UpdateMaskOffset(float uo, float vo) {
    if (!m_MaskMat || !m_MaskMat->IsAlive())
        return;
    m_MaskMat->SetFloat("_XOffset", uo);
    m_MaskMat->SetFloat("_YOffset", vo);
}

// The copy is destroyed even when there is no pipeline to remove the pass from, unlike in
// CloseColorFilter.
void CameraUtility::CloseMask() {
    DestroyMaterial(m_MaskMat);
    if (CameraPostPipeline* pipeline = m_pipeline.Get())
        pipeline->RemovePost(CameraPostOrder::Mask);
}

void CameraUtility::EnableMask() {
    if (CameraPostPipeline* pipeline = m_pipeline.Get())
        pipeline->EnablePost(CameraPostOrder::Mask);
}

void CameraUtility::DisableMask() {
    if (CameraPostPipeline* pipeline = m_pipeline.Get())
        pipeline->DisablePost(CameraPostOrder::Mask);
}

// Looked up on each call instead of cached, so the blur setters follow a component added or
// removed at run time and do nothing while there is none.
NebrixFast* CameraUtility::Blur() const {
    return GetComponent<NebrixFast>();
}

void CameraUtility::SetBlur(bool fastBlur) {
    if (NebrixFast* blur = Blur())
        blur->fastBlur = fastBlur;
}

void CameraUtility::SetDownSample(int32_t sample) {
    if (NebrixFast* blur = Blur())
        blur->SetDownSample(sample);
}

void CameraUtility::SetBlurValue(float value) {
    if (NebrixFast* blur = Blur())
        blur->interpolation = value;
}

Engine::Routine CameraUtility::CaptureNextFrame(
    std::function<void(std::shared_ptr<Engine::RenderTexture>)> done) {
    // One capture at a time: overlapping ones would take each other's texture for the camera's target.
    if (m_capturing)
        co_await Engine::WaitWhile{[this] { return m_capturing; }};
    // Read only after the wait, during which the camera may have been destroyed. In that case the
    // routine ends without calling `done`.
    Engine::Camera* camera = m_camera.Get();
    if (!camera)
        co_return;
    m_capturing = true;
    auto pending = std::make_shared<PendingCapture>();
    pending->camera = camera;
    pending->viewport = camera->rect();
    pending->target = camera->targetTexture();
    pending->open = true;
    // The viewport is widened before the pixel size is read, so the texture is sized for the whole
    // picture and not for a partial viewport. The old viewport and target are already saved above.
    camera->SetRect(Engine::Rect(0, 0, 1, 1));
    pending->capture = Engine::RenderTexture::GetTemporary(std::max(1, camera->pixelWidth()),
                                                           std::max(1, camera->pixelHeight()));
    m_pending = pending;
    // Listed before the routine suspends, so OnDestroy can return the texture even if the frame
    // never ends for this capture.
    m_temps.push_back(pending->capture);
    camera->SetTargetTexture(pending->capture);
    // A routine stopped at its wait (the object switched off, the component
    // destroyed) never reaches its end: this gives the camera back, lets later
    // captures run and returns the capture no one was given.
    struct Abandon {
        // A checked reference, because the routine's frame may be destroyed after the component.
        // The camera is restored through `pending` either way; the component's own state is
        // touched only if it still exists.
        Engine::Ref<CameraUtility> owner;
        std::shared_ptr<PendingCapture> pending;
        bool armed = true;
        ~Abandon() {
            if (!armed)
                return;
            pending->Undo();
            if (CameraUtility* self = owner.Get()) {
                self->m_capturing = false;
                if (self->m_pending == pending)
                    self->m_pending.reset();
                self->ReleaseTemporaryRenderTexture(pending->capture.get());
            }
        }
    } abandon{Engine::Ref<CameraUtility>(this), pending};
    // The end of the frame: after the render that draws into the capture.
    co_await Engine::WaitForEndOfFrame{};
    // Disarmed first: from here the normal path does the clean-up, and the destructor would
    // otherwise release the texture that `done` is about to receive.
    abandon.armed = false;
    pending->Undo();
    m_pending.reset();
    m_capturing = false;
    // Called last, with the camera restored and m_capturing cleared, so the callback can release
    // this texture or ask for another capture straight away.
    done(pending->capture);
}

void CameraUtility::GetTemporaryRenderTexture(TextureCallback callback) {
    // Returning before the routine starts avoids a capture that nobody would receive and release.
    if (!callback)
        return;
    StartRoutine(
        CaptureNextFrame([callback](std::shared_ptr<Engine::RenderTexture> capture) { callback(capture); }));
}

std::shared_ptr<Engine::RenderTexture> CameraUtility::GetCurRenderTexture() {
    Engine::Camera* camera = m_camera.Get();
    if (!camera)
        throw std::runtime_error("CameraUtility.GetCurRenderTexture: no camera on the object");
    // If a next-frame capture is under way, this is normally that capture's texture; putting it
    // back afterwards lets the pending capture go on.
    const std::shared_ptr<Engine::RenderTexture> target = camera->targetTexture();
    auto capture = Engine::RenderTexture::GetTemporary(std::max(1, camera->pixelWidth()),
                                                       std::max(1, camera->pixelHeight()));
    camera->SetTargetTexture(capture);
    CameraPostPipeline* pipeline = GetComponent<CameraPostPipeline>();
    // The pipeline's own setting is remembered, forced on for this one render and restored only if
    // the pipeline survives it.
    const bool keep = pipeline && pipeline->keepRect;
    if (pipeline)
        pipeline->keepRect = true;
    camera->Render();
    if (pipeline && pipeline->IsAlive())
        pipeline->keepRect = keep;
    m_temps.push_back(capture);
    // The texture stays in m_temps after this, so the caller has to release it or it is held until
    // the component is destroyed.
    camera->SetTargetTexture(target);
    return capture;
}

std::shared_ptr<Engine::Texture2D> CameraUtility::ReadBack(Engine::RenderTexture& capture) const {
    auto picture =
        Engine::Texture2D::Create(capture.width(), capture.height(), Engine::TextureFormat::ARGB32, false);
    // ReadPixels takes its pixels from the active render texture, so the capture is made active
    // for the read and the previous one put back for whoever was drawing.
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    Engine::RenderTexture::SetActive(&capture);
    picture->ReadPixels(
        Engine::Rect(0, 0, static_cast<float>(capture.width()), static_cast<float>(capture.height())), 0, 0);
    picture->Apply();
    Engine::RenderTexture::SetActive(previous);
    return picture;
}

std::shared_ptr<Engine::Texture2D> CameraUtility::GetCurTexture2D() {
    // ReadBack copies the pixels into a separate texture, which is why the capture can be released
    // before the picture is returned.
    const auto capture = GetCurRenderTexture();
    auto picture = ReadBack(*capture);
    ReleaseTemporaryRenderTexture(capture.get());
    return picture;
}

std::shared_ptr<Engine::Sprite> CameraUtility::GetCurSprite() {
    auto picture = GetCurTexture2D();
    // At 100 pixels per unit a 200 × 100 picture gives a sprite of 2 × 1 units.
    return Engine::Sprite::Create(
        picture,
        Engine::Rect(0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())),
        {0.5f, 0.5f}, 100, 0, Engine::SpriteMeshType::FullRect);
}

void CameraUtility::GetTemporarySprite(Engine::Rect rect, SpriteCallback callback) {
    StartRoutine(CaptureNextFrame([this, rect, callback](std::shared_ptr<Engine::RenderTexture> capture) {
        auto picture = ReadBack(*capture);
        // Clears the target that ReadBack restored, so the capture cannot still be active when it
        // returns to the pool.
        Engine::RenderTexture::SetActive(nullptr);
        // Scripts are given only the sprite: the capture goes back to the pool now.
        ReleaseTemporaryRenderTexture(capture.get());
        Engine::Rect area;
        std::shared_ptr<Engine::Sprite> sprite;
        // When nothing of `rect` lies inside the picture, `sprite` stays null and the callback
        // still runs, so a waiting script gets an answer.
        if (Clip(rect, picture->width(), picture->height(), area))
            sprite = Engine::Sprite::Create(picture, area, {0, 0}, 100);
        if (callback)
            callback(sprite);
    }));
}

void CameraUtility::ReleaseTemporaryRenderTexture(Engine::RenderTexture* temp) {
    // Matching by address in the list makes a null pointer, a foreign texture or a second release
    // of the same capture harmless to the pool.
    const auto held =
        std::find_if(m_temps.begin(), m_temps.end(), [&](const auto& t) { return t.get() == temp; });
    if (!temp || held == m_temps.end())
        return;
    // Copied out first, because erasing invalidates the iterator and could drop the last reference
    // before the release.
    const std::shared_ptr<Engine::RenderTexture> capture = *held;
    m_temps.erase(held);
    Engine::RenderTexture::ReleaseTemporary(capture);
}

void CameraUtility::SetTextureShow(Engine::GameObject* obj, Engine::Texture* tex) {
    if (!obj || !obj->IsAlive())
        return;
    auto* renderer = obj->GetComponent<Engine::MeshRenderer>();
    if (!renderer)
        return;
    Engine::Material* material = renderer->material();
    if (!material)
        return;
    // Stays null for a missing or destroyed texture, which clears the material's main texture.
    // shared_from_this needs a texture already owned by a shared_ptr.
    std::shared_ptr<Engine::Texture> texture;
    if (tex && tex->IsAlive())
        texture = std::static_pointer_cast<Engine::Texture>(tex->shared_from_this());
    material->SetMainTexture(std::move(texture));
}

void CameraUtility::SetCameraPosition(Engine::Transform* trs, float x, float y, float z) {
    if (!trs || !trs->IsAlive())
        return;
    // The world position is set first and the local one read back, since the shake works in local
    // space. Under an unrotated, unscaled parent at x = 10, a world x of 12 gives a rest x of 2.
    trs->SetPosition({x, y, z});
    if (auto* shake = trs->GetComponent<CameraShakeEffect>()) {
        const Engine::Vector3 local = trs->LocalPosition();
        shake->UpdateInitPositon(local.x, local.y, local.z);
    }
}

// Running the callback directly when there is no shake component means a script that waits for the
// end of the shake still continues.
void CameraUtility::PlayShakeEffect(float scale, std::function<void()> callback) {
    if (auto* shake = GetComponent<CameraShakeEffect>())
        shake->Play(scale, std::move(callback));
    else if (callback)
        callback();
}

void CameraUtility::StopShakeEffect(bool complete) {
    if (auto* shake = GetComponent<CameraShakeEffect>())
        shake->StopShake(complete);
}

}  // namespace TesselFrameWork
