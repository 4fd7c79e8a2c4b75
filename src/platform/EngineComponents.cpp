// The one place that names every engine component for the template loader:
// it sits above the engine folders it registers, so the registry itself
// depends on none of them.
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
    UI::RegisterUIComponents();
    ComponentType<BoxCollider2D>("BoxCollider2D");
    ComponentType<CircleCollider2D>("CircleCollider2D").Field("radius", &CircleCollider2D::radius);
    ComponentType<PolygonCollider2D>("PolygonCollider2D");
    ComponentType<AudioSource>("AudioSource")
        .Field("loop", &AudioSource::loop)
        .Field("volume", &AudioSource::volume)
        .Field("spread", &AudioSource::spread)
        .Field("playOnAwake", &AudioSource::playOnAwake);
    ComponentType<Animator>("Animator").Field("speed", &Animator::speed);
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
