// The engine's scene and asset classes that framework members take or give
// (module Engine): records with their base chain, so a handle of a derived
// class passes where its base is asked for, and a few read-only facts. The
// engine bindings proper extend these records; the transform, the camera and
// the rectangle transform have their own (EngineTransformWrap, ...).
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/binding/ClassBinder.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutMath.h"
#include "platform/ui/VertexHelper.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void Engine_ObjectsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<Engine::Object>(L, "Object").ReadOnly<&Engine::Object::Name>("name");
    ClassBinder<Engine::GameObject, Engine::Object>(L, "GameObject");
    // A component's scene object and transform: what calls that take an
    // object accept, reached from what a script holds.
    ClassBinder<Engine::Component, Engine::Object>(L, "Component")
        .ReadOnly<&Engine::Component::gameObject>("gameObject")
        .ReadOnly<&Engine::Component::transform>("transform");
    ClassBinder<Engine::Texture, Engine::Object>(L, "Texture")
        .ReadOnly<&Engine::Texture::width>("width")
        .ReadOnly<&Engine::Texture::height>("height");
    ClassBinder<Engine::Texture2D, Engine::Texture>(L, "Texture2D");
    ClassBinder<Engine::RenderTexture, Engine::Texture>(L, "RenderTexture");
    ClassBinder<Engine::Sprite, Engine::Object>(L, "Sprite");
    ClassBinder<Engine::Material, Engine::Object>(L, "Material");
    ClassBinder<Engine::Canvas, Engine::Component>(L, "Canvas");
    // What the mesh effects' ModifyMesh takes.
    ClassBinder<Engine::Mesh, Engine::Object>(L, "Mesh");
    ClassBinder<Engine::VertexHelper>(L, "VertexHelper");
    ClassBinder<Engine::UI::BaseMeshEffect, Engine::Component>(L, "BaseMeshEffect");
    ClassBinder<Engine::Renderer, Engine::Component>(L, "Renderer");
    ClassBinder<Engine::SpriteRenderer, Engine::Renderer>(L, "SpriteRenderer");
    ClassBinder<Engine::MeshRenderer, Engine::Renderer>(L, "MeshRenderer");
    ClassBinder<Engine::ParticleSystemRenderer, Engine::Renderer>(L, "ParticleSystemRenderer");
    ClassBinder<Engine::Animator, Engine::Component>(L, "Animator");
    ClassBinder<Engine::AudioClip, Engine::Object>(L, "AudioClip")
        .ReadOnly<&Engine::AudioClip::length>("length");
    ClassBinder<Engine::AudioSource, Engine::Component>(L, "AudioSource")
        .ReadOnly<&Engine::AudioSource::clip>("clip")
        .ReadOnly<&Engine::AudioSource::time>("time")
        .ReadOnly<&Engine::AudioSource::isPlaying>("isPlaying")
        .Var<&Engine::AudioSource::volume>("volume")
        .Var<&Engine::AudioSource::loop>("loop");
    // A rectangle's four insets (a value: each pass is a copy), as a grid's padding.
    ClassBinder<Engine::RectOffset>(L, "RectOffset")
        .ValueConstructor()
        .Var<&Engine::RectOffset::left>("left")
        .Var<&Engine::RectOffset::right>("right")
        .Var<&Engine::RectOffset::top>("top")
        .Var<&Engine::RectOffset::bottom>("bottom");
}

}  // namespace TesselFrameWork
