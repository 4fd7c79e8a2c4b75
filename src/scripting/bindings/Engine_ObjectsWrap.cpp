// The engine's scene and asset classes that framework members take or give
// (module Engine): records with their base chain, so a handle of a derived
// class passes where its base is asked for, and a few read-only facts; the UI
// system's 8-bit colour and vertex as value types. The engine bindings proper
// extend these records; the transform, the camera and the rectangle transform
// have their own (EngineTransformWrap, ...).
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
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/UIVertexValues.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// The vertex builder's triangle stream into and out of a script's list.
void GetUIVertexStream(Engine::VertexHelper& vertices, UIVertexList& stream) {
    vertices.GetUIVertexStream(stream);
}
void AddUIVertexTriangleStream(Engine::VertexHelper& vertices, const UIVertexList& stream) {
    vertices.AddUIVertexTriangleStream(stream);
}
int32_t CurrentVertCount(Engine::VertexHelper* vertices) {
    return vertices->currentVertCount();
}

Engine::Color32 NewColor32() {
    return {};
}
Engine::Color32 NewColor32With(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r, g, b, a};
}

}  // namespace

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
    // The UI system's 8-bit colour and vertex: value types (each pass is a
    // copy). A channel given as a number is cut toward zero to its low 8 bits.
    ClassBinder<Engine::Color32>(L, "Color32")
        .Constructors(Form<&NewColor32>(), Form<&NewColor32With>())
        .Var<&Engine::Color32::r>("r")
        .Var<&Engine::Color32::g>("g")
        .Var<&Engine::Color32::b>("b")
        .Var<&Engine::Color32::a>("a");
    ClassBinder<Engine::UIVertex>(L, "UIVertex")
        .ValueConstructor()
        .Var<&Engine::UIVertex::position>("position")
        .Var<&Engine::UIVertex::normal>("normal")
        .Var<&Engine::UIVertex::tangent>("tangent")
        .Var<&Engine::UIVertex::color>("color")
        .Var<&Engine::UIVertex::uv0>("uv0")
        .Var<&Engine::UIVertex::uv1>("uv1")
        .Var<&Engine::UIVertex::uv2>("uv2")
        .Var<&Engine::UIVertex::uv3>("uv3");
    // What the mesh effects' ModifyMesh takes.
    ClassBinder<Engine::Mesh, Engine::Object>(L, "Mesh");
    ClassBinder<Engine::VertexHelper>(L, "VertexHelper")
        .Function<&GetUIVertexStream>("GetUIVertexStream")
        .Function<&AddUIVertexTriangleStream>("AddUIVertexTriangleStream")
        .VarGlue("currentVertCount", &SelfGet<Engine::VertexHelper, &CurrentVertCount>, nullptr);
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
