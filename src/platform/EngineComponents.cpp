// The one place that names every engine component for the template loader:
// it sits above the engine folders it registers, so the registry itself
// depends on none of them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/binding/Looper.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/WorldText.h"

namespace Engine {

namespace {

// An animator's states on layer 0 written in a template as text: entries
// "name:seconds" or "name:seconds:loop" separated by ";", each its own clip
// of that name and length; the first is the default. Refused (false) for an
// entry without a name or with a length that is not a number of at least 0.
bool SetAnimatorStates(Component& component, const FieldValue& value) {
    // Another component type, or a value that is not text, is refused before anything is built.
    auto* animator = dynamic_cast<Animator*>(&component);
    const std::string* text = std::get_if<std::string>(&value);
    if (!animator || !text)
        return false;
    // The controller is filled on the side and handed over after the last entry, so a refused text
    // leaves the animator as it was.
    auto controller = RuntimeAnimatorController::Create("states");
    std::size_t start = 0;
    while (start <= text->size()) {
        // Without a further ";" the search gives npos, which is cut to the text's size, and the
        // next start lies past the end and stops the loop. For "idle:1:loop;hit:0.5" (19
        // characters) the entries end at 11 and 19, and start becomes 12 and then 20.
        const std::size_t end = std::min(text->find(';', start), text->size());
        const std::string entry = text->substr(start, end - start);
        start = end + 1;
        // Empty entries are skipped, so a trailing ";" is allowed, and an empty text installs a
        // controller without states.
        if (entry.empty())
            continue;
        const std::size_t colon = entry.find(':');
        if (colon == 0 || colon == std::string::npos)
            return false;
        const std::string name = entry.substr(0, colon);
        const std::string rest = entry.substr(colon + 1);
        const std::size_t second = rest.find(':');
        // With no second colon the count is npos and the whole rest is taken as the length.
        const std::string seconds = rest.substr(0, second);
        char* parsed = nullptr;
        const float length = std::strtof(seconds.c_str(), &parsed);
        // The number must use up the whole text: "1s" stops at the "s" and is refused. The negated
        // comparison also catches NaN, and the last test refuses infinity, which an overflow such
        // as "1e99" also yields.
        if (seconds.empty() || parsed != seconds.c_str() + seconds.size() || !(length >= 0) ||
            !std::isfinite(length))
            return false;
        // Just the exact word "loop" makes the state loop; any other third part is accepted and
        // ignored.
        const bool loop = second != std::string::npos && rest.substr(second + 1) == "loop";
        controller->AddState(0, {name, AnimationClip::Create(name, length), loop, 1});
    }
    animator->SetRuntimeAnimatorController(controller);
    return true;
}

}  // namespace

// Links the names used in templates to component types and their values. Property is given a
// setter, so whatever the setter does besides storing also happens on loading, while Field is
// given the data member itself. The strings are independent of the C++ names: renaming a member is
// harmless to templates, but changing a string breaks those that use it.
void ComponentRegistry::RegisterEngineComponents() {
    ComponentType<Binding::Looper>("Looper");
    ComponentType<Camera>("Camera")
        .Property("orthographic", &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::SetOrthographicSize)
        .Property("fieldOfView", &Camera::SetFieldOfView)
        .Property("aspect", &Camera::SetAspect)
        .Property("nearClipPlane", &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::SetFarClipPlane);
    ComponentType<SpriteRenderer>("SpriteRenderer")
        .Property("sortingOrder", &SpriteRenderer::SetSortingOrder)
        .Property("flipX", &SpriteRenderer::SetFlipX)
        .Property("flipY", &SpriteRenderer::SetFlipY);
    ComponentType<MeshRenderer>("MeshRenderer").Property("sortingOrder", &MeshRenderer::SetSortingOrder);
    ComponentType<MeshFilter>("MeshFilter");
    // The UI components are registered by their own function, which keeps their list out of this
    // one.
    UI::RegisterUIComponents();
    ComponentType<BoxCollider2D>("BoxCollider2D");
    // The radius is the one value of the three colliders that is bound here; the box and polygon
    // colliders are registered by name alone.
    ComponentType<CircleCollider2D>("CircleCollider2D").Field("radius", &CircleCollider2D::radius);
    ComponentType<PolygonCollider2D>("PolygonCollider2D");
    ComponentType<AudioSource>("AudioSource")
        .Field("loop", &AudioSource::loop)
        .Field("volume", &AudioSource::volume)
        .Field("spread", &AudioSource::spread)
        .Field("playOnAwake", &AudioSource::playOnAwake);
    ComponentType<Animator>("Animator").Field("speed", &Animator::speed);
    // The states come as one text that must be parsed into a controller, so they are bound to a
    // function that can refuse the value, instead of a member or a plain setter.
    ComponentRegistry::AddField("Animator", "states", &SetAnimatorStates);
    ComponentType<Animation>("Animation").Field("playAutomatically", &Animation::playAutomatically);
    ComponentType<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("startLifetimeMultiplier", &ParticleSystem::startLifetimeMultiplier)
        .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("loop", &ParticleSystem::loop)
        .Field("shapeScale", &ParticleSystem::shapeScale);
    ComponentType<ParticleSystemRenderer>("ParticleSystemRenderer")
        .Property("sortingOrder", &ParticleSystemRenderer::SetSortingOrder);
    ComponentType<WorldText>("WorldText")
        .Property("text", &WorldText::SetText)
        .Property("font", &WorldText::SetFontByName)
        .Property("fontSize", &WorldText::SetFontSize)
        .Property("richText", &WorldText::SetRichText)
        .Property("enableWordWrapping", &WorldText::SetEnableWordWrapping)
        .Property("maxVisibleCharacters", &WorldText::SetMaxVisibleCharacters);
}

}  // namespace Engine
