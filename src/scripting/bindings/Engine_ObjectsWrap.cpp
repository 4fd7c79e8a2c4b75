// The engine's scene and asset classes that framework members take or give
// (module Engine): records with their base chain, so a handle of a derived
// class passes where its base is asked for, and a few read-only facts; the UI
// system's 8-bit colour and vertex as value types. The engine bindings proper
// extend these records; the transform, the camera and the rectangle transform
// have their own (EngineTransformWrap, ...). A class listed without members
// keeps its place, name and base until its binding is built.
#include <typeinfo>

#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/archive/Asset.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/binding/ClassBinder.h"
#include "platform/device/DeviceFacts.h"
#include "platform/input/Input.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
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

// A component's scene object and transform: what calls that take an object
// accept, reached from what a script holds.
void Engine_ComponentWrap::Register(lua_State* L) {
    Engine::Binding::ClassBinder<Engine::Component, Engine::Object>(L, "Component")
        .ReadOnly<&Engine::Component::gameObject>("gameObject")
        .ReadOnly<&Engine::Component::transform>("transform");
}

void Engine_MaterialWrap::Register(lua_State* L) {
    Engine::Binding::ClassBinder<Engine::Material, Engine::Object>(L, "Material");
}

// The root module's classes from the 6th to the 26th. Shader, MeshFilter,
// CanvasGroup, CanvasRenderer, TextAsset and ParticleSystem have no members
// bound yet.
void Engine_ObjectsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<Engine::Object>(L, "Object").ReadOnly<&Engine::Object::Name>("name");
    ClassBinder<Engine::GameObject, Engine::Object>(L, "GameObject")
        .ReadOnly<&Engine::GameObject::ActiveSelf>("activeSelf")
        .ReadOnly<&Engine::GameObject::ActiveInHierarchy>("activeInHierarchy");
    ClassBinder<Engine::Texture, Engine::Object>(L, "Texture")
        .ReadOnly<&Engine::Texture::width>("width")
        .ReadOnly<&Engine::Texture::height>("height");
    ClassBinder<Engine::Texture2D, Engine::Texture>(L, "Texture2D");
    ClassBinder<Engine::RenderTexture, Engine::Texture>(L, "RenderTexture");
    ClassBinder<Engine::Sprite, Engine::Object>(L, "Sprite");
    ClassBinder<Engine::Shader>(L, "Shader");
    // What the mesh effects' ModifyMesh takes.
    ClassBinder<Engine::Mesh, Engine::Object>(L, "Mesh");
    ClassBinder<Engine::MeshFilter, Engine::Component>(L, "MeshFilter");
    ClassBinder<Engine::Renderer, Engine::Component>(L, "Renderer");
    ClassBinder<Engine::MeshRenderer, Engine::Renderer>(L, "MeshRenderer");
    ClassBinder<Engine::SpriteRenderer, Engine::Renderer>(L, "SpriteRenderer");
    ClassBinder<Engine::Canvas, Engine::Component>(L, "Canvas");
    ClassBinder<Engine::CanvasGroup, Engine::Component>(L, "CanvasGroup");
    ClassBinder<Engine::CanvasRenderer, Engine::Component>(L, "CanvasRenderer");
    ClassBinder<Engine::TextAsset>(L, "TextAsset");
    ClassBinder<Engine::AudioClip, Engine::Object>(L, "AudioClip")
        .ReadOnly<&Engine::AudioClip::length>("length");
    ClassBinder<Engine::AudioSource, Engine::Component>(L, "AudioSource")
        .ReadOnly<&Engine::AudioSource::clip>("clip")
        .ReadOnly<&Engine::AudioSource::time>("time")
        .ReadOnly<&Engine::AudioSource::isPlaying>("isPlaying")
        .Var<&Engine::AudioSource::volume>("volume")
        .Var<&Engine::AudioSource::loop>("loop");
    ClassBinder<Engine::Animator, Engine::Component>(L, "Animator");
    // The UI system's 8-bit colour: a value type (each pass is a copy). A
    // channel given as a number is cut toward zero to its low 8 bits.
    ClassBinder<Engine::Color32>(L, "Color32")
        .Constructors(Form<&NewColor32>(), Form<&NewColor32With>())
        .Var<&Engine::Color32::r>("r")
        .Var<&Engine::Color32::g>("g")
        .Var<&Engine::Color32::b>("b")
        .Var<&Engine::Color32::a>("a");
    ClassBinder<Engine::ParticleSystem, Engine::Component>(L, "ParticleSystem");
}

// The root module's classes after the rectangle transform: the UI vertex and a
// rectangle's insets as values, the 2D colliders (no members yet) and the
// particle renderer.
void Engine_ObjectsTailWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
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
    // A rectangle's four insets (a value: each pass is a copy), as a grid's padding.
    ClassBinder<Engine::RectOffset>(L, "RectOffset")
        .ValueConstructor()
        .Var<&Engine::RectOffset::left>("left")
        .Var<&Engine::RectOffset::right>("right")
        .Var<&Engine::RectOffset::top>("top")
        .Var<&Engine::RectOffset::bottom>("bottom");
    ClassBinder<Engine::BoxCollider2D, Engine::Component>(L, "BoxCollider2D");
    ClassBinder<Engine::CircleCollider2D, Engine::Component>(L, "CircleCollider2D");
    ClassBinder<Engine::PolygonCollider2D, Engine::Component>(L, "PolygonCollider2D");
    ClassBinder<Engine::ParticleSystemRenderer, Engine::Renderer>(L, "ParticleSystemRenderer");
}

// The engine's static facts: no functions bound yet.
void Engine_StaticLibrariesWrap::Register(lua_State* L) {
    using Engine::Binding::StaticLibraryBinder;
    StaticLibraryBinder(L, typeid(Engine::Application), "Application");
    StaticLibraryBinder(L, typeid(Engine::Time), "Time");
    StaticLibraryBinder(L, typeid(Engine::Screen), "Screen");
    StaticLibraryBinder(L, typeid(Engine::Input), "Input");
    StaticLibraryBinder(L, typeid(Engine::Physics2D), "Physics2D");
}

// The mesh effects' vertex builder (module Engine.UI).
void Engine_UI_VertexHelperWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<Engine::VertexHelper>(L, "VertexHelper")
        .Function<&GetUIVertexStream>("GetUIVertexStream")
        .Function<&AddUIVertexTriangleStream>("AddUIVertexTriangleStream")
        .VarGlue("currentVertCount", &SelfGet<Engine::VertexHelper, &CurrentVertCount>, nullptr);
}

}  // namespace TesselFrameWork
