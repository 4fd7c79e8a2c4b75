// The utility operations scripts use on scene objects: particles,
// animations, sprites, textures and blur masks, pictures of characters,
// colours, picking and the pinch-face resource names.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"
#include "core/util/AtomicFile.h"
#include "core/util/UtilTool.h"
#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/file/ReadFile.h"
#include "platform/input/Input.h"
#include "platform/log/Logger.h"
#include "platform/math/ColorUtility.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace TesselFrameWork {

namespace {

// Gathers the particle systems at and below `root`. The list is complete before callers touch it,
// so they may change each object while looping. A null root gives an empty list, which turns the
// callers' loops into no-ops instead of errors.
std::vector<Engine::ParticleSystem*> ParticlesUnder(Engine::GameObject* root) {
    if (!root)
        return {};
    return root->GetComponentsInChildren<Engine::ParticleSystem>(false);
}

// The renderer is only the handle scripts hold; the settings live on the particle system of the
// same object. A null renderer raises an error, while a missing particle system comes back as null
// and is left to the caller.
Engine::ParticleSystem* ParticleOf(Engine::ParticleSystemRenderer* psr) {
    if (!psr)
        throw std::invalid_argument("particle renderer is nil");
    return psr->GetComponent<Engine::ParticleSystem>();
}

// One plain path segment: not empty, not "." or "..", no separator, drive or NUL.
bool IsOneSegment(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 4 keeps the trailing NUL in the set of refused characters; built from
    // the literal alone, the string would end before it. The colon rules out drive prefixes, so
    // "C:a" is refused just as "a/b" and "a\b" are.
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

// Draws `source` into a temporary target of the size, reads it back into a
// new RGBA32 texture and restores the active target.
std::shared_ptr<Engine::Texture2D> ReadBack(Engine::Texture* source, int width, int height, int depth) {
    // The active target is state shared with other rendering code, so it is remembered before the
    // blit and put back at the end.
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    auto target = Engine::RenderTexture::GetTemporary(width, height, depth, Engine::TextureFormat::ARGB32);
    // The blit does the scaling: a 512 × 512 source drawn into an 8 × 8 target arrives already
    // reduced. It also means the source's own pixels are not read directly.
    Engine::Graphics::Blit(source, target.get());
    // ReadPixels takes its data from the active target, so the temporary one must be active before
    // the copy is filled.
    Engine::RenderTexture::SetActive(target.get());
    auto copy = Engine::Texture2D::Create(width, height, Engine::TextureFormat::RGBA32, false);
    copy->ReadPixels(Engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
    copy->Apply();
    // The previous target goes back before the temporary one is released, so a released target is
    // not left active.
    Engine::RenderTexture::SetActive(previous);
    Engine::RenderTexture::ReleaseTemporary(target);
    return copy;
}

// The "_"-separated parts of the name of the folder that holds the last element of `path`.
std::vector<std::string> ParentFolderParts(const std::string& path) {
    const std::size_t last = path.find_last_of("/\\");
    std::string folder;
    if (last != std::string::npos) {
        const std::string dir = path.substr(0, last);
        const std::size_t before = dir.find_last_of("/\\");
        // With a single separator, as in "hair_01/tex", what precedes it is already the folder
        // name.
        folder = before == std::string::npos ? dir : dir.substr(before + 1);
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = folder.find('_', start);
        parts.push_back(folder.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    return parts;
}

// A static local is built on first use, so kinds can be registered whatever the order in which
// other static objects are initialised. The list is shared by AddPickKind, ClearPickKinds and
// PickObject.
std::vector<UtilTool::PickKind>& PickKinds() {
    static std::vector<UtilTool::PickKind> kinds;
    return kinds;
}

}  // namespace

double UtilTool::PlayParticleSystem(Engine::Transform* parent, float speed) {
    if (!parent)
        throw std::invalid_argument("parent is nil");
    // Speed is the divisor of the result, so 0 has to be replaced before the loop as well as
    // before the division.
    if (speed == 0)
        speed = 1;
    double longest = 0;
    bool any = false;
    for (Engine::ParticleSystem* ps : ParticlesUnder(parent->gameObject())) {
        ps->simulationSpeed = speed;
        ps->Play();
        // The last particle may be born at the end of the duration and then lives its full
        // lifetime, so both are added. With a duration of 5, a lifetime multiplier of 2 and speed
        // 2, the result is 7 / 2 = 3.5.
        const double run =
            static_cast<double>(ps->duration) + static_cast<double>(ps->startLifetimeMultiplier);
        // The first system sets the value outright; later ones can only raise it.
        longest = any ? std::max(longest, run) : run;
        any = true;
    }
    return any ? longest / static_cast<double>(speed) : 0;
}

// Switches the whole object that carries each particle system, not just its emission, so other
// components and children on that object go with it.
void UtilTool::SetParticleState(Engine::GameObject* obj, bool enable) {
    for (Engine::ParticleSystem* ps : ParticlesUnder(obj)) {
        if (Engine::GameObject* go = ps->gameObject())
            go->SetActive(enable);
    }
}

void UtilTool::SetParticleMaxCount(Engine::GameObject* obj, int32_t count) {
    for (Engine::ParticleSystem* ps : ParticlesUnder(obj))
        ps->maxParticles = count;
}

// The rate is the playback speed of the simulation, not the number of particles emitted. A
// renderer without a particle system is left alone.
void UtilTool::SetParticleRate(Engine::ParticleSystemRenderer* psr, float rate) {
    if (Engine::ParticleSystem* ps = ParticleOf(psr))
        ps->simulationSpeed = rate;
}

void UtilTool::GetParticleSystemRenderer(Engine::ParticleSystemRenderer* psr, std::string& layerName,
                                         int32_t& order) {
    if (!psr)
        throw std::invalid_argument("renderer is nil");
    layerName = psr->sortingLayerName();
    order = psr->sortingOrder();
}

void UtilTool::SetParticleSystemRenderer(Engine::ParticleSystemRenderer* psr, int32_t order,
                                         const std::string& layerName) {
    if (!psr)
        throw std::invalid_argument("renderer is nil");
    psr->SetSortingOrder(order);
    psr->SetSortingLayerName(layerName);
}

// A null transform is an error here, whereas the matching getter answers it with a default vector.
// An object without a particle system is ignored by this setter and gives the default vector in
// the getter.
void UtilTool::SetParticleSystemShapeScale(Engine::Transform* transform, float x, float y, float z) {
    if (!transform)
        throw std::invalid_argument("transform is nil");
    if (auto* ps = transform->GetComponent<Engine::ParticleSystem>())
        ps->shapeScale = {x, y, z};
}

Engine::Vector3 UtilTool::GetParticleSystemShapeScale(Engine::Transform* transform) {
    if (!transform)
        return {};
    auto* ps = transform->GetComponent<Engine::ParticleSystem>();
    return ps ? ps->shapeScale : Engine::Vector3{};
}

float UtilTool::PlayAnimation(Engine::Transform* trans, const std::string& name, float speed) {
    if (!trans)
        throw std::invalid_argument("transform is nil");
    auto* animation = trans->GetComponent<Engine::Animation>();
    if (!animation)
        throw std::runtime_error("the object has no legacy animation");
    Engine::AnimationState* state = animation->GetState(name);
    if (!state)
        throw std::runtime_error("the animation has no state named \"" + name + "\"");
    // The speed belongs to the named state, so it is set before that state starts playing.
    state->speed = speed;
    animation->Play(name);
    // The length is returned without being divided by `speed`. A caller waiting for the end has to
    // do that: a length of 2 at the default speed 0.4 lasts 2 / 0.4 = 5.
    return state->length();
}

// Checks once and returns; nothing is queued, so a caller waiting for the end has to call it again
// until `success` runs. Calls made after the end report again for as long as the state stays
// current.
void UtilTool::AnimatorIsFinish(Engine::Animator* anim, const std::string& name,
                                const std::function<void(float)>& success) {
    if (!anim)
        throw std::invalid_argument("animator is nil");
    const Engine::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    // Normalised time counts passes through the state, so 1.2 means one full pass and a fifth of
    // the next. The comparison is strict: exactly 1 does not count as finished. Only layer 0 is
    // looked at.
    if (info.IsName(name) && info.normalizedTime > 1 && success)
        success(info.normalizedTime);
}

void UtilTool::SetAnimatorRate(Engine::Animator* ani, float rate) {
    if (!ani)
        throw std::invalid_argument("animator is nil");
    ani->speed = rate;
}

void UtilTool::SetSpriteRate(Engine::SpriteRenderer* sp, float rate) {
    if (!sp)
        throw std::invalid_argument("sprite renderer is nil");
    // The value goes on the shared material, so other sprites drawn with the same material take
    // the rate too.
    if (Engine::Material* material = sp->sharedMaterial())
        material->SetFloat("_SpeedScale", rate);
}

void UtilTool::SetSpriteRenderShader(Engine::SpriteRenderer* spriteRender, const std::string& shaderName) {
    if (shaderName.empty() || !spriteRender)
        return;
    // Both the shader and the material must exist before anything changes; an unknown shader name
    // leaves the current shader in place. As in SetSpriteRate, the shared material is the one
    // altered.
    Engine::Shader* shader = Engine::Shader::Find(shaderName);
    Engine::Material* material = spriteRender->sharedMaterial();
    if (shader && material)
        material->SetShader(shader);
}

void UtilTool::SetTextureWrapMode(Engine::Texture* t, int32_t mode) {
    if (!t)
        return;
    // The number comes from the caller and is cast straight to the enum, so values outside 0 to 3
    // are stopped here.
    if (mode < 0 || mode > 3) {
        Engine::Logger::Instance().Warning("SetTextureWrapMode: no wrap mode " + std::to_string(mode));
        return;
    }
    t->SetWrapMode(static_cast<Engine::TextureWrapMode>(mode));
}

void UtilTool::SetFrame(int32_t frame) {
    Engine::Application::SetTargetFrameRate(frame);
}
void UtilTool::SetMultiTouch(bool enable) {
    Engine::Input::SetMultiTouchEnabled(enable);
}
void UtilTool::PhoneVibrate() {
    Engine::Handheld::Vibrate();
}

std::shared_ptr<Engine::Texture2D> UtilTool::TextureToTextTure2D(Engine::Texture* texture) {
    // A pointer can be non-null while its object is already destroyed, so IsAlive is asked as
    // well. The widget functions below test their arguments the same way.
    if (!texture || !texture->IsAlive())
        throw std::invalid_argument("texture");
    return ReadBack(texture, texture->width(), texture->height(), 32);
}

std::shared_ptr<Engine::Texture2D> UtilTool::CreateBlurMask(Engine::Texture* tex, int32_t width,
                                                            int32_t height, int32_t iter) {
    if (!tex || !tex->IsAlive())
        throw std::invalid_argument("tex");
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("CreateBlurMask: width and height must be above 0, got " +
                                    std::to_string(width) + " x " + std::to_string(height));
    // The source is reduced to the mask's size first, so the blur works on width × height pixels
    // only. The smaller the mask, the further each pass spreads in terms of the original picture.
    auto mask = ReadBack(tex, width, height, 0);
    // Bilinear filtering smooths the few pixels when the mask is stretched, and clamping keeps
    // opposite edges from mixing at the border.
    mask->SetFilterMode(Engine::FilterMode::Bilinear);
    mask->SetWrapMode(Engine::TextureWrapMode::Clamp);
    std::vector<Engine::Color> current = mask->GetPixels();
    // Each pass reads `current` and writes `next`. Blurring in place would feed already averaged
    // pixels into their neighbours and smear the picture in scan order.
    std::vector<Engine::Color> next(current.size());
    const int w = mask->width();
    const int h = mask->height();
    for (int pass = 0; pass < iter; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                auto at = [&](int px, int py) {
                    // Coordinates beyond the border fall back to the nearest edge pixel, so no
                    // read leaves the array. A corner pixel therefore counts three times in its
                    // own sum: once as itself and twice for its missing neighbours.
                    return current[static_cast<std::size_t>(std::clamp(py, 0, h - 1)) * w +
                                   std::clamp(px, 0, w - 1)];
                };
                const Engine::Color sum =
                    at(x, y) + at(x - 1, y) + at(x + 1, y) + at(x, y + 1) + at(x, y - 1);
                // Five samples at 0.2 each keep the overall brightness. A lone pixel of value 1 on
                // black becomes 0.2 after one pass, as do its four direct neighbours.
                next[static_cast<std::size_t>(y) * w + x] = sum * 0.2f;
            }
        }
        // After the swap the newest result is in `current`, which is what gets written to the
        // mask. With `iter` at 0 or below no pass runs and the mask is the reduced picture
        // unblurred.
        current.swap(next);
    }
    mask->SetPixels(current);
    mask->Apply();
    return mask;
}

std::shared_ptr<Engine::Sprite> UtilTool::CreateBlurSprite(Engine::Texture* tex, int32_t width,
                                                           int32_t height, int32_t iter) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("CreateBlurSprite: width and height must be above 0, got " +
                                    std::to_string(width) + " x " + std::to_string(height));
    // The mask is square, so `width` is passed for both sides; `height` takes part only in the
    // check above. The sprite's rectangle has to match and uses `width` twice as well.
    auto mask = CreateBlurMask(tex, width, width, iter);
    return Engine::Sprite::Create(
        mask, Engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(width)), {0.5f, 0.5f});
}

bool UtilTool::TakeRolePicture(const std::string& folder, const std::string& name, Engine::Transform* spine) {
    // The name becomes part of a file path, so it is checked before the scene is touched.
    if (!IsOneSegment(name)) {
        Engine::Logger::Instance().Error("TakeRolePicture: refused the picture name \"" + name +
                                         "\" (one plain file name expected)");
        return false;
    }
    if (!spine)
        throw std::invalid_argument("spine");
    const Engine::Vector3 remembered = spine->LocalPosition();
    // The character is moved far from its usual place so that other objects are unlikely to stand
    // in the camera's view. The old position is put back as soon as the picture is rendered.
    spine->SetLocalPosition({0, 1000, 0});
    Engine::GameObject* cameraObject = Engine::GameObject::Create("TakeRolePicture");
    // Being a child of the character, the camera follows it to the moved position, and the local
    // offsets below are measured from the character.
    cameraObject->transform()->SetParent(spine, false);
    cameraObject->transform()->SetLocalPosition({0, 4.5f, 0});
    cameraObject->transform()->SetLocalScale(Engine::Vector3::One());
    cameraObject->transform()->SetLocalRotation({});
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    // The orthographic size is half the visible height, so the view is 10 units high. Centred at
    // 4.5, it covers local heights from -0.5 to 9.5 when the character is unscaled, leaving a
    // small margin below the feet.
    camera->SetOrthographicSize(5);
    // The camera sits at the character's own depth, so the near plane must lie behind it; with a
    // positive near distance the character's plane would be cut away.
    camera->SetNearClipPlane(-1);
    camera->SetFarClipPlane(1);
    camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    // Alpha 0 leaves the area around the character transparent in the picture.
    camera->SetBackgroundColor({0.5f, 0.5f, 0.5f, 0});
    auto target = Engine::RenderTexture::GetTemporary(2048, 2048, 24, Engine::TextureFormat::ARGB32);
    camera->SetTargetTexture(target);
    // Renders at once rather than with the next frame, which is why the camera can be destroyed
    // and the character moved back right after it.
    camera->Render();
    Engine::Object::DestroyImmediate(cameraObject);
    spine->SetLocalPosition(remembered);

    // The same save, activate, read, restore and release order as in ReadBack, but straight from
    // the camera's target, with no blit in between.
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    Engine::RenderTexture::SetActive(target.get());
    auto picture = Engine::Texture2D::Create(2048, 2048, Engine::TextureFormat::ARGB32, false);
    picture->ReadPixels(Engine::Rect(0, 0, 2048, 2048), 0, 0);
    picture->Apply();
    Engine::RenderTexture::SetActive(previous);
    Engine::RenderTexture::ReleaseTemporary(target);
    const std::vector<uint8_t> png = picture->EncodeToPNG();
    // The PNG bytes are in their own vector by now, so the texture can go before the file is
    // written.
    Engine::Object::DestroyImmediate(picture.get());

    // `name` has passed IsOneSegment, so the file lands directly in `folder`.
    const std::filesystem::path path = std::filesystem::path(folder) / (name + ".png");
    std::string error;
    if (!AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                           true, &error)) {
        Engine::Logger::Instance().Error("TakeRolePicture: could not write " + path.string() + ": " + error);
        return false;
    }
    return true;
}

int UtilTool::SaveSceneImage(const std::string& folder, const std::string& name,
                             const std::vector<std::string>& images) {
    if (!IsOneSegment(name)) {
        Engine::Logger::Instance().Error("SaveSceneImage: refused the folder name \"" + name +
                                         "\" (one plain folder name expected)");
        return 0;
    }
    const std::filesystem::path target = std::filesystem::path(folder) / name;
    std::error_code ec;
    // The error_code overload reports failure through `ec` instead of throwing. Since `ec` is not
    // read, a folder that cannot be made shows up through the writes below.
    std::filesystem::create_directories(target, ec);
    int copied = 0;
    for (const std::string& image : images) {
        const std::size_t cut = image.find_last_of("/\\");
        // Both separators are accepted, so "a/b\1.png" gives "1.png". A path ending in a separator
        // gives an empty name, which the next check refuses.
        const std::string fileName = cut == std::string::npos ? image : image.substr(cut + 1);
        if (!IsOneSegment(fileName)) {
            Engine::Logger::Instance().Error("SaveSceneImage: refused the file name of \"" + image + "\"");
            // One bad image does not stop the rest; each failure is logged and skipped, and the
            // caller sees it as a count lower than the number of images.
            continue;
        }
        std::string bytes;
        if (Engine::ReadWholeFile(image, bytes) != Engine::ReadStatus::Ok) {
            Engine::Logger::Instance().Error("SaveSceneImage: could not read " + image);
            continue;
        }
        std::string error;
        // Two images with the same file name from different folders go to the same target path,
        // and each successful write is counted.
        if (!AtomicFile::Write(target / fileName, bytes, true, &error)) {
            Engine::Logger::Instance().Error("SaveSceneImage: could not write " +
                                             (target / fileName).string() + ": " + error);
            continue;
        }
        ++copied;
    }
    return copied;
}

Engine::Color UtilTool::ColorFromString(const std::string& data) {
    Engine::Color color = Engine::Color::Clear();
    if (!Engine::ColorUtility::TryParseHtmlString(data, color))
        return Engine::Color::Clear();
    return color;
}

void UtilTool::SetImageColor(Engine::UI::Image* _image, Engine::Color _color) {
    if (!_image || !_image->IsAlive())
        throw std::invalid_argument("_image");
    _image->SetColor(_color);
}

void UtilTool::SetRawImageColor(Engine::UI::RawImage* _rawImage, Engine::Color _color) {
    if (!_rawImage || !_rawImage->IsAlive())
        throw std::invalid_argument("_rawImage");
    _rawImage->SetColor(_color);
}

Engine::Vector2 UtilTool::GetCanvasResolution(Engine::Canvas* canvas) {
    if (!canvas || !canvas->IsAlive())
        throw std::invalid_argument("canvas");
    const auto* scaler = canvas->GetComponent<Engine::UI::CanvasScaler>();
    if (!scaler)
        throw std::runtime_error("the canvas has no scaler");
    // This is the resolution the layout was designed for, not the canvas's current size on screen.
    return scaler->referenceResolution;
}

Engine::Vector2 UtilTool::GetCanvasPos(Engine::Transform* tf) {
    if (!tf || !tf->IsAlive())
        throw std::invalid_argument("tf");
    ViewManagerFace& views = ViewManagerFace::Current();
    Engine::Canvas* upper = views.viewCanvasUpper.Get();
    // A missing canvas and a transform that is not a RectTransform both end up as null here and
    // share the (0, 0) answer.
    const auto* rect = upper ? dynamic_cast<const Engine::RectTransform*>(upper->transform()) : nullptr;
    if (!rect)
        return {};
    const Engine::Camera* camera = upper->worldCamera();
    // The point goes from world to screen and from screen to the canvas's plane. Both steps must
    // use the same camera, otherwise the screen point would be interpreted in a different view.
    const Engine::Vector2 screen = Engine::RectTransformUtility::WorldToScreenPoint(camera, tf->Position());
    Engine::Vector2 local;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen, camera, local))
        return {};
    return local;
}

int32_t UtilTool::GetTextLineCount(Engine::UI::CanvasText* text) {
    if (!text || !text->IsAlive())
        throw std::invalid_argument("text");
    return text->textInfo().lineCount;
}

void UtilTool::SetTextOverflowModes(Engine::UI::CanvasText* text, int32_t i) {
    if (!text || !text->IsAlive())
        throw std::invalid_argument("text");
    // The accepted numbers follow the order of TextOverflowMode, as the value is cast without a
    // table. Reordering that enum would change what existing scripts select.
    if (i < 0 || i > 6) {
        Engine::Logger::Instance().Warning("SetTextOverflowModes: no overflow mode " + std::to_string(i));
        return;
    }
    text->SetOverflowMode(static_cast<Engine::TextOverflowMode>(i));
}

void UtilTool::ValueChangedAddListener(Engine::UI::Toggle* toggle,
                                       const std::function<void(bool)>& callback) {
    if (!toggle || !toggle->IsAlive())
        throw std::invalid_argument("toggle");
    // Calling an empty std::function throws, so an empty callback is never registered; it would
    // otherwise fail only when the toggle changes.
    if (callback)
        toggle->onValueChanged.AddListener(callback);
}

void UtilTool::ValueChangedRemoveAllListener(Engine::UI::Toggle* toggle) {
    if (!toggle || !toggle->IsAlive())
        throw std::invalid_argument("toggle");
    toggle->onValueChanged.RemoveAllListeners();
}

void UtilTool::EndEditAddListener(Engine::UI::InputField* inputField,
                                  const std::function<void(const std::string&)>& callback) {
    if (!inputField || !inputField->IsAlive())
        throw std::invalid_argument("inputField");
    if (callback)
        inputField->onEndEdit.AddListener([callback](const std::string& text) { callback(text); });
}

void UtilTool::EndEditRemoveAllListener(Engine::UI::InputField* inputField) {
    if (!inputField || !inputField->IsAlive())
        throw std::invalid_argument("inputField");
    inputField->onEndEdit.RemoveAllListeners();
}

void UtilTool::InitDropDown(Engine::UI::Dropdown* dropDown, const std::vector<std::string>& str_array,
                            const std::function<void(int32_t)>& action) {
    if (!dropDown || !dropDown->IsAlive())
        throw std::invalid_argument("dropDown");
    dropDown->ClearOptions();
    dropDown->AddOptions(str_array);
    // The listener is added after the options are filled, so a change raised by the filling cannot
    // reach this action. Calling the function again for the same dropdown adds a further listener
    // beside the first.
    if (action)
        dropDown->onValueChanged.AddListener([action](int index) { action(index); });
}

void UtilTool::AddPickKind(PickKind kind) {
    // Kinds without a `find` function are dropped here, which lets PickObject call it without
    // checking.
    if (kind.find)
        PickKinds().push_back(std::move(kind));
}
void UtilTool::ClearPickKinds() {
    PickKinds().clear();
}

// Works in three steps: collect one entry per distinct object under the point, sort them by
// drawing order, then let `index` choose. Raising `index` by one on each call walks down through
// overlapping objects and starts again at the top.
void UtilTool::PickObject(float x, float y, int32_t index, int32_t& type, int32_t& id) {
    type = 0;
    id = 0;
    if (index < 0)
        return;  // scripts step upwards from 0; a negative index picks nothing
    const auto hits = Engine::Physics2D::OverlapPointAll({x, y}, Engine::LayerMask::GetMask({"Collider"}));
    if (hits.empty())
        return;
    struct Entry {
        int64_t key;
        int order;
    };
    std::vector<Entry> entries;
    for (Engine::Collider2D* collider : hits) {
        // The list is walked while `find` runs, so a `find` function must not add or clear kinds.
        for (const PickKind& kind : PickKinds()) {
            int32_t found = 0;
            Engine::GameObject* owner = kind.find(collider->gameObject(), found);
            if (!owner)
                continue;
            // Packs id and kind into one number: id 1203 of kind 2 becomes 12032. This holds for
            // kinds 0 to 9 and ids of 0 or more; a kind of 10 would run into the id. The 64-bit
            // type keeps large ids from overflowing when multiplied.
            const int64_t key = static_cast<int64_t>(found) * 10 + kind.kind;
            // An object with several colliders under the point is hit several times but must take
            // one place only, or stepping `index` would select it repeatedly.
            if (std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key; }))
                continue;
            const auto* renderer = owner->GetComponentInChildren<Engine::Renderer>(false);
            // The order comes from the one renderer the search returns, not from the highest among
            // the children. An object without a renderer counts as order 0.
            entries.push_back({key, renderer ? renderer->sortingOrder() : 0});
        }
    }
    if (entries.empty())
        return;
    // The stable sort leaves objects of equal order in the sequence they were found, so ties add
    // no reshuffling of their own between calls.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.order > b.order; });
    const int64_t count = static_cast<int64_t>(entries.size());
    // With 3 entries, index 4 gives 4 % 3 = 1, the second from the top. The count cannot be 0
    // because an empty list has returned above.
    const int64_t at = static_cast<int64_t>(index) % count;
    const int64_t key = entries[static_cast<std::size_t>(at)].key;
    // Undoes the packing: 12032 gives type 2 and id 1203.
    type = static_cast<int32_t>(key % 10);
    id = static_cast<int32_t>(key / 10);
}

std::string UtilTool::GetPinchFaceResourceName(const std::string& path) {
    const auto parts = ParentFolderParts(path);
    std::string out;
    // Joins up to three parts without the underscores: "hair_01_3_y" gives "hair013". A folder
    // with fewer parts gives what there is.
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
        out += parts[i];
    return out;
}

std::string UtilTool::GetPinchFaceResourceHuZiName(const std::string& path, std::string& groupID) {
    const auto parts = ParentFolderParts(path);
    // The third part is handed out separately instead of being joined: "hair_01_3_y" gives the
    // name "hair01" and the group "3". The group is overwritten with an empty text when there is
    // no third part, so no earlier value remains.
    groupID = parts.size() > 2 ? parts[2] : std::string();
    std::string out;
    for (std::size_t i = 0; i < parts.size() && i < 2; ++i)
        out += parts[i];
    return out;
}

int32_t UtilTool::GetPinchFaceResourceColorType(const std::string& path) {
    const auto parts = ParentFolderParts(path);
    // Only a fourth part that is exactly "y" gives 1, so "hair_01_3_y" yields 1 while "hair_01_3"
    // and "hair_01_3_Y" yield 0. The size is tested first because shorter names have no element 3.
    return parts.size() >= 4 && parts[3] == "y" ? 1 : 0;
}

}  // namespace TesselFrameWork
