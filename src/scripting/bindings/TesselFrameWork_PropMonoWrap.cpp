// TesselFrameWork.PropMono: the story prop component (its record, pick
// collider and brightness). A malformed record raises a script error from
// Init after the id is stored.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "characters/components/PropMono.h"
#include "platform/binding/ClassBinder.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

void Init(PropMono* p, int32_t instanceId, std::optional<std::vector<uint8_t>> property,
          Engine::GameObject* resObj) {
    // An absent record becomes a null pointer, while an empty one arrives as a valid pointer to
    // zero bytes, so Init can tell them apart. The pointer refers to this call's own parameter and
    // dies with it: code that needs the record after Init returns must copy it.
    p->Init(instanceId, property ? &*property : nullptr, resObj);
}
void SetPolygonCollider(PropMono* p, Engine::Vector2 offset,
                        std::optional<std::vector<Engine::Vector2>> points) {
    // Here absent points and an empty list give the same result, an empty vector, unlike the
    // record in Init, where the two stay distinct.
    p->SetPolygonCollider(offset, points ? *points : std::vector<Engine::Vector2>());
}
Engine::GameObject* GetColliderObj(PropMono* p) {
    // The member is a wrapper around the object, so the plain pointer has to be taken out of it
    // for the script.
    return p->ColliderObj.Get();
}
void SetColliderObj(PropMono* p, Engine::GameObject* object) {
    p->ColliderObj = object;
}

}  // namespace

void TesselFrameWork_PropMonoWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Pivot is read from the field but written through SetPivot, so a script's assignment runs
    // that method instead of just storing the value. InsID, Property and Render are bound for
    // reading alone.
    ClassBinder<PropMono, Engine::Component>(L, "PropMono")
        .Function<&Init>("Init")
        .Function<&PropMono::RefreshCollider>("RefreshCollider")
        .Function<&PropMono::CopyCollider>("CopyCollider")
        .Function<&SetPolygonCollider>("SetPolygonCollider")
        .Function<&PropMono::SetSpriteCollider>("SetSpriteCollider")
        .Function<&PropMono::SetBrightness>("SetBrightness")
        .Function<&PropMono::SetBrightnessColor>("SetBrightnessColor")
        .Function<&PropMono::RefreshBrightness>("RefreshBrightness")
        .Function<&PropMono::SetMaterial>("SetMaterial")
        .Function<&PropMono::RefreshBrightnessColor>("RefreshBrightnessColor")
        .VarGlue("ColliderObj", &SelfGet<PropMono, &GetColliderObj>,
                 &SelfSet<PropMono, Engine::GameObject*, &SetColliderObj>)
        .ReadOnly<&PropMono::InsID>("InsID")
        .ReadOnly<&PropMono::Property>("Property")
        .Var<&PropMono::Pivot, &PropMono::SetPivot>("Pivot")
        .ReadOnly<&PropMono::Render>("Render");
}

}  // namespace TesselFrameWork
