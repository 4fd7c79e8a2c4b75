// Spine.Scene: the skeletal runtime's scene side, one section per class:
// SkeletonRenderer, SkeletonAnimation, SkeletonGraphic, SkeletonDataAsset,
// AtlasAssetBase and SpineAtlasAsset. They register in the sub-module
// Spine.Scene under the names scripts know them by ("Spine.SkeletonRenderer"),
// and Spine holds plain aliases to their class tables, so both paths reach
// one table. Aliases are not registrations.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/runtime/Json.h"
#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/AtlasAssets.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/runtime/scene/SkeletonUtility.h"
#include "platform/archive/Asset.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Runtime.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "scripting/bindings/SkeletalGlue.h"
#include "scripting/bindings/ScriptJsonMap.h"
#include "scripting/bindings/Wraps.h"


namespace TesselFrameWork {

namespace {

using namespace SkeletalGlue;
using Spine::Scene::AtlasAssetBase;
using Spine::Scene::ISkeletonAnimation;
using Spine::Scene::SkeletonAnimation;
using Spine::Scene::SkeletonDataAsset;
using Spine::Scene::SkeletonGraphic;
using Spine::Scene::SkeletonRenderer;
using Spine::Scene::SpineAtlasAsset;
using Atlases = std::vector<std::shared_ptr<AtlasAssetBase>>;

// ---------------------------------------------------------------- SkeletonRenderer

void AwakeOf(SkeletonRenderer* r) {
    // The argument is the overwrite flag. With false, a renderer that is already set up is not
    // asked to rebuild, so a script may call Awake after the component has initialized itself.
    r->Initialize(false);
}
void EnsureCapacityOf(SkeletonRenderer*, int32_t) {}
// A nil prefix arrives as an empty optional and the runtime method is not reached. The separators
// therefore stay as they are even when clear is true: nil does not mean "clear and match nothing".
void SeparatorsStartingWith(SkeletonRenderer* r, std::optional<std::string> startsWith, bool clear,
                            bool updateStringArray) {
    if (startsWith)
        r->FindAndApplySeparatorSlots(*startsWith, clear, updateStringArray);
}
// Shares the script name FindAndApplySeparatorSlots with the prefix version; the type of the first
// argument tells them apart. Both are registered with the trailing defaults clear = true and
// updateStringArray = false.
void SeparatorsByPredicate(SkeletonRenderer* r, std::function<bool(const std::string&)> predicate, bool clear,
                           bool updateStringArray) {
    r->FindAndApplySeparatorSlots(predicate, clear, updateStringArray);
}
// Returns the vector by value, so adding to or removing from the result does not change the
// renderer's separatorSlots. The slot pointers in it still refer to the skeleton's own slots,
// which the vector does not own.
std::vector<Spine::Slot*> RendererSeparators(SkeletonRenderer* r) {
    return r->separatorSlots;
}
// SelfGetter takes a free function whose first parameter is the object, so accessors that are
// methods get a small wrapper like this one.
bool RendererValid(SkeletonRenderer* r) {
    return r->valid();
}
// Serves both script names, "skeleton" and "Skeleton". The raw pointer carries no ownership, so it
// must not outlive the skeleton it points to.
Spine::Skeleton* RendererSkeleton(SkeletonRenderer* r) {
    return r->skeleton();
}
// Backs the read-only "SkeletonDataAsset". The lower-case "skeletonDataAsset" is bound straight to
// the field, so the two script names differ just in case but not in what they allow.
std::shared_ptr<SkeletonDataAsset> RendererAsset(SkeletonRenderer* r) {
    return r->skeletonDataAsset;
}
// NeedRefreshColor is one name for both a getter and a setter in the runtime. This wrapper and the
// next pick one overload each, because the bare member name would be ambiguous as a template
// argument.
bool RefreshColorOf(SkeletonRenderer* r) {
    return r->NeedRefreshColor();
}
void SetRefreshColorOf(SkeletonRenderer* r, bool value) {
    r->NeedRefreshColor(value);
}
void RendererLateUpdate(SkeletonRenderer* r) {
    r->LateUpdate();
}
// Takes a pointer so that a missing settings object can be reported as a SpineException.
// SetMeshSettings works on a reference, and the pointer must be known to be non-null before it is
// dereferenced.
void SetMeshSettingsOf(SkeletonRenderer* r, const Spine::Scene::MeshGeneratorSettings* settings) {
    if (!settings)
        throw Spine::SpineException("settings cannot be null.");
    r->SetMeshSettings(*settings);
}
void BecameVisible(SkeletonRenderer* r) {
    r->OnBecameVisible();
}
void BecameInvisible(SkeletonRenderer* r) {
    r->OnBecameInvisible();
}
// The maps are the renderer's own (handles): their contents change, the
// variables do not.
Spine::Scene::SeparatorBones* SeparatorBonesOf(SkeletonRenderer* r) {
    // The address points into the renderer itself, so it is good for as long as the renderer
    // lives. The same holds for the other getters below that return the address of a member.
    return &r->separatorBones;
}
std::map<std::string, int>* SeparatorOrdersOf(SkeletonRenderer* r) {
    return &r->separatorBoneOrders;
}
Spine::Scene::MaterialOverrides* MaterialOverridesOf(SkeletonRenderer* r) {
    return &r->customMaterialOverride;
}
// Keys are slot addresses, not slot names: an entry applies to one particular Slot object. If the
// skeleton is rebuilt with new slots, entries made for the old ones do not match them.
std::map<const Spine::Slot*, std::shared_ptr<Engine::Material>>* SlotMaterialsOf(SkeletonRenderer* r) {
    return &r->customSlotMaterials;
}
Spine::Scene::SpriteMaskInteractionMaterials* MaskMaterialsOf(SkeletonRenderer* r) {
    return &r->maskMaterials;
}
// Copies the struct into the renderer, so replacing a field of the passed object later has no
// effect here. Null stores a default-constructed set, which is how a script resets the mask
// materials.
void SetMaskMaterialsOf(SkeletonRenderer* r, Spine::Scene::SpriteMaskInteractionMaterials* materials) {
    r->maskMaterials = materials ? *materials : Spine::Scene::SpriteMaskInteractionMaterials();
}
// Reads the id through the runtime's static function at the time of the call and returns it as a
// 32-bit integer. No renderer instance is involved.
int32_t StencilParamId() {
    return SkeletonRenderer::STENCIL_COMP_PARAM_ID();
}
// Turns a compile-time integer into the CompareFunction enum, so scripts receive the enum type and
// not a plain number. Each constant registered below gets its own instantiation, a function
// without parameters.
template <int Value>
Engine::CompareFunction StencilCompare() {
    return static_cast<Engine::CompareFunction>(Value);
}

// The mesh override is a handler list of its own (the render separator adds
// one): script handlers take the instruction by pointer.
Spine::Scene::InstructionDelegate& OverrideList(SkeletonRenderer* r) {
    // Must return a reference. MeshOverrideEvent adds and removes handlers through it, and with a
    // copy a new handler would go into a temporary list and be lost.
    return r->GenerateMeshOverride();
}
using MeshOverrideEvent = DelegateEvent<&OverrideList, void(Spine::Scene::SkeletonRendererInstruction*)>;
using RendererPostProcess = DelegateEvent<&Field<&SkeletonRenderer::OnPostProcessVertices>,
                                          void(Spine::Scene::MeshGeneratorBuffers*)>;
using RendererRebuild = DelegateEvent<&Field<&SkeletonRenderer::OnRebuild>, void(SkeletonRenderer*)>;

// ---------------------------------------------------------------- SkeletonAnimation

SkeletonAnimation* AddToGameObject(Engine::GameObject* object, std::shared_ptr<SkeletonDataAsset> asset) {
    // Checked before anything is added, so a failing call leaves no half-built component behind.
    if (!object)
        throw Spine::SpineException("gameObject cannot be null.");
    // The filter and the mesh renderer are added where missing, so an object that already has them
    // keeps its own with their settings. Both are in place before SkeletonAnimation is added,
    // since it draws through them.
    if (!object->GetComponent<Engine::MeshFilter>())
        object->AddComponent<Engine::MeshFilter>();
    if (!object->GetComponent<Engine::MeshRenderer>())
        object->AddComponent<Engine::MeshRenderer>();
    // There is no lookup first, unlike for the two components above: the call adds a
    // SkeletonAnimation of its own and returns that one.
    auto* animation = object->AddComponent<SkeletonAnimation>();
    // The asset must be assigned before Initialize, which builds the skeleton from it. With the
    // two steps swapped, initialization would find no data.
    animation->skeletonDataAsset = std::move(asset);
    animation->Initialize(false);
    return animation;
}
// Makes a new game object, where AddToGameObject extends an existing one. The asset is taken by
// value and moved on, so passing it through costs no extra reference count change.
SkeletonAnimation* NewAnimationObject(std::shared_ptr<SkeletonDataAsset> asset) {
    return SkeletonAnimation::NewSkeletonAnimationGameObject(std::move(asset));
}
// The step comes from the caller. SkeletonAnimation has no form without arguments here, whereas
// SkeletonGraphic also offers an Update that reads the frame time itself.
void AnimationUpdate(SkeletonAnimation* a, float deltaTime) {
    a->Update(deltaTime);
}
// Initialize and ClearState are registered for SkeletonRenderer as well. Registering them again
// for SkeletonAnimation gives the derived class entries that call through its own type.
void AnimationInitialize(SkeletonAnimation* a, bool overwrite) {
    a->Initialize(overwrite);
}
void AnimationClearState(SkeletonAnimation* a) {
    a->ClearState();
}
void BuildBoneObjectOf(Spine::Scene::SkeletonUtility*, std::string) {}
// Serves both "state" and "AnimationState". The pointer is not owning and both properties have no
// setter, so scripts work on the state but cannot replace it.
Spine::AnimationState* StateOf(SkeletonAnimation* a) {
    return a->state();
}
// AnimationName is overloaded as getter and setter, like NeedRefreshColor above. This wrapper and
// the next select one overload each for the "AnimationName" property.
std::string AnimationNameOf(SkeletonAnimation* a) {
    return a->AnimationName();
}
void SetAnimationNameOf(SkeletonAnimation* a, std::string name) {
    a->AnimationName(name);
}
// M is a handler list member such as UpdateLocal, UpdateWorld or UpdateComplete. SkeletonAnimation
// and SkeletonGraphic share this alias, so handlers receive the common ISkeletonAnimation pointer
// and the same script handler can serve both classes.
template <auto M>
using BonesEvent = DelegateEvent<&Field<M>, void(ISkeletonAnimation*)>;

// ---------------------------------------------------------------- SkeletonGraphic

SkeletonGraphic* NewGraphicObject(std::shared_ptr<SkeletonDataAsset> asset, Engine::Transform* parent,
                                  std::shared_ptr<Engine::Material> material) {
    // The asset and the material are held by value and moved on, while the parent is a plain
    // pointer passed along as it came, without a check here.
    return SkeletonGraphic::NewSkeletonGraphicGameObject(std::move(asset), parent, std::move(material));
}
SkeletonGraphic* AddGraphic(Engine::GameObject* object, std::shared_ptr<SkeletonDataAsset> asset,
                            std::shared_ptr<Engine::Material> material) {
    // Same rule as in AddToGameObject: a null object is refused before any component is added. No
    // mesh filter or mesh renderer is needed, because a graphic draws through the canvas.
    if (!object)
        throw Spine::SpineException("gameObject cannot be null.");
    auto* graphic = object->AddComponent<SkeletonGraphic>();
    // Material and asset both go in before Initialize(false), so that the graphic is set up with
    // them and does not have to be rebuilt afterwards.
    graphic->SetMaterial(std::move(material));
    graphic->skeletonDataAsset = std::move(asset);
    graphic->Initialize(false);
    return graphic;
}
// The frame's update: the frame time (unscaled when asked), nothing while frozen.
void GraphicFrameUpdate(SkeletonGraphic* g) {
    // The freeze test belongs to the form without arguments. GraphicUpdate below makes no such
    // test and hands an explicit step straight to Update, so a script can step a graphic by hand.
    if (g->freeze)
        return;
    // One of the two clocks is chosen on each call, so changing unscaledTime takes effect at the
    // next update without any other step.
    g->Update(g->unscaledTime ? Engine::Time::UnscaledDeltaTime() : Engine::Time::DeltaTime());
}
void GraphicUpdate(SkeletonGraphic* g, float deltaTime) {
    g->Update(deltaTime);
}
void GraphicLateUpdate(SkeletonGraphic* g) {
    g->LateUpdate();
}
// A copy, as for the renderer: changing the returned list does not change which slots separate the
// graphic.
std::vector<Spine::Slot*> GraphicSeparators(SkeletonGraphic* g) {
    return g->separatorSlots;
}
std::shared_ptr<SkeletonDataAsset> GraphicAsset(SkeletonGraphic* g) {
    return g->skeletonDataAsset;
}
std::shared_ptr<Engine::Texture> GraphicTexture(SkeletonGraphic* g) {
    return g->mainTexture();
}
Spine::Skeleton* GraphicSkeleton(SkeletonGraphic* g) {
    return g->Skeleton();
}
// Data() yields a reference, so its address can be taken only once a skeleton exists. Without one
// the result is null, even if a data asset has already been assigned.
Spine::SkeletonData* GraphicData(SkeletonGraphic* g) {
    return g->Skeleton() ? &g->Skeleton()->Data() : nullptr;
}
bool GraphicValid(SkeletonGraphic* g) {
    return g->IsValid();
}
Spine::AnimationState* GraphicState(SkeletonGraphic* g) {
    return g->AnimationState();
}
// Takes no object, so "SeparatorPartGameObjectName" reads as a value of the class. The string is
// returned by value, and the runtime's constant cannot be changed through it.
std::string SeparatorPartName() {
    return SkeletonGraphic::SeparatorPartGameObjectName;
}
void GraphicRebuildOf(SkeletonGraphic* g, Engine::CanvasUpdate update) {
    g->Rebuild(update);
}
std::shared_ptr<Engine::Mesh> LastMeshOf(SkeletonGraphic* g) {
    return g->GetLastMesh();
}
bool GraphicMultipleSubmeshes(SkeletonGraphic* g) {
    return g->HasMultipleSubmeshInstructions();
}
// Copies the list of transforms. Scripts can move the parts through the pointers, but adding to or
// removing from the list does not reach the graphic.
std::vector<Engine::Transform*> SeparatorPartsOf(SkeletonGraphic* g) {
    return g->separatorParts;
}
// Maps an original texture to its replacement. The key is a bare address and keeps nothing alive,
// while the value shares ownership of the replacement, so the original has to be held elsewhere.
std::map<const Engine::Texture*, std::shared_ptr<Engine::Texture>>* TextureOverridesOf(SkeletonGraphic* g) {
    return &g->customTextureOverride;
}
// Uses the same kind of key as the texture map, the original texture's address, but the value is a
// material. The two maps are separate members, so one texture can have an entry in both.
std::map<const Engine::Texture*, std::shared_ptr<Engine::Material>>* GraphicMaterialOverridesOf(
    SkeletonGraphic* g) {
    return &g->customMaterialOverride;
}
// Gives the address of the graphic's own generator, so a setting changed through it applies to
// this graphic. The pointer must not be kept beyond the graphic's life.
Spine::Scene::MeshGenerator* GraphicGeneratorOf(SkeletonGraphic* g) {
    return &g->meshGenerator();
}
using GraphicRebuild = DelegateEvent<&Field<&SkeletonGraphic::OnRebuild>, void(SkeletonGraphic*)>;
using GraphicUpdated =
    DelegateEvent<&Field<&SkeletonGraphic::OnMeshAndMaterialsUpdated>, void(SkeletonGraphic*)>;
using GraphicPostProcess =
    DelegateEvent<&Field<&SkeletonGraphic::OnPostProcessVertices>, void(Spine::Scene::MeshGeneratorBuffers*)>;

// ---------------------------------------------------------------- SkeletonDataAsset

std::shared_ptr<SkeletonDataAsset> FromText(std::shared_ptr<Engine::TextAsset> text,
                                            std::shared_ptr<AtlasAssetBase> atlas, bool initialize,
                                            float scale) {
    // Adapts the single-atlas form to the list the runtime expects. One atlas gives a list of
    // length 1; a null atlas gives an empty list, not a list holding a null entry.
    Atlases atlases;
    if (atlas)
        atlases.push_back(std::move(atlas));
    return SkeletonDataAsset::CreateRuntimeInstance(std::move(text), std::move(atlases), initialize, scale);
}
// The list is passed on as it is: null entries are not filtered out here, unlike the single null
// atlas in FromText.
std::shared_ptr<SkeletonDataAsset> FromTextArray(std::shared_ptr<Engine::TextAsset> text, Atlases atlases,
                                                 bool initialize, float scale) {
    return SkeletonDataAsset::CreateRuntimeInstance(std::move(text), std::move(atlases), initialize, scale);
}
// The wrapper's value is a shared pointer to parsed JSON. Its type selects the
// CreateRuntimeInstance overload that takes a parsed value, so no text has to be parsed again.
std::shared_ptr<SkeletonDataAsset> FromMap(ScriptJsonMap map, Atlases atlases, bool initialize, float scale) {
    return SkeletonDataAsset::CreateRuntimeInstance(std::move(map.value), std::move(atlases), initialize,
                                                    scale);
}
// Takes raw skeleton bytes, and the buffer is moved into the call, which avoids a second copy of
// what can be a large block.
std::shared_ptr<SkeletonDataAsset> FromBytes(std::vector<uint8_t> bytes, Atlases atlases, bool initialize,
                                             float scale) {
    return SkeletonDataAsset::CreateRuntimeInstance(std::move(bytes), std::move(atlases), initialize, scale);
}
std::vector<std::string> AnimationsFromText(SkeletonDataAsset* a, std::string text) {
    return a->AddAnimationData(text);
}
std::vector<std::string> AnimationsFromMap(SkeletonDataAsset* a, ScriptJsonMap map) {
    // A wrapper without a value gives an empty list and leaves the asset alone. The test is needed
    // because AddAnimationData takes the parsed value itself, not the pointer.
    return map.value ? a->AddAnimationData(*map.value) : std::vector<std::string>();
}
std::vector<std::string> SkinsFromText(SkeletonDataAsset* a, std::string text) {
    return a->AddSkinData(text);
}
std::vector<std::string> SkinsFromMap(SkeletonDataAsset* a, ScriptJsonMap map) {
    // Same rule as for animations: no parsed value means an empty result and no call into the
    // asset.
    return map.value ? a->AddSkinData(*map.value) : std::vector<std::string>();
}
// Adding passes shared ownership, so the asset can keep the atlas alive. Removing, below, takes a
// plain pointer, since it needs just the identity of the atlas.
void AddAtlasOf(SkeletonDataAsset* a, std::shared_ptr<SpineAtlasAsset> atlas) {
    a->AddAtlas(std::move(atlas));
}
void RemoveAtlasOf(SkeletonDataAsset* a, SpineAtlasAsset* atlas) {
    a->RemoveAtlas(atlas);
}
void RefreshSkinOf(SkeletonDataAsset* a, Spine::Skin* skin) {
    // A null skin is ignored without an error, because RefreshSkin takes a reference and there
    // would be nothing to refresh.
    if (skin)
        a->RefreshSkin(*skin);
}
// This and DataAdopt are both bound as GetSkeletonData with one argument each. The argument's type
// decides: a boolean asks for the asset's data, while a SkeletonData object hands data in.
std::shared_ptr<Spine::SkeletonData> DataQuiet(SkeletonDataAsset* a, bool quiet) {
    return a->GetSkeletonData(quiet);
}
std::shared_ptr<Spine::SkeletonData> DataAdopt(SkeletonDataAsset* a,
                                               std::shared_ptr<Spine::SkeletonData> data) {
    return a->GetSkeletonData(std::move(data));
}
std::shared_ptr<Spine::AnimationStateData> StateDataOf(SkeletonDataAsset* a) {
    return a->GetAnimationStateData();
}
// Gives an empty asset that the script fills in through its fields. CreateRuntimeInstance is the
// way to get one with its source already attached.
std::shared_ptr<SkeletonDataAsset> NewDataAsset() {
    return std::make_shared<SkeletonDataAsset>();
}
// The in-memory source reads as the map (a parsed value) or the bytes (a
// string); any other value assigned clears it.
int GetSource(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* asset = Detail::SelfOrNilIndex<SkeletonDataAsset>(L, 2, h);
        // loadSkeletonObj is a variant with three states: parsed JSON, bytes, or nothing. get_if
        // returns null for a state that is not held, so exactly one branch pushes one value,
        // matching the result count of 1.
        if (auto* map = std::get_if<std::shared_ptr<const Spine::JsonValue>>(&asset->loadSkeletonObj))
            Push(L, ScriptJsonMap{*map});
        else if (auto* bytes = std::get_if<std::vector<uint8_t>>(&asset->loadSkeletonObj))
            Push(L, *bytes);
        else
            lua_pushnil(L);
        return 1;
    });
}
int SetSource(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* asset = Detail::SelfOrNilIndex<SkeletonDataAsset>(L, 3, h);
        // lua_type is used because lua_isstring also accepts numbers. The string "12" is stored as
        // two bytes, while the number 12 goes on to the map test. Assigning a new value replaces
        // whatever state the variant held, so map and bytes are not kept together.
        if (lua_type(L, 2) == LUA_TSTRING)
            asset->loadSkeletonObj = Convert<std::vector<uint8_t>>::Check(L, 2);
        else if (Convert<ScriptJsonMap>::Test(L, 2))
            asset->loadSkeletonObj = Convert<ScriptJsonMap>::Check(L, 2).value;
        else
            asset->loadSkeletonObj = std::monostate();
        return 0;
    });
}
int GetLoadMessage(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* asset = Detail::SelfOrNilIndex<SkeletonDataAsset>(L, 2, h);
        // An empty message reads as nil. In Lua an empty string counts as true, so returning it
        // would make a plain "if asset.loadExceptionMsg" look like a failure.
        if (asset->loadExceptionMsg.empty())
            lua_pushnil(L);
        else
            Push(L, asset->loadExceptionMsg);
        return 1;
    });
}
// The counterpart of GetLoadMessage: nil is stored as an empty string, which the getter then turns
// back into nil.
void SetLoadMessage(SkeletonDataAsset* a, std::optional<std::string> message) {
    a->loadExceptionMsg = message ? *message : std::string();
}
bool DataLoaded(SkeletonDataAsset* a) {
    return a->IsLoaded();
}

// ---------------------------------------------------------------- atlas assets

std::vector<std::shared_ptr<Engine::Material>> MaterialsOf(AtlasAssetBase* a) {
    // The property has no setter, so the set of materials is read through it and not assigned.
    return a->Materials();
}
void DisposOf(AtlasAssetBase* a) {
    // Dispos is a method of SpineAtlasAsset, so the real type is looked up at run time. A
    // base-typed reference to a SpineAtlasAsset gets the full Dispos, and other atlas kinds fall
    // back to Clear.
    if (auto* spine = dynamic_cast<SpineAtlasAsset*>(a))
        spine->Dispos();
    else
        a->Clear();
}
bool AtlasLoaded(AtlasAssetBase* a) {
    return a->IsLoaded();
}
// This form and AtlasFromData are registered without defaults, so scripts pass initialize and
// scale themselves. The forms taking textures and a source material default scale to 1.0.
std::shared_ptr<SpineAtlasAsset> AtlasFromText(std::shared_ptr<Engine::TextAsset> text,
                                               Spine::Scene::MaterialList materials, bool initialize,
                                               float scale) {
    return SpineAtlasAsset::CreateRuntimeInstance(std::move(text), std::move(materials), initialize, scale);
}
std::shared_ptr<SpineAtlasAsset> AtlasFromData(std::shared_ptr<Spine::AtlasData> data,
                                               Spine::Scene::MaterialList materials, bool initialize,
                                               float scale) {
    return SpineAtlasAsset::CreateRuntimeInstance(std::move(data), std::move(materials), initialize, scale);
}
std::shared_ptr<SpineAtlasAsset> AtlasFromTextTextures(std::shared_ptr<Engine::TextAsset> text,
                                                       Spine::Scene::TextureList textures,
                                                       Engine::Material* source, bool initialize,
                                                       float scale) {
    // The source material is required here because the runtime takes it by reference. The message
    // uses the runtime's parameter name, not the local name source.
    if (!source)
        throw Spine::SpineException("materialPropertySource cannot be null.");
    return SpineAtlasAsset::CreateRuntimeInstance(std::move(text), textures, *source, initialize, scale);
}
std::shared_ptr<SpineAtlasAsset> AtlasFromDataTextures(std::shared_ptr<Spine::AtlasData> data,
                                                       Spine::Scene::TextureList textures,
                                                       Engine::Material* source, bool initialize,
                                                       float scale) {
    if (!source)
        throw Spine::SpineException("materialPropertySource cannot be null.");
    return SpineAtlasAsset::CreateRuntimeInstance(std::move(data), textures, *source, initialize, scale);
}
// Takes a shader in place of a source material and has no scale parameter. The shader pointer is
// handed on as it came, null included.
std::shared_ptr<SpineAtlasAsset> AtlasFromShader(std::shared_ptr<Engine::TextAsset> text,
                                                 Spine::Scene::TextureList textures, Engine::Shader* shader,
                                                 bool initialize) {
    return SpineAtlasAsset::CreateRuntimeInstance(std::move(text), textures, shader, initialize);
}
// Wraps an atlas that has already been built, which is why it asks for neither initialize nor
// scale.
std::shared_ptr<SpineAtlasAsset> AtlasAround(std::shared_ptr<Spine::Atlas> atlas,
                                             Spine::Scene::MaterialList materials) {
    return SpineAtlasAsset::CreateRuntimeInstance(std::move(atlas), std::move(materials));
}
void ReloadOf(SpineAtlasAsset* a, Spine::Scene::TextureList textures) {
    a->ReloadAtlas(textures);
}
// material is both input and output: GenerateMesh may replace it through the reference. OutArg(3)
// in the registration marks this parameter, so the number has to be adjusted if another parameter
// is put in front of it.
std::shared_ptr<Engine::Mesh> GenerateMeshOf(SpineAtlasAsset* a, std::string name,
                                             std::shared_ptr<Engine::Mesh> mesh,
                                             std::shared_ptr<Engine::Material>& material, float scale) {
    return a->GenerateMesh(name, std::move(mesh), material, scale);
}
std::shared_ptr<SpineAtlasAsset> NewAtlasAsset() {
    return std::make_shared<SpineAtlasAsset>();
}

// The alias step below walks this list. A class added to Spine.Scene must also be named here to be
// reachable as Spine.X, spelled exactly as in its ClassBinder call.
constexpr const char* kSceneClasses[] = {"SkeletonRenderer",  "SkeletonAnimation", "SkeletonGraphic",
                                         "SkeletonDataAsset", "AtlasAssetBase",    "SpineAtlasAsset"};

}  // namespace

void Spine_SkeletonRendererWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using R = SkeletonRenderer;
    // Var binds a field directly, while VarGlue with nullptr as setter leaves a property
    // read-only. Names are case-sensitive: forceLateUpdate is a field and ForceLateUpdate a method
    // whose argument defaults to false. Events are registered as an Add and Remove pair from the
    // same alias, so both work on one handler list.
    ClassBinder<SkeletonRenderer, Engine::Component>(L, "SkeletonRenderer", "Spine.SkeletonRenderer")
        .Function<&SetMeshSettingsOf>("SetMeshSettings")
        .Function<&AwakeOf>("Awake")
        .Function<&R::ClearState>("ClearState")
        .Function<&EnsureCapacityOf>("EnsureMeshGeneratorCapacity")
        .Function<&R::InitializeMesh>("InitializeMesh")
        .Function<&R::Clear>("Clear")
        .Function<&R::Initialize>("Initialize")
        .Function<&RendererLateUpdate>("LateUpdate")
        .Function<&BecameVisible>("OnBecameVisible")
        .Function<&BecameInvisible>("OnBecameInvisible")
        .Overloads("FindAndApplySeparatorSlots", Form<&SeparatorsStartingWith>(true, false),
                   Form<&SeparatorsByPredicate>(true, false))
        .Function<&R::ReapplySeparatorSlotNames>("ReapplySeparatorSlotNames")
        .Overloads("ForceLateUpdate", Form<&R::ForceLateUpdate>(false))
        .Var<&R::skeletonDataAsset>("skeletonDataAsset")
        .Var<&R::initialSkinName>("initialSkinName")
        .Var<&R::initialFlipX>("initialFlipX")
        .Var<&R::initialFlipY>("initialFlipY")
        .Var<&R::updateWhenInvisible>("updateWhenInvisible")
        .VarGlue("separatorSlots", &SelfGetter<&RendererSeparators>, nullptr)
        .VarGlue("separatorBones", &SelfGetter<&SeparatorBonesOf>, nullptr)
        .VarGlue("separatorBoneOrders", &SelfGetter<&SeparatorOrdersOf>, nullptr)
        .Var<&R::zSpacing>("zSpacing")
        .Var<&R::useClipping>("useClipping")
        .Var<&R::immutableTriangles>("immutableTriangles")
        .Var<&R::pmaVertexColors>("pmaVertexColors")
        .Var<&R::clearStateOnDisable>("clearStateOnDisable")
        .Var<&R::tintBlack>("tintBlack")
        .Var<&R::singleSubmesh>("singleSubmesh")
        .Var<&R::boneSubmesh>("boneSubmesh")
        .Var<&R::needUpdateTriangles>("needUpdateTriangles")
        .Var<&R::addNormals>("addNormals")
        .Var<&R::calculateTangents>("calculateTangents")
        .Var<&R::onMaterialsChanged>("onMaterialsChanged")
        .Var<&R::maskInteraction>("maskInteraction")
        .VarGlue("maskMaterials", &SelfGetter<&MaskMaterialsOf>, &SelfSetter<&SetMaskMaterialsOf>)
        .Var<&StencilParamId>("STENCIL_COMP_PARAM_ID")
        .Var<&StencilCompare<R::STENCIL_COMP_MASKINTERACTION_NONE>>("STENCIL_COMP_MASKINTERACTION_NONE")
        .Var<&StencilCompare<R::STENCIL_COMP_MASKINTERACTION_VISIBLE_INSIDE>>(
            "STENCIL_COMP_MASKINTERACTION_VISIBLE_INSIDE")
        .Var<&StencilCompare<R::STENCIL_COMP_MASKINTERACTION_VISIBLE_OUTSIDE>>(
            "STENCIL_COMP_MASKINTERACTION_VISIBLE_OUTSIDE")
        .Var<&R::disableRenderingOnOverride>("disableRenderingOnOverride")
        .Var<&R::forceLateUpdate>("forceLateUpdate")
        .VarGlue("valid", &SelfGetter<&RendererValid>, nullptr)
        .VarGlue("skeleton", &SelfGetter<&RendererSkeleton>, nullptr)
        .Var<&R::updateMode>("UpdateMode")
        .VarGlue("NeedRefreshColor", &SelfGetter<&RefreshColorOf>, &SelfSetter<&SetRefreshColorOf>)
        .VarGlue("CustomMaterialOverride", &SelfGetter<&MaterialOverridesOf>, nullptr)
        .VarGlue("CustomSlotMaterials", &SelfGetter<&SlotMaterialsOf>, nullptr)
        .VarGlue("Skeleton", &SelfGetter<&RendererSkeleton>, nullptr)
        .VarGlue("SkeletonDataAsset", &SelfGetter<&RendererAsset>, nullptr)
        .Event<&MeshOverrideEvent::Add, &MeshOverrideEvent::Remove>("GenerateMeshOverride")
        .Event<&RendererPostProcess::Add, &RendererPostProcess::Remove>("OnPostProcessVertices")
        .Event<&RendererRebuild::Add, &RendererRebuild::Remove>("OnRebuild");
}

void Spine_SkeletonAnimationWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using A = SkeletonAnimation;
    // SkeletonRenderer is named as the base, so its settings are not repeated here.
    // AddToGameObject and NewSkeletonAnimationGameObject take no animation as first argument, so
    // they are called on the class and not on an instance.
    ClassBinder<SkeletonAnimation, SkeletonRenderer>(L, "SkeletonAnimation", "Spine.SkeletonAnimation")
        .Function<&AddToGameObject>("AddToGameObject")
        .Function<&NewAnimationObject>("NewSkeletonAnimationGameObject")
        .Function<&A::ReplayCurAnimation>("ReplayCurAnimation")
        .Function<&AnimationClearState>("ClearState")
        .Function<&AnimationInitialize>("Initialize")
        .Function<&AnimationUpdate>("Update")
        .Function<&A::SpawnBone>("SpawnBone")
        .Function<&BuildBoneObjectOf>("BuildBoneObject")
        .VarGlue("state", &SelfGetter<&StateOf>, nullptr)
        .Var<&A::loop>("loop")
        .Var<&A::timeScale>("timeScale")
        .Var<&A::ReplayOnEnable>("ReplayOnEnable")
        .VarGlue("AnimationState", &SelfGetter<&StateOf>, nullptr)
        .VarGlue("AnimationName", &SelfGetter<&AnimationNameOf>, &SelfSetter<&SetAnimationNameOf>)
        .Event<&BonesEvent<&A::UpdateLocal>::Add, &BonesEvent<&A::UpdateLocal>::Remove>("UpdateLocal")
        .Event<&BonesEvent<&A::UpdateWorld>::Add, &BonesEvent<&A::UpdateWorld>::Remove>("UpdateWorld")
        .Event<&BonesEvent<&A::UpdateComplete>::Add, &BonesEvent<&A::UpdateComplete>::Remove>(
            "UpdateComplete");
}

void Spine_SkeletonGraphicWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using G = SkeletonGraphic;
    // The base is Component, not SkeletonRenderer, so settings such as initialSkinName are
    // registered again for this class. Update has two forms told apart by argument count: none
    // uses the frame time and respects freeze, one number is an explicit step.
    ClassBinder<SkeletonGraphic, Engine::Component>(L, "SkeletonGraphic", "Spine.SkeletonGraphic")
        .Function<&NewGraphicObject>("NewSkeletonGraphicGameObject")
        .Function<&AddGraphic>("AddSkeletonGraphicComponent")
        .Function<&GraphicRebuildOf>("Rebuild")
        .Overloads("Update", Form<&GraphicFrameUpdate>(), Form<&GraphicUpdate>())
        .Function<&GraphicLateUpdate>("LateUpdate")
        .Function<&G::ReapplySeparatorSlotNames>("ReapplySeparatorSlotNames")
        .Function<&LastMeshOf>("GetLastMesh")
        .Function<&G::MatchRectTransformWithBounds>("MatchRectTransformWithBounds")
        .Function<&G::Clear>("Clear")
        .Function<&G::TrimRenderers>("TrimRenderers")
        .Function<&G::Initialize>("Initialize")
        .Function<&G::InitializeMesh>("InitializeMesh")
        .Overloads("UpdateMesh", Form<&G::UpdateMesh>(false))
        .Function<&GraphicMultipleSubmeshes>("HasMultipleSubmeshInstructions")
        .Overloads("ForceLateUpdate", Form<&G::ForceLateUpdate>(false))
        .Var<&G::skeletonDataAsset>("skeletonDataAsset")
        .Var<&G::initialSkinName>("initialSkinName")
        .Var<&G::initialFlipX>("initialFlipX")
        .Var<&G::initialFlipY>("initialFlipY")
        .Var<&G::updateWhenInvisible>("updateWhenInvisible")
        .Var<&G::startingAnimation>("startingAnimation")
        .Var<&G::startingLoop>("startingLoop")
        .Var<&G::timeScale>("timeScale")
        .Var<&G::freeze>("freeze")
        .Var<&G::unscaledTime>("unscaledTime")
        .Var<&G::allowMultipleCanvasRenderers>("allowMultipleCanvasRenderers")
        .Var<&SeparatorPartName>("SeparatorPartGameObjectName")
        .VarGlue("separatorSlots", &SelfGetter<&GraphicSeparators>, nullptr)
        .Var<&G::enableSeparatorSlots>("enableSeparatorSlots")
        .Var<&G::updateSeparatorPartLocation>("updateSeparatorPartLocation")
        .Var<&G::onCreateMaterial>("onCreateMaterial")
        .Var<&G::NeedRefreshPartColor>("NeedRefreshPartColor")
        .Var<&G::OnRefreshPartColor>("OnRefreshPartColor")
        .Var<&G::forceLateUpdate>("forceLateUpdate")
        .VarGlue("SkeletonDataAsset", &SelfGetter<&GraphicAsset>, nullptr)
        .Var<&G::updateMode>("UpdateMode")
        .VarGlue("SeparatorParts", &SelfGetter<&SeparatorPartsOf>, nullptr)
        .VarGlue("CustomTextureOverride", &SelfGetter<&TextureOverridesOf>, nullptr)
        .VarGlue("CustomMaterialOverride", &SelfGetter<&GraphicMaterialOverridesOf>, nullptr)
        .Var<&G::OverrideTexture>("OverrideTexture")
        .VarGlue("mainTexture", &SelfGetter<&GraphicTexture>, nullptr)
        .VarGlue("Skeleton", &SelfGetter<&GraphicSkeleton>, nullptr)
        .VarGlue("SkeletonData", &SelfGetter<&GraphicData>, nullptr)
        .VarGlue("IsValid", &SelfGetter<&GraphicValid>, nullptr)
        .VarGlue("AnimationState", &SelfGetter<&GraphicState>, nullptr)
        .VarGlue("MeshGenerator", &SelfGetter<&GraphicGeneratorOf>, nullptr)
        .Event<&GraphicRebuild::Add, &GraphicRebuild::Remove>("OnRebuild")
        .Event<&GraphicUpdated::Add, &GraphicUpdated::Remove>("OnMeshAndMaterialsUpdated")
        .Event<&BonesEvent<&G::UpdateLocal>::Add, &BonesEvent<&G::UpdateLocal>::Remove>("UpdateLocal")
        .Event<&BonesEvent<&G::UpdateWorld>::Add, &BonesEvent<&G::UpdateWorld>::Remove>("UpdateWorld")
        .Event<&BonesEvent<&G::UpdateComplete>::Add, &BonesEvent<&G::UpdateComplete>::Remove>(
            "UpdateComplete")
        .Event<&GraphicPostProcess::Add, &GraphicPostProcess::Remove>("OnPostProcessVertices");
}

void Spine_SkeletonDataAssetWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using D = SkeletonDataAsset;
    // The CreateRuntimeInstance forms differ in their first two arguments: text with one atlas or
    // with a list, a map, or bytes. Scale may be left out and is then 0.01, so a length of 250
    // units in the skeleton data becomes 2.5 in the scene.
    ClassBinder<SkeletonDataAsset, Engine::Object>(L, "SkeletonDataAsset", "Spine.SkeletonDataAsset")
        .Constructors(Form<&NewDataAsset>())
        .Overloads("CreateRuntimeInstance", Form<&FromText>(0.01f), Form<&FromTextArray>(0.01f),
                   Form<&FromMap>(0.01f), Form<&FromBytes>(0.01f))
        .Function<&D::Clear>("Clear")
        .Function<&StateDataOf>("GetAnimationStateData")
        .Overloads("AddAnimationData", Form<&AnimationsFromText>(), Form<&AnimationsFromMap>())
        .Overloads("AddSkinData", Form<&SkinsFromText>(), Form<&SkinsFromMap>())
        .Function<&AddAtlasOf>("AddAtlas")
        .Function<&RemoveAtlasOf>("RemoveAtlas")
        .Function<&D::RefreshAllSkins>("RefreshAllSkins")
        .Function<&RefreshSkinOf>("RefreshSkin")
        .Overloads("GetSkeletonData", Form<&DataQuiet>(), Form<&DataAdopt>())
        .Function<&D::FillStateData>("FillStateData")
        .Var<&D::atlasAssets>("atlasAssets")
        .Var<&D::scale>("scale")
        .Var<&D::skeletonJSON>("skeletonJSON")
        .VarGlue("loadSkeletonObj", &GetSource, &SetSource)
        .VarGlue("loadExceptionMsg", &GetLoadMessage, &SelfSetter<&SetLoadMessage>)
        .Var<&D::fromAnimation>("fromAnimation")
        .Var<&D::toAnimation>("toAnimation")
        .Var<&D::duration>("duration")
        .Var<&D::defaultMix>("defaultMix")
        .VarGlue("IsLoaded", &SelfGetter<&DataLoaded>, nullptr);
}

void Spine_AtlasAssetBaseWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using A = AtlasAssetBase;
    // No constructor is registered, so scripts get atlas assets from a derived class such as
    // SpineAtlasAsset. Dispos is still offered at this level because DisposOf finds the right
    // behaviour from the actual type.
    ClassBinder<AtlasAssetBase, Engine::Object>(L, "AtlasAssetBase", "Spine.AtlasAssetBase")
        .Function<&A::Clear>("Clear")
        .Function<&A::GetAtlas>("GetAtlas")
        .Function<&DisposOf>("Dispos")
        .ReadOnly<&A::PrimaryMaterial>("PrimaryMaterial")
        .VarGlue("Materials", &SelfGetter<&MaterialsOf>, nullptr)
        .ReadOnly<&A::MaterialCount>("MaterialCount")
        .VarGlue("IsLoaded", &SelfGetter<&AtlasLoaded>, nullptr);
}

void Spine_SpineAtlasAssetWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using A = SpineAtlasAsset;
    // Clear, GetAtlas and Dispos are registered again with SpineAtlasAsset's own methods, so here
    // Dispos needs no type lookup. Note the differing defaults: scale is 1.0 for atlases made from
    // textures and a source material, but 0.01 for GenerateMesh.
    ClassBinder<SpineAtlasAsset, AtlasAssetBase>(L, "SpineAtlasAsset", "Spine.SpineAtlasAsset")
        .Constructors(Form<&NewAtlasAsset>())
        .Overloads("CreateRuntimeInstance", Form<&AtlasAround>(), Form<&AtlasFromText>(),
                   Form<&AtlasFromData>(), Form<&AtlasFromTextTextures>(1.0f),
                   Form<&AtlasFromDataTextures>(1.0f), Form<&AtlasFromShader>())
        .Function<&ReloadOf>("ReloadAtlas")
        .Function<&A::IsValid>("IsValid")
        .Function<&A::Clear>("Clear")
        .Function<&A::GetAtlas>("GetAtlas")
        .Overloads("GenerateMesh", OutForm<&GenerateMeshOf, OutArg(3)>(0.01f))
        .Function<&A::Dispos>("Dispos")
        .Var<&A::atlasFile>("atlasFile")
        .Var<&A::atlasData>("atlasData");
}

void Spine_SceneAliasesWrap::Register(lua_State* L) {
    // Runs inside Spine.Scene once its classes are in: Spine.X = Spine.Scene.X.
    lua_getglobal(L, "Spine");
    // If the global Spine is not a table there is nowhere to put aliases. The value just pushed,
    // nil included, is popped and the function returns without an error.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // Leaves Spine at -2 and Scene at -1. Scene must exist by now, because indexing nil in the
    // loop would raise a Lua error.
    lua_getfield(L, -1, "Scene");
    for (const char* name : kSceneClasses) {
        // Pushing the class table shifts Spine to -3, which is the index used by the next line.
        // lua_setfield pops the table again, so each round starts with the same stack. A name not
        // found in Scene yields nil, and assigning nil leaves no alias rather than failing.
        lua_getfield(L, -1, name);
        lua_setfield(L, -3, name);
    }
    // Removes Scene and Spine, so the stack ends at the height it had on entry.
    lua_pop(L, 2);
}

}  // namespace TesselFrameWork
