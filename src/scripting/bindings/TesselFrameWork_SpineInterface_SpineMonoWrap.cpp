// TesselFrameWork.SpineInterface.SpineMono: the story character component
// (set-up, the pools' reset, destruction, texture records, dressing, part
// colours and brightness, run-time animations, sprites, bones, hidden slots
// and the character's fields).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/components/SpineMono.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/archive/Asset.h"
#include "platform/binding/ClassBinder.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/ScriptJsonMap.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using SpineInterface::SpineMono;
using Names = std::optional<std::vector<std::string>>;
using Textures = std::vector<std::shared_ptr<Engine::Texture>>;
using Materials = std::vector<std::shared_ptr<Engine::Material>>;

// Exposes a story character to scripts. Register ties each script name either to a SpineMono
// member or to one of the small functions here, which take the component as m, convert the
// arguments and forward the call. The adapters serve overloaded names, property pairs, and
// arguments that scripts send as optional values or handles but the component takes as pointers.
// They keep no state: whatever lasts is held by the component or by the handles given out.
void InitSkeleton(SpineMono* m, bool isUI, SpineMono* same, const std::optional<std::string>& resId) {
    m->InitSkeleton(isUI, same, resId);
}
void Revert(SpineMono* m, Engine::Transform* parent, int32_t layer) {
    m->Revert(parent, layer);
}
void Dispos(SpineMono* m) {
    m->Dispos();
}
float Unload(SpineMono* m) {
    return m->Unload();
}
float Destroy(SpineMono* m) {
    return m->Destroy();
}
float DestroyAll(SpineMono* m) {
    return m->DestroyAll();
}
// The record as a handle of its own copy: a script may keep it past the record.
std::shared_ptr<SpineMono::SpineWebData> AddTexture(SpineMono* m, const std::string& url,
                                                    std::shared_ptr<Engine::Texture> texture) {
    // The optional is empty when the component gives back no record; the script then receives a
    // null handle and has to check for it. Otherwise the new handle holds a copy, so assigning a
    // field on it leaves the component's record as it was.
    std::optional<SpineMono::SpineWebData> record = m->AddTexture(url, texture);
    return record ? std::make_shared<SpineMono::SpineWebData>(*record) : nullptr;
}

// AddAtlas: the atlas and its materials; atlas text; the binary atlas record.
std::shared_ptr<Spine::Scene::SpineAtlasAsset> AddReadyAtlas(SpineMono* m,
                                                             std::shared_ptr<Spine::Atlas> atlas,
                                                             const Materials& materials) {
    // Of the three AddAtlas forms this is the one that returns something, the resulting asset.
    return m->AddAtlas(atlas, materials);
}
void AddTextAtlas(SpineMono* m, const std::string& name, std::shared_ptr<Engine::TextAsset> data,
                  const Textures& textures, float scale) {
    m->AddAtlas(name, data, textures, scale);
}
void AddBinaryAtlas(SpineMono* m, const std::string& name, const std::vector<uint8_t>& data,
                    const Textures& textures, float scale) {
    // Passing the address of the bytes selects the overload for binary data. The pointer refers to
    // the caller's argument, so it holds for the length of this call.
    m->AddAtlas(name, &data, textures, scale);
}
void RefreshSkin(SpineMono* m, const Names& skins, bool repack, int32_t maxAtlasSize) {
    // Nil and an empty list stay distinct: nil arrives as a null pointer, while an empty list
    // arrives as a pointer to a vector with no names.
    m->RefreshSkin(skins ? &*skins : nullptr, repack, maxAtlasSize);
}
void AsyncRefreshSkin(SpineMono* m, const Names& skins, bool repack, int32_t maxAtlasSize,
                      std::function<void()> onComplete) {
    // Nil becomes a null pointer, as in RefreshSkin. The list belongs to the caller's argument, so
    // work that goes on after this call returns cannot rely on the pointer.
    m->AsyncRefreshSkin(skins ? &*skins : nullptr, repack, maxAtlasSize, onComplete);
}
void MutexAtlas(SpineMono* m, std::shared_ptr<Spine::RegionTable> regions) {
    // The component takes the table by reference, so a null handle must be stopped here; it leaves
    // the call without effect.
    if (regions)
        m->MutexAtlas(*regions);
}
void ConstraintAtlas(SpineMono* m, const std::vector<std::shared_ptr<Spine::Atlas>>& atlases) {
    m->ConstraintAtlas(atlases);
}
// A list (a sequence) has no effect; a map adds its skins.
void AddSkinTable(SpineMono* m, const std::string& name, const ScriptJsonMap& json) {
    // The pointer is tested before IsObject is called on it, and the script gets no signal when
    // the value is turned down.
    if (json.value && json.value->IsObject())
        m->AddSkin(name, *json.value);
}
// Takes the skin from another character and, unlike the table form, reports a bool back to the
// script.
bool AddSkinOf(SpineMono* m, const std::string& name, SpineMono* other) {
    return m->AddSkin(name, other);
}

// Part colours.
void SetAtlasColor1(SpineMono* m, const std::string& name, Engine::Color light, Engine::Color back) {
    m->SetAtlasColor(name, light, back);
}
// The number of colours tells the three SetAtlasColor forms apart: two are light and back, three
// split light into lightR and lightG, and four add lightB. The back colour stays last in each.
void SetAtlasColor2(SpineMono* m, const std::string& name, Engine::Color lightR, Engine::Color lightG,
                    Engine::Color back) {
    m->SetAtlasColor(name, lightR, lightG, back);
}
void SetAtlasColor3(SpineMono* m, const std::string& name, Engine::Color lightR, Engine::Color lightG,
                    Engine::Color lightB, Engine::Color back) {
    m->SetAtlasColor(name, lightR, lightG, lightB, back);
}
void RefreshUIPartColor(SpineMono* m, std::shared_ptr<Engine::Material> material,
                        std::shared_ptr<Engine::Texture> texture) {
    // The component gets bare pointers, and the handles keep both objects alive just for this
    // call. A null handle passes on as a null pointer.
    m->RefreshUIPartColor(material.get(), texture.get());
}

// Run-time animations: a binary record (nil: the callback at once), or the
// animation another character holds under the key.
void AddAnimationBytes(SpineMono* m, const std::string& name, const std::optional<std::vector<uint8_t>>& data,
                       std::function<void()> callback, int32_t ver) {
    // The bytes are copied into a shared, constant array because data refers to the caller's
    // argument; the array can then outlive this call for as long as someone holds it. Nil passes a
    // null pointer instead.
    m->AddAnimation(name, data ? std::make_shared<const ByteArray>(*data) : nullptr, callback, ver);
}
// Takes no callback: the result comes back as the returned bool.
bool AddAnimationFrom(SpineMono* m, const std::string& name, SpineMono* other, int32_t ver) {
    return m->AddAnimation(name, other, ver);
}
void AddAnimationJson(SpineMono* m, const std::string& name, const std::optional<ScriptJsonMap>& json,
                      std::function<void()> callback) {
    // Nil and a map whose value is null both reach the component as a null pointer. The pointer is
    // borrowed from the argument, which still owns the JSON value.
    m->AddAnimationJson(name, json ? json->value.get() : nullptr, callback);
}
void HideSlot(SpineMono* m, const Names& slotNames) {
    // As with skin names, nil becomes a null pointer and an empty list becomes a pointer to an
    // empty vector.
    m->HideSlot(slotNames ? &*slotNames : nullptr);
}

// Properties.
Spine::Scene::SkeletonDataAsset* GetDataAsset(SpineMono* m) {
    return m->DataAsset();
}
std::shared_ptr<Spine::SkeletonData> GetSkeletonData(SpineMono* m) {
    return m->SkeletonData();
}
// The component uses one name for both reading and writing this property, so the getter and setter
// need separate functions to be bound as a pair.
void SetSkeletonData(SpineMono* m, std::shared_ptr<Spine::SkeletonData> data) {
    m->SkeletonData(std::move(data));
}
Spine::Skeleton* GetSkeleton(SpineMono* m) {
    return m->Skeleton();
}
Spine::AnimationState* GetAnimationState(SpineMono* m) {
    return m->AnimationState();
}
Engine::Component* GetSkeletonAnimation(SpineMono* m) {
    return m->SkeletonAnimation();
}
Engine::MeshRenderer* GetMeshRenderer(SpineMono* m) {
    return m->MeshRenderer();
}
void SetMeshRenderer(SpineMono* m, Engine::MeshRenderer* renderer) {
    m->MeshRenderer(renderer);
}
std::map<std::string, SpineMono::SpineWebData>* GetSpineWebDatas(SpineMono* m) {
    // Hands out the address of the component's own map, not a copy, so scripts see later changes
    // to it. The pointer is good only while the component exists.
    return &m->spineWebDatas;
}
bool GetIsCanPick(SpineMono* m) {
    return m->IsCanPick();
}
void SetIsCanPick(SpineMono* m, bool pick) {
    m->IsCanPick(pick);
}
// Registered without a getter, so scripts can set this property but not read it.
void SetNeedRefreshColor(SpineMono* m, bool refresh) {
    m->NeedRefreshColor(refresh);
}
Engine::GameObject* GetColliderObj(SpineMono* m) {
    // The field holds a wrapper around the object; Get yields the bare pointer that scripts
    // receive, and the setter below assigns from one.
    return m->ColliderObj.Get();
}
void SetColliderObj(SpineMono* m, Engine::GameObject* object) {
    m->ColliderObj = object;
}

}  // namespace

// The strings are the interface scripts depend on, whatever the C++ side is called, so
// "ClearAniamtion" must stay spelled that way. VarGlue takes a getter and then a setter, and
// nullptr leaves that direction out: spineWebDatas, DataAsset, Skeleton, SkeletonAnimation and
// AnimationState can be read but not assigned. SkeletonData, MeshRenderer, ColliderObj and
// IsCanPick have both.
void TesselFrameWork_SpineInterface_SpineMonoWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Values in Form fill omitted trailing arguments, so they must follow the function's parameter
    // order. RefreshSkin(names) runs with repack false and maxAtlasSize 1024, and
    // RefreshSkin(names, true) still gets 1024. AsyncRefreshSkin adds an empty callback to the
    // same two defaults. Where several forms share a name, the arguments decide:
    // AddAnimation(name, other) with a character goes to AddAnimationFrom with ver 0, while bytes
    // go to AddAnimationBytes with an empty callback and ver 0.
    ClassBinder<SpineMono, RegenerantMono>(L, "SpineMono")
        .Overloads("InitSkeleton",
                   Form<&InitSkeleton>(static_cast<SpineMono*>(nullptr), std::optional<std::string>()))
        .Function<&SpineMono::GetModelType>("GetModelType")
        .Function<&SpineMono::IsValid>("IsValid")
        .Function<&Revert>("Revert")
        .Function<&Dispos>("Dispos")
        .Function<&Unload>("Unload")
        .Function<&DestroyAll>("DestroyAll")
        .Function<&Destroy>("Destroy")
        .Overloads("AddTexture", Form<&AddTexture>(std::shared_ptr<Engine::Texture>()))
        .Function<&SpineMono::RemoveTexture>("RemoveTexture")
        .Function<&SpineMono::IsRemoveTexture>("IsRemoveTexture")
        .Overloads("UnlockAll", Form<&SpineMono::UnlockAll>(true))
        .Overloads("AddAtlas", Form<&AddReadyAtlas>(), Form<&AddTextAtlas>(1.0f), Form<&AddBinaryAtlas>(1.0f))
        .Function<&SpineMono::GetAtlas>("GetAtlas")
        .Function<&MutexAtlas>("MutexAtlas")
        .Function<&SpineMono::RefreshSlots>("RefreshSlots")
        .Function<&ConstraintAtlas>("ConstraintAtlas")
        .Overloads("AddSkin", Form<&AddSkinTable>(), Form<&AddSkinOf>())
        .Function<&SpineMono::GetPreviewColor>("GetPreviewColor")
        .Overloads("SetAtlasColor", Form<&SetAtlasColor1>(), Form<&SetAtlasColor2>(), Form<&SetAtlasColor3>())
        .Function<&SpineMono::ClearAtlasColor>("ClearAtlasColor")
        .Function<&SpineMono::ClearAllAtlasColor>("ClearAllAtlasColor")
        .Function<&SpineMono::RefreshPartColor>("RefreshPartColor")
        .Function<&SpineMono::RefreshRendererColor>("RefreshRendererColor")
        .Function<&RefreshUIPartColor>("RefreshUIPartColor")
        .Function<&SpineMono::CreateUIMaterial>("CreateUIMaterial")
        .Overloads("AddAnimation", Form<&AddAnimationBytes>(std::function<void()>(), int32_t{0}),
                   Form<&AddAnimationFrom>(int32_t{0}))
        .Function<&SpineMono::AddAnimationTxt>("AddAnimationTxt")
        .Function<&AddAnimationJson>("AddAnimationJson")
        .Overloads("GetAnimation", Form<&SpineMono::GetAnimation>(int32_t{0}))
        .Function<&SpineMono::SetBonePosition>("SetBonePosition")
        .Function<&SpineMono::SetBoneRotation>("SetBoneRotation")
        .Function<&SpineMono::SetBoneScale>("SetBoneScale")
        .Function<&SpineMono::ResetCustomBones>("ResetCustomBones")
        .Overloads("AddSprite", Form<&SpineMono::AddSprite>(1.0f))
        .Function<&SpineMono::RemoveSprite>("RemoveSprite")
        .Function<&SpineMono::RemoveAllSprite>("RemoveAllSprite")
        .Function<&SpineMono::MoveSpritePosition>("MoveSpritePosition")
        .Function<&SpineMono::MoveSpriteRotation>("MoveSpriteRotation")
        .Function<&SpineMono::MoveSpriteScale>("MoveSpriteScale")
        .Function<&SpineMono::UpdateSkin>("UpdateSkin")
        .Function<&SpineMono::IsFlatfoot>("IsFlatfoot")
        .Overloads("RefreshSkin", Form<&RefreshSkin>(false, int32_t{1024}))
        .Function<&SpineMono::SetBrightness>("SetBrightness")
        .Function<&SpineMono::SetBrightnessColor>("SetBrightnessColor")
        .Function<&SpineMono::RefreshBrightness>("RefreshBrightness")
        .Function<&SpineMono::RefreshRendererBrightness>("RefreshRendererBrightness")
        .Function<&SpineMono::RefreshBrightnessColor>("RefreshBrightnessColor")
        .Function<&SpineMono::RefreshRendererBrightnessColor>("RefreshRendererBrightnessColor")
        .Function<&SpineMono::SetBoneIgnoreTSR>("SetBoneIgnoreTSR")
        .Function<&SpineMono::ClearBoneIgnoreTSR>("ClearBoneIgnoreTSR")
        .Function<&SpineMono::ClearAniamtion>("ClearAniamtion")
        .Overloads("AsyncRefreshSkin", Form<&AsyncRefreshSkin>(false, int32_t{1024}, std::function<void()>()))
        .Function<&HideSlot>("HideSlot")
        .Var<&SpineMono::isChange>("isChange")
        .Var<&SpineMono::isUI>("isUI")
        .Var<&SpineMono::skinNames>("skinNames")
        .Var<&SpineMono::originalNames>("originalNames")
        .Var<&SpineMono::isCombine>("isCombine")
        .Var<&SpineMono::isPassersRole>("isPassersRole")
        .Var<&SpineMono::isCostar>("isCostar")
        .Var<&SpineMono::isRefreshing>("isRefreshing")
        .VarGlue("spineWebDatas", &SelfGet<SpineMono, &GetSpineWebDatas>, nullptr)
        .VarGlue("ColliderObj", &SelfGet<SpineMono, &GetColliderObj>,
                 &SelfSet<SpineMono, Engine::GameObject*, &SetColliderObj>)
        .Var<&SpineMono::ModelType>("ModelType")
        .Var<&SpineMono::roleId>("roleId")
        .Var<&SpineMono::suit_id>("suit_id")
        .Var<&SpineMono::sceneName>("sceneName")
        .Var<&SpineMono::PreviewColorVar>("PreviewColorVar")
        .VarGlue("DataAsset", &SelfGet<SpineMono, &GetDataAsset>, nullptr)
        .VarGlue("SkeletonData", &SelfGet<SpineMono, &GetSkeletonData>,
                 &SelfSet<SpineMono, std::shared_ptr<Spine::SkeletonData>, &SetSkeletonData>)
        .VarGlue("Skeleton", &SelfGet<SpineMono, &GetSkeleton>, nullptr)
        .VarGlue("MeshRenderer", &SelfGet<SpineMono, &GetMeshRenderer>,
                 &SelfSet<SpineMono, Engine::MeshRenderer*, &SetMeshRenderer>)
        .VarGlue("SkeletonAnimation", &SelfGet<SpineMono, &GetSkeletonAnimation>, nullptr)
        .VarGlue("AnimationState", &SelfGet<SpineMono, &GetAnimationState>, nullptr)
        .Var<&SpineMono::ModelID>("ModelID")
        .VarGlue("IsCanPick", &SelfGet<SpineMono, &GetIsCanPick>, &SelfSet<SpineMono, bool, &SetIsCanPick>)
        .Var<&SpineMono::IsSeparator>("IsSeparator")
        .VarGlue("NeedRefreshColor", nullptr, &SelfSet<SpineMono, bool, &SetNeedRefreshColor>);
}

}  // namespace TesselFrameWork
