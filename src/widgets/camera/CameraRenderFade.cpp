/*
 * Runs each cross fade as its own Fade record. StartFade and StartFadeBoth check their inputs,
 * then Run copies the material, adds a post pass that draws with it and starts a tween on it; the
 * tween's completion or StopFade leads to End, which takes all that down again. m_fades holds the
 * running fades, while m_tween, m_tween2 and the two material members only point at the latest, so
 * a displaced fade still finishes by itself. Separately, AddFadeGameObject records and changes
 * layers and ResetFadeObjects restores them; StopFade drops those records, so layers must be
 * restored before it.
 */
#include "widgets/camera/CameraRenderFade.h"

#include <deque>
#include <stdexcept>
#include <string>

#include "platform/physics2d/Collider2D.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "views/tween/TweenAnim.h"
#include "widgets/camera/CameraPostPipeline.h"

namespace TesselFrameWork {

namespace {

constexpr const char* kFade = "_fade";

void SwitchCamera(Engine::Camera* camera, bool on) {
    if (camera)
        camera->SetEnabled(on);
}

// The copy is destroyed explicitly rather than by dropping its shared_ptr. The null and IsAlive
// tests make a second call for the same fade do nothing, which StopFade relies on after End.
void DestroyMaterial(const std::shared_ptr<Engine::Material>& material) {
    if (material && material->IsAlive())
        Engine::Object::Destroy(material.get());
}

}  // namespace

// One running fade: what it installed and what its end does.
struct CameraRenderFade::Fade {
    std::shared_ptr<TweenAnim> tween;
    // Shared only with a component slot while this is the latest fade; the pass and tween lambdas
    // hold it weakly and do nothing once it is gone.
    std::shared_ptr<Engine::Material> copy;
    Engine::Ref<CameraPostPipeline> pipeline;
    uint64_t pass = 0;
    // The component's own end step, run before the caller's `callback`.
    std::function<void()> onEnd;
    Callback callback;
    // Set once and never cleared, so the end happens once whether the tween, StopFade or OnDestroy
    // gets there first.
    bool ended = false;
};

void CameraRenderFade::Awake() {
    m_camera = GetComponent<Engine::Camera>();
    OnOffFadeCamera(false);
}

void CameraRenderFade::OnDestroy() {
    // Ends without callbacks; nothing of a fade outlives its component.
    std::vector<std::shared_ptr<Fade>> fades = std::move(m_fades);
    m_fades.clear();
    for (const auto& fade : fades) {
        // Set before Kill, so a completion arriving during teardown finds the fade ended and runs
        // no callback.
        fade->ended = true;
        if (fade->tween)
            fade->tween->Kill(false);
        if (CameraPostPipeline* pipeline = fade->pipeline.Get())
            pipeline->RemovePost(CameraPostOrder::FadePostRender, fade->pass);
        DestroyMaterial(fade->copy);
    }
}

void CameraRenderFade::OnOffFadeCamera(bool isOpen) {
    SwitchCamera(fadeOutCamera.Get(), isOpen);
}

void CameraRenderFade::AddFadeGameObject(Engine::GameObject* gameObject, int32_t type) {
    if (!gameObject || !gameObject->IsAlive())
        return;
    MovedTable& table = (type == 11 || type == 18) ? m_fadeInObjects : m_fadeOutObjects;
    std::deque<Engine::GameObject*> queue{gameObject};
    while (!queue.empty()) {
        Engine::GameObject* object = queue.front();
        queue.pop_front();
        // The layer must be read here, before SetLayer overwrites it.
        table[object->GetInstanceID()] = Moved{Engine::Ref<Engine::GameObject>(object), object->Layer()};
        object->SetLayer(type);
        // The "Collider" object itself has been moved by now; only its children are left out.
        if (object->Name() == "Collider")
            continue;
        Engine::Transform* t = object->transform();
        for (int i = 0; i < t->ChildCount(); ++i)
            queue.push_back(t->GetChild(i)->gameObject());
    }
}

void CameraRenderFade::SetFadeInCamera(float x, float y, float z, float focalLength, float /*lensShift_x*/,
                                       float /*lensShift_y*/) {
    Engine::Camera* camera = m_camera.Get();
    if (!camera)
        return;
    camera->transform()->SetPosition({x, y, z});
    camera->SetOrthographicSize(focalLength);
}

// A one-time copy, not a link: called before SetFadeInCamera it keeps the old view on the fade-out
// camera, called after it both cameras show the new one.
void CameraRenderFade::SetFadeOutCamera() {
    Engine::Camera* out = fadeOutCamera.Get();
    Engine::Camera* camera = m_camera.Get();
    if (!out || !camera)
        return;
    out->transform()->SetPosition(camera->transform()->Position());
    out->SetOrthographicSize(camera->orthographicSize());
    out->SetRect(camera->rect());
}

CameraPostPipeline* CameraRenderFade::PipelineOf(Engine::Camera* camera) const {
    return camera ? camera->GetComponent<CameraPostPipeline>() : nullptr;
}

// Callers run this before changing any state, so a throw leaves cameras and running fades as they
// were.
CameraPostPipeline& CameraRenderFade::RequirePipeline(Engine::Camera* camera, const char* operation) const {
    if (!camera)
        throw std::runtime_error(std::string("CameraRenderFade.") + operation +
                                 ": no fade-out camera is set");
    CameraPostPipeline* pipeline = PipelineOf(camera);
    if (!pipeline)
        throw std::runtime_error(std::string("CameraRenderFade.") + operation + ": camera '" +
                                 camera->gameObject()->Name() + "' has no CameraPostPipeline");
    return *pipeline;
}

// The returned fade may already be over if the tween completes inside DoTo, so callers test
// `ended` before storing it.
std::shared_ptr<CameraRenderFade::Fade> CameraRenderFade::Run(
    CameraPostPipeline& pipeline, Engine::Material& material, float from, float to, float duration,
    Engine::Tweening::Ease ease, std::function<void()> onEnd, Callback callback) {
    auto fade = std::make_shared<Fade>();
    fade->copy = Engine::Material::Copy(material);
    fade->pipeline = &pipeline;
    fade->onEnd = std::move(onEnd);
    fade->callback = std::move(callback);
    fade->tween = std::make_shared<TweenAnim>();
    const std::weak_ptr<Engine::Material> copy = fade->copy;
    // Set before the pass is added, so the first picture drawn through it already has the start
    // value.
    fade->copy->SetFloat(kFade, from);
    // The fade owns the tween, so a strong capture in the tween's completion would form a cycle
    // and keep both alive.
    const std::weak_ptr<Fade> weak = fade;
    fade->pass = pipeline.AddPost(
        CameraPostOrder::FadePostRender,
        [copy](Engine::RenderTexture* source, Engine::RenderTexture* destination) {
            if (auto mat = copy.lock(); mat && mat->IsAlive())
                Engine::Graphics::Blit(source, destination, mat.get());
        },
        true);
    // Listed before the tween starts, so an End from inside DoTo finds the entry and removes it.
    m_fades.push_back(fade);
    fade->tween->DoTo(
        [copy](float value) {
            if (auto mat = copy.lock(); mat && mat->IsAlive())
                mat->SetFloat(kFade, value);
        },
        from, to, duration,
        [this, weak, life = Engine::Ref<CameraRenderFade>(this)] {
            // End uses the component's members, so it runs only while the component lives.
            // Otherwise a fade that has not ended still owes its caller the callback, and nothing
            // else is touched.
            if (auto f = weak.lock(); f && life)
                End(f);
            else if (f && !f->ended && f->callback) {
                f->ended = true;
                f->callback();
            }
        });
    fade->tween->SetTweenerEase(ease);
    return fade;
}

// Slots are matched by tween, so a displaced fade leaves those of its successor alone. The caller
// must hold its own shared_ptr, since erasing may release the list's reference to `fade`.
void CameraRenderFade::Forget(const Fade& fade) {
    std::erase_if(m_fades, [&](const std::shared_ptr<Fade>& f) { return f.get() == &fade; });
    if (m_tween == fade.tween) {
        m_tween.reset();
        m_postFadeMat.reset();
    }
    if (m_tween2 == fade.tween) {
        m_tween2.reset();
        m_postFadeMat2.reset();
    }
}

// The caller's callback comes last, when the fade is off the list and its pass and copy are gone,
// so it can start another fade.
void CameraRenderFade::End(const std::shared_ptr<Fade>& fade) {
    if (fade->ended)
        return;
    // Marked before any other step, so a nested call through onEnd or the callback returns at
    // once.
    fade->ended = true;
    Forget(*fade);
    // Only its own pass: a later fade may have replaced it.
    if (CameraPostPipeline* pipeline = fade->pipeline.Get())
        pipeline->RemovePost(CameraPostOrder::FadePostRender, fade->pass);
    if (fade->onEnd)
        fade->onEnd();
    DestroyMaterial(fade->copy);
    fade->copy.reset();
    if (fade->callback)
        fade->callback();
}

void CameraRenderFade::StartFade(FadeType type, Engine::Material* fadeMaterial, float duration,
                                 Callback callback, Engine::Tweening::Ease ease) {
    // Only FadeIn itself counts: FadeIn1 takes the other branch and fades the fade-out camera from
    // 1 to 0, leaving it on at the end.
    const bool fadeIn = type == FadeType::FadeIn;
    Engine::Camera* faded = fadeIn ? m_camera.Get() : fadeOutCamera.Get();
    const bool hasMaterial = fadeMaterial && fadeMaterial->IsAlive();
    // A pipeline is required only when there is a material to draw with; without one the call just
    // switches the camera and calls back.
    CameraPostPipeline* pipeline = hasMaterial ? &RequirePipeline(faded, "StartFade") : nullptr;
    OnOffFadeCamera(true);
    if (fadeIn)
        OnOffFadeCamera(false);
    if (!hasMaterial) {
        if (callback)
            callback();
        return;
    }
    std::function<void()> onEnd;
    if (type == FadeType::FadeOut)
        onEnd = [this] { OnOffFadeCamera(false); };
    auto fade = Run(*pipeline, *fadeMaterial, fadeIn ? 0.0f : 1.0f, fadeIn ? 1.0f : 0.0f, duration, ease,
                    std::move(onEnd), std::move(callback));
    // A fade that ended inside Run has already been through Forget, so storing it now would leave
    // a finished tween in the slot, or overwrite a fade its callback started.
    if (!fade->ended) {
        m_tween = fade->tween;
        m_postFadeMat = fade->copy;
    }
}

void CameraRenderFade::StartFadeBoth(Engine::Material* inMat, Engine::Material* outMat, float inDur,
                                     float outDur, Callback inCall, Callback outCall,
                                     Engine::Tweening::Ease ease) {
    CameraPostPipeline& inPipeline = RequirePipeline(m_camera.Get(), "StartFadeBoth");
    CameraPostPipeline& outPipeline = RequirePipeline(fadeOutCamera.Get(), "StartFadeBoth");
    if (!inMat || !inMat->IsAlive() || !outMat || !outMat->IsAlive())
        throw std::runtime_error("CameraRenderFade.StartFadeBoth: both fade materials are needed");
    // Reached only after both pipelines and both materials have been checked, so a throw never
    // leaves one half of the pair running.
    OnOffFadeCamera(true);
    auto in = Run(inPipeline, *inMat, 0, 1, inDur, ease, nullptr, std::move(inCall));
    if (!in->ended) {
        m_tween = in->tween;
        m_postFadeMat = in->copy;
    }
    auto out = Run(
        outPipeline, *outMat, 1, 0, outDur, ease, [this] { OnOffFadeCamera(false); }, std::move(outCall));
    // The outgoing half uses the second slot, so each half's Forget clears only its own tween and
    // material.
    if (!out->ended) {
        m_tween2 = out->tween;
        m_postFadeMat2 = out->copy;
    }
}

void CameraRenderFade::StopFade(bool complete) {
    CameraPostPipeline& inPipeline = RequirePipeline(m_camera.Get(), "StopFade");
    CameraPostPipeline& outPipeline = RequirePipeline(fadeOutCamera.Get(), "StopFade");
    inPipeline.RemovePost(CameraPostOrder::FadePostRender);
    outPipeline.RemovePost(CameraPostOrder::FadePostRender);
    // The list is moved out first, because End edits m_fades and callbacks may add to it while
    // this loop runs.
    std::vector<std::shared_ptr<Fade>> fades = std::move(m_fades);
    m_fades.clear();
    m_tween.reset();
    m_tween2.reset();
    for (const auto& fade : fades) {
        if (complete && !fade->ended) {
            End(fade);
        } else {
            // Without `complete` the fade is only marked, so neither its end step nor its callback
            // runs, even if Kill triggers the completion.
            fade->ended = true;
        }
        if (fade->tween)
            fade->tween->Kill(false);
        DestroyMaterial(fade->copy);
    }
    m_fadeInObjects.clear();
    m_fadeOutObjects.clear();
    OnOffFadeCamera(false);
    m_postFadeMat.reset();
    m_postFadeMat2.reset();
}

void CameraRenderFade::ResetFadeObjects() {
    const int notBlur = Engine::LayerMask::NameToLayer("NotBlur");
    for (const auto& [id, moved] : m_fadeOutObjects)
        if (Engine::GameObject* object = moved.object.Get())
            object->SetLayer(moved.layer);
    // An object put on "NotBlur" since it was recorded keeps that layer; its record is dropped all
    // the same.
    for (const auto& [id, moved] : m_fadeInObjects)
        if (Engine::GameObject* object = moved.object.Get(); object && object->Layer() != notBlur)
            object->SetLayer(moved.layer);
    m_fadeInObjects.clear();
    m_fadeOutObjects.clear();
    OnOffFadeCamera(false);
}

}  // namespace TesselFrameWork
