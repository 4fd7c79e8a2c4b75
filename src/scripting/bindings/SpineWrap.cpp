// Spine: the skeletal runtime's core, one section per class: Skeleton,
// SkeletonData, Bone, Skin, Animation, AnimationState and TrackEntry. Their
// objects belong to the runtime (a component's skeleton, the data's lists):
// scripts hold handles to them. Types without a binding of their own (bone
// and slot data, slots, attachments, constraints, events) pass as handles.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/runtime/Animation.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkeletonData.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/SpineException.h"
#include "characters/runtime/SpineMath.h"
#include "characters/runtime/scene/AtlasUtilities.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Runtime.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "scripting/bindings/SkeletalGlue.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using namespace SkeletalGlue;
using Spine::Bone;
using Spine::Skeleton;
using Spine::SkeletonData;
using Spine::Skin;
using Spine::TrackEntry;

using TrackEntryCallback = std::function<void(TrackEntry*)>;
using TrackEntryEventCallback = std::function<void(TrackEntry*, Spine::Event*)>;

// ---------------------------------------------------------------- Skeleton

std::shared_ptr<Skeleton> NewSkeleton(std::shared_ptr<SkeletonData> data) {
    // The check comes before make_shared, so a missing data object ends as a runtime exception
    // with a clear text and the Skeleton constructor is not entered with an empty pointer.
    if (!data)
        throw Spine::SpineException("data cannot be null.");
    // The share of the data is moved on to the skeleton, not copied; `data` is empty afterwards.
    return std::make_shared<Skeleton>(std::move(data));
}

// A free function with one exact signature, so that Form can take its address; the script name
// UpdateWorldTransform covers this form and UpdateWorldUnder, told apart by the bone argument.
void UpdateWorld(Skeleton* s) {
    s->UpdateWorldTransform();
}
// The root bone placed under `parent` (its world transform as the root's
// parent), then every other bone and constraint as usual.
void UpdateWorldUnder(Skeleton* s, Bone* parent) {
    // May be null, for a skeleton without bones, hence the test below before the first use.
    Bone* root = s->RootBone();
    // With no parent bone or no root there is nothing to place, so the call is the same as the
    // form without arguments.
    if (!parent || !root) {
        s->UpdateWorldTransform();
        return;
    }
    // The plain pass has to come first: the root's applied values (ax, ay, arotation and the rest)
    // are read after it. What it gives for the root's world transform is overwritten below, and
    // the other items are run again at the end.
    s->UpdateWorldTransform();
    // The parent's 2x2 matrix, rows (a b) and (c d). Copies are taken before the root is written,
    // so the products below use one consistent set even if `parent` is the root itself.
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // The root's applied position is carried through the parent's matrix and then moved by the
    // parent's world position. With a parent turned by 90 degrees (a 0, b -1, c 1, d 0) at (10,
    // 20) and a root at (3, 4): worldX = 0*3 - 1*4 + 10 = 6 and worldY = 1*3 + 0*4 + 20 = 23.
    const float x = root->ax, y = root->ay;
    root->worldX = pa * x + pb * y + parent->worldX;
    root->worldY = pc * x + pd * y + parent->worldY;
    // The y axis stands 90 degrees ahead of the x axis, plus its own shear: rotation 30 and shearY
    // 10 give 130. Angles are in degrees, as CosDeg and SinDeg expect.
    const float rotationY = root->arotation + 90 + root->ashearY;
    // The root's local matrix: (la, lc) is its x axis, (lb, ld) its y axis, each with the length
    // of its applied scale. Rotation 0, no shear and scales 2 and 3 give la 2, lc 0, lb 0 (cos 90)
    // and ld 3.
    const float la = Spine::MathUtils::CosDeg(root->arotation + root->ashearX) * root->ascaleX;
    const float lb = Spine::MathUtils::CosDeg(rotationY) * root->ascaleY;
    const float lc = Spine::MathUtils::SinDeg(root->arotation + root->ashearX) * root->ascaleX;
    const float ld = Spine::MathUtils::SinDeg(rotationY) * root->ascaleY;
    // Parent matrix times local matrix, with the skeleton's scale on top: ScaleX for the row that
    // yields x, the effective y scale for the row that yields y. With an identity parent, la 2 and
    // ScaleX -1, a becomes -2. The scale is not applied to worldX and worldY set above.
    root->a = (pa * la + pb * lc) * s->ScaleX;
    root->b = (pa * lb + pb * ld) * s->ScaleX;
    root->c = (pc * la + pd * lc) * s->EffectiveScaleY();
    root->d = (pc * lb + pd * ld) * s->EffectiveScaleY();
    // The other items follow in the order of the update cache, since children and constraints read
    // world values worked out before them. The root is left out: its own Update would compute its
    // world transform without `parent` and undo the placement.
    for (Spine::IUpdatable* item : s->UpdateCacheList())
        if (item != root)
            item->Update();
}

// nil selects this form too, and fails as the runtime does.
void SetSkinByName(Skeleton* s, std::optional<std::string> name) {
    // The optional keeps nil apart from an empty text; an empty text goes on to the lookup by
    // name.
    if (!name)
        throw Spine::SpineException("skinName cannot be null.");
    s->SetSkin(*name);
}
// The form without a force argument is the forced one with false. AssignSkin, the setter of the
// Skin variable, passes the same, so a change to this default belongs in both.
void SetSkinObject(Skeleton* s, std::shared_ptr<Skin> skin) {
    s->SetSkin(std::move(skin), false);
}
// Force comes from the script here; it is handed on as given, and an empty skin pointer is not
// refused.
void SetSkinForced(Skeleton* s, std::shared_ptr<Skin> skin, bool force) {
    s->SetSkin(std::move(skin), force);
}
// This form and AttachmentByIndex share the script name GetAttachment and differ in the type of
// the slot argument, a name here and an index there.
std::shared_ptr<Spine::Attachment> AttachmentByName(Skeleton* s, std::string slot, std::string name) {
    return s->GetAttachment(slot, name);
}
std::shared_ptr<Spine::Attachment> AttachmentByIndex(Skeleton* s, int32_t slot, std::string name) {
    return s->GetAttachment(slot, name);
}
// The runtime takes the name as a text plus a flag that says whether there is one, so that nil and
// an empty text stay apart: nil goes as ("", false), an empty text as ("", true), and "sword" as
// ("sword", true).
void SetAttachmentOf(Skeleton* s, std::string slot, std::optional<std::string> name) {
    s->SetAttachment(slot, name ? *name : std::string(), name.has_value());
}
// The four floats are marked OutArg in Register, positions 1 to 4 with the object as 0, so they
// are results. vertexBuffer has no such mark: the caller supplies it and the runtime works in it
// through the reference.
void BoundsOf(Skeleton* s, float& x, float& y, float& width, float& height,
              std::vector<float>& vertexBuffer) {
    s->GetBounds(x, y, width, height, vertexBuffer);
}
// The pointer carries no ownership; the bone belongs to the skeleton, and the handle is of use
// while that lives.
Bone* FindBoneOf(Skeleton* s, std::string name) {
    return s->FindBone(name);
}
Spine::Slot* FindSlotOf(Skeleton* s, std::string name) {
    return s->FindSlot(name);
}
// The address of a reference, so it is not null, and it adds no share in the data's ownership.
SkeletonData* DataOf(Skeleton* s) {
    return &s->Data();
}
// The array is a copy, its items are the live bones: writing to an item changes the skeleton,
// while adding, removing or sorting in the array does not. The same goes for the other list
// getters below that use AsArray.
std::vector<Bone*> BonesOf(Skeleton* s) {
    return AsArray(s->Bones());
}
std::vector<Spine::IUpdatable*> CacheOf(Skeleton* s) {
    return AsArray(s->UpdateCacheList());
}
std::vector<Spine::Slot*> SlotsOf(Skeleton* s) {
    return AsArray(s->Slots());
}
// Sorting the returned array leaves the order of drawing as it is, since the array is a copy.
std::vector<Spine::Slot*> DrawOrderOf(Skeleton* s) {
    return AsArray(s->DrawOrder());
}
std::vector<Spine::IkConstraint*> IksOf(Skeleton* s) {
    return AsArray(s->IkConstraints());
}
std::vector<Spine::PathConstraint*> PathsOf(Skeleton* s) {
    return AsArray(s->PathConstraints());
}
std::vector<Spine::TransformConstraint*> TransformsOf(Skeleton* s) {
    return AsArray(s->TransformConstraints());
}
// Returned with shared ownership, so a script's handle keeps the skin alive after the skeleton has
// changed to another.
std::shared_ptr<Skin> SkinOf(Skeleton* s) {
    return s->GetSkin();
}
void AssignSkin(Skeleton* s, std::shared_ptr<Skin> skin) {
    s->SetSkin(std::move(skin), false);
}
// Can be null; UpdateWorldUnder tests for the same case.
Bone* RootOf(Skeleton* s) {
    return s->RootBone();
}
// Takes the name from the data, as a skeleton has none of its own here. Unlike DataText it has no
// fallback: an empty name gives an empty text.
std::string SkeletonText(Skeleton* s) {
    return s->Data().name;
}
// Reads as the scale the world transform uses (negated under Bone.yDown);
// assigning sets the skeleton's own value.
float ScaleYOfSkeleton(Skeleton* s) {
    return s->EffectiveScaleY();
}
// Stores the value without a change of sign, although the getter may negate it: under Bone.yDown,
// assigning 2 stores 2 and then reads as -2.
void SetScaleYOfSkeleton(Skeleton* s, float value) {
    s->ScaleY = value;
}

// ---------------------------------------------------------------- SkeletonData

std::shared_ptr<Skin> FindSkinOf(SkeletonData* d, std::string name) {
    return d->FindSkin(name);
}
void RemoveSkinOf(SkeletonData* d, std::string name) {
    d->RemoveSkin(name);
}
// A data object without a name shows its type's name, so the text is not empty.
std::string DataText(SkeletonData* d) {
    return d->name.empty() ? std::string("SkeletonData") : d->name;
}
// The list itself is held by a pointer that may be empty, and its items by smart pointers. An
// absent list gives an empty array, not an error; otherwise the order is kept and raw pointers are
// handed out, so the items stay owned by the list and last no longer than their owners.
template <class T>
std::vector<T*> Pointers(const Spine::SharedList<T>& list) {
    std::vector<T*> out;
    if (list)
        for (const auto& item : *list)
            out.push_back(item.get());
    return out;
}
std::vector<Spine::BoneData*> DataBones(SkeletonData* d) {
    return Pointers(d->bones);
}
std::vector<Spine::SlotData*> DataSlots(SkeletonData* d) {
    return Pointers(d->slots);
}
// Unlike the lists read through Pointers, this one is held by value and its items are shared, so a
// skin handle stays good after the skin leaves the data.
std::vector<std::shared_ptr<Skin>> DataSkins(SkeletonData* d) {
    return AsArray(d->skins);
}
// Replaces the whole list, in the order given. As reading Skins yields a copy, a script that adds
// a skin must edit the array and assign it back. defaultSkin is not adjusted here, even if the
// skin it refers to is no longer in the list.
void SetDataSkins(SkeletonData* d, std::vector<std::shared_ptr<Skin>> skins) {
    d->skins = Spine::ExposedList<std::shared_ptr<Skin>>(skins.begin(), skins.end());
}
std::vector<std::shared_ptr<Spine::EventData>> DataEvents(SkeletonData* d) {
    return d->GetEvents();
}
std::vector<std::shared_ptr<Spine::Animation>> DataAnimations(SkeletonData* d) {
    return d->GetAnimations();
}
std::vector<Spine::IkConstraintData*> DataIks(SkeletonData* d) {
    return Pointers(d->ikConstraints);
}
std::vector<Spine::TransformConstraintData*> DataTransforms(SkeletonData* d) {
    return Pointers(d->transformConstraints);
}
std::vector<Spine::PathConstraintData*> DataPaths(SkeletonData* d) {
    return Pointers(d->pathConstraints);
}

// ---------------------------------------------------------------- Bone

void BoneWorld(Bone* b) {
    // Bound twice, as Update and as UpdateWorldTransform without arguments, so the two script
    // names do the same.
    b->UpdateWorldTransform();
}
// The form with seven numbers: the local transform comes from the caller. A free function is
// needed because the member's name is overloaded and its bare address would be ambiguous.
void BoneWorldFrom(Bone* b, float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                   float shearY) {
    b->UpdateWorldTransform(x, y, rotation, scaleX, scaleY, shearX, shearY);
}
// localX and localY are the results, OutArg(3) and OutArg(4) in Register; positions count from the
// object as 0, so worldX is 1 and worldY is 2. A parameter added before them means changing those
// numbers.
void WorldToLocalOf(Bone* b, float worldX, float worldY, float& localX, float& localY) {
    b->WorldToLocal(worldX, worldY, localX, localY);
}
void LocalToWorldOf(Bone* b, float localX, float localY, float& worldX, float& worldY) {
    b->LocalToWorld(localX, localY, worldX, worldY);
}
std::string BoneText(Bone* b) {
    return b->Data().name;
}
Spine::BoneData* BoneDataOf(Bone* b) {
    return &b->Data();
}
// The reference becomes a pointer without ownership: a script that holds a bone's skeleton this
// way does not keep it alive.
Skeleton* BoneSkeletonOf(Bone* b) {
    return &b->GetSkeleton();
}
std::vector<Bone*> ChildrenOf(Bone* b) {
    return AsArray(b->Children());
}
// One member name serves to read and to write the flag; this function and SetIgnoreOf pick one use
// each, as SelfGetter and SelfSetter need distinct functions.
bool IgnoreOf(Bone* b) {
    return b->IgnoreTSR();
}
void SetIgnoreOf(Bone* b, bool ignore) {
    b->IgnoreTSR(ignore);
}
// Scripts read this as a variable, but the member is called at each read. It is bound without a
// setter, as are the other world rotations and scales and the two world-to-local rotations below.
float RotationXOf(Bone* b) {
    return b->WorldRotationX();
}
float RotationYOf(Bone* b) {
    return b->WorldRotationY();
}
float ScaleXOf(Bone* b) {
    return b->WorldScaleX();
}
float ScaleYOf(Bone* b) {
    return b->WorldScaleY();
}
float LocalRotationXOf(Bone* b) {
    return b->WorldToLocalRotationX();
}
float LocalRotationYOf(Bone* b) {
    return b->WorldToLocalRotationY();
}

// ---------------------------------------------------------------- Skin

// A nil name fails as the runtime does ("name cannot be null.").
std::shared_ptr<Skin> NewSkin(std::optional<std::string> name) {
    // The cast selects the constructor that takes a C string; a bare nullptr would not say which
    // pointer-like parameter is meant. Building the error there keeps its text in one place.
    if (!name)
        return std::make_shared<Skin>(static_cast<const char*>(nullptr));
    return std::make_shared<Skin>(std::move(*name));
}
void AddSkinOf(Skin* s, std::shared_ptr<Skin> other) {
    // Needed before the loops, which go straight through the pointer.
    if (!other)
        throw Spine::SpineException("skin cannot be null.");
    // Entries are shared, bones and constraints merged.
    for (Spine::BoneData* bone : other->Bones)
        if (!s->Bones.Contains(bone))
            s->Bones.Add(bone);
    // As with the bones, Contains keeps a constraint from being added twice: a skin with A and B
    // that takes in one with B and C ends with A, B, C, in that order.
    for (Spine::ConstraintData* constraint : other->Constraints)
        if (!s->Constraints.Contains(constraint))
            s->Constraints.Add(constraint);
    // Attachments are stored by slot and name, so where both skins have an entry for the same
    // pair, the one from `other` takes its place. The attachment objects themselves are not
    // copied.
    for (const auto& [entry, attachment] : other->Attachments())
        s->SetAttachment(entry.slotIndex, entry.name, attachment);
}
// `deep` may be left out by scripts; Register gives false as its default. A missing skin is
// refused here because the runtime's CopySkin takes a reference.
void CopySkinOf(Skin* s, std::shared_ptr<Skin> other, bool deep) {
    if (!other)
        throw Spine::SpineException("skin cannot be null.");
    s->CopySkin(*other, deep);
}
void ClearSkin(Skin* s) {
    // The utility is handed the skin first; the bone and constraint lists are then emptied
    // explicitly, so that a cleared skin no longer names bones or constraints that belonged to its
    // old contents.
    Spine::SkinUtilities::Clear(*s);
    s->Bones.Clear();
    s->Constraints.Clear();
}
std::string SkinText(Skin* s) {
    return s->Name();
}
// Keys alone, copied out of the map; the attachment of a key is got with GetAttachment or through
// the Attachments variable.
std::vector<Spine::SkinEntry> AllEntries(Skin* s) {
    std::vector<Spine::SkinEntry> out;
    for (const auto& [entry, attachment] : s->Attachments())
        out.push_back(entry);
    return out;
}
// The entries of one slot appended to the list given (handed back).
void SlotEntries(Skin* s, int32_t slotIndex, std::vector<Spine::SkinEntry>& attachments) {
    // Nothing is cleared first: a list that holds 2 entries and a slot with 3 give a list of 5. A
    // caller that wants this slot alone passes an empty list.
    for (const auto& [entry, attachment] : s->GetAttachments(slotIndex))
        attachments.push_back(entry);
}
Skin::AttachmentMap* AttachmentMapOf(Skin* s) {
    // The skin shows its map as const; the cast lets the binding hold it as an ordinary handle.
    // This is the live map, not a copy as with Bones and Constraints, so it follows later changes
    // to the skin and must not be used after the skin is gone.
    return const_cast<Skin::AttachmentMap*>(&s->Attachments());
}

using PackedTextures = std::vector<std::shared_ptr<Engine::Texture2D>>;
// The repack over this skin (not owned here: the tool only reads it).
std::shared_ptr<Skin> Repack(Skin* s, const std::string& newName, const Engine::Material& source,
                             std::shared_ptr<Engine::Material>& outputMaterial,
                             std::shared_ptr<Engine::Texture2D>& outputTexture,
                             std::shared_ptr<Spine::Atlas>& outputAtlas, PackedTextures& atlasTextures,
                             int32_t maxAtlasSize, int32_t padding, Engine::TextureFormat format,
                             bool mipmaps, bool clearCache, bool useOriginalNonrenderables) {
    // The empty first pointer makes an aliasing shared_ptr: it points at `s` but has no owner
    // count, so its end frees nothing. For the same reason a copy of it would not keep the skin
    // alive, and it is good only for the length of this call.
    Spine::Scene::RepackedSkin packed = Spine::Scene::AtlasUtilities::GetRepackedSkin(
        std::shared_ptr<Skin>(std::shared_ptr<Skin>(), s), newName, source, maxAtlasSize, padding, format,
        mipmaps, clearCache, useOriginalNonrenderables);
    // The outputs are written after the repack has returned, so an exception from it leaves the
    // caller's variables as they were.
    outputMaterial = packed.outputMaterial;
    outputTexture = packed.outputTexture;
    outputAtlas = packed.outputAtlas;
    atlasTextures = packed.packedTextures;
    return packed.skin;
}
// The new material is one of `shader`, with the properties of the source
// when one is given.
std::shared_ptr<Skin> RepackWithShader(Skin* s, std::string newName, Engine::Shader* shader,
                                       std::shared_ptr<Engine::Material>& outputMaterial,
                                       std::shared_ptr<Engine::Texture2D>& outputTexture,
                                       std::shared_ptr<Spine::Atlas>& outputAtlas,
                                       PackedTextures& atlasTextures, int32_t maxAtlasSize, int32_t padding,
                                       Engine::TextureFormat format, bool mipmaps,
                                       std::shared_ptr<Engine::Material> materialPropertySource,
                                       bool clearCache, bool useOriginalNonrenderables) {
    // A copy is taken because the shader is set on it next; the material the script passed keeps
    // its own shader. Without a source a fresh material is made.
    auto source = materialPropertySource ? Engine::Material::Copy(*materialPropertySource)
                                         : Engine::Material::Create(shader);
    // Needed for the copied material, which still has the shader of its source; for a created one
    // it sets the same shader again.
    source->SetShader(shader);
    // `source` is local and goes by reference, so it lasts until the repack is done; the material
    // handed out is the one the repack returns.
    return Repack(s, newName, *source, outputMaterial, outputTexture, outputAtlas, atlasTextures,
                  maxAtlasSize, padding, format, mipmaps, clearCache, useOriginalNonrenderables);
}
std::shared_ptr<Skin> RepackWithMaterial(Skin* s, std::string newName,
                                         std::shared_ptr<Engine::Material> materialPropertySource,
                                         std::shared_ptr<Engine::Material>& outputMaterial,
                                         std::shared_ptr<Engine::Texture2D>& outputTexture,
                                         std::shared_ptr<Spine::Atlas>& outputAtlas,
                                         PackedTextures& atlasTextures, int32_t maxAtlasSize, int32_t padding,
                                         Engine::TextureFormat format, bool mipmaps, bool clearCache,
                                         bool useOriginalNonrenderables) {
    // This form has no shader to build a material from, so a source is required. It is passed on
    // directly, without the copy made in RepackWithShader, since nothing here changes it.
    if (!materialPropertySource)
        throw Spine::SpineException("materialPropertySource cannot be null.");
    return Repack(s, newName, *materialPropertySource, outputMaterial, outputTexture, outputAtlas,
                  atlasTextures, maxAtlasSize, padding, format, mipmaps, clearCache,
                  useOriginalNonrenderables);
}
std::vector<Spine::BoneData*> SkinBones(Skin* s) {
    return AsArray(s->Bones);
}
std::vector<Spine::ConstraintData*> SkinConstraints(Skin* s) {
    return AsArray(s->Constraints);
}
// These bones are held by smart pointers, unlike those in Bones, so each is reduced to a raw
// pointer; ownership remains with the skin's list.
std::vector<Spine::BoneData*> SkinRequireBones(Skin* s) {
    std::vector<Spine::BoneData*> out;
    for (const auto& bone : s->RequireBones)
        out.push_back(bone.get());
    return out;
}
// The change token reads as an opaque value (nil when none); assigning any
// value issues a fresh token, nil clears it.
int GetUpdateFlags(lua_State* L) {
    using namespace Engine::Binding;
    // Protect wraps the whole body, as in the shared getter glue. Written by hand because a light
    // userdata has no place in that glue's typed results.
    return Protect(L, [L] {
        const Handle* h = nullptr;
        // For a read the stack is object, name, so the variable's name is at 2; SetUpdateFlags has
        // object, value, name and therefore gives 3.
        Skin* skin = Detail::SelfOrNilIndex<Skin>(L, 2, h);
        // The token's address goes out without ownership. It serves to compare with an earlier
        // reading and must not be followed; it says nothing of whether the token still exists.
        if (skin->UpdateFlags)
            lua_pushlightuserdata(L, skin->UpdateFlags.get());
        else
            lua_pushnil(L);
        return 1;
    });
}
int SetUpdateFlags(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        Skin* skin = Detail::SelfOrNilIndex<Skin>(L, 3, h);
        // The new token is made before the assignment lets go of the old one, so its address
        // differs from the one it replaces and a comparison shows the change. The value assigned
        // is not kept: true, 5 and a text have the same effect.
        skin->UpdateFlags = lua_isnil(L, 2) ? nullptr : std::make_shared<char>(0);
        return 0;
    });
}

// ---------------------------------------------------------------- Animation

std::shared_ptr<Spine::Animation> NewAnimation(std::optional<std::string> name,
                                               std::vector<std::shared_ptr<Spine::Timeline>> timelines,
                                               float duration) {
    // The optional keeps nil from passing as an empty name; the check runs before the timelines
    // are copied.
    if (!name)
        throw Spine::SpineException("name cannot be null.");
    // The script's array is turned into the runtime's own list type, in the same order. The
    // timelines are shared, not cloned, so a script that still holds one holds the same object.
    return std::make_shared<Spine::Animation>(
        std::move(*name),
        Spine::ExposedList<std::shared_ptr<Spine::Timeline>>(timelines.begin(), timelines.end()), duration);
}
std::string AnimationText(Spine::Animation* a) {
    return a->Name();
}
void ApplyAnimation(Spine::Animation* a, Skeleton* skeleton, float lastTime, float time, bool loop,
                    Spine::EventList* events, float alpha, Spine::MixBlend blend,
                    Spine::MixDirection direction) {
    // Required because Apply takes the skeleton by reference. `events` stays a pointer and is
    // passed on as it is, null included.
    if (!skeleton)
        throw Spine::SpineException("skeleton cannot be null.");
    a->Apply(*skeleton, lastTime, time, loop, events, alpha, blend, direction);
}
// A copy of the list: a timeline added to the array does not become part of the animation.
std::vector<std::shared_ptr<Spine::Timeline>> TimelinesOf(Spine::Animation* a) {
    return AsArray(a->Timelines());
}
std::string AnimationNameOf(Spine::Animation* a) {
    return a->Name();
}
void SetAnimationNameOf(Spine::Animation* a, std::string name) {
    a->Name(std::move(name));
}
float DurationOf(Spine::Animation* a) {
    return a->Duration();
}
// Sets the length alone; nothing here moves the keys of the timelines to fit.
void SetDurationOf(Spine::Animation* a, float duration) {
    a->Duration(duration);
}

// ---------------------------------------------------------------- AnimationState

using Spine::AnimationState;

std::shared_ptr<AnimationState> NewState(std::shared_ptr<Spine::AnimationStateData> data) {
    // Checked before construction, as in NewSkeleton.
    if (!data)
        throw Spine::SpineException("data cannot be null.");
    return std::make_shared<AnimationState>(std::move(data));
}
using StateEvent = DelegateEvent<&Field<&AnimationState::EventHandlers>, void(TrackEntry*, Spine::Event*)>;
void SetEntryEventDelegateOf(AnimationState* s, TrackEntryEventCallback handler) {
    // Clearing first makes this a replacement: handlers added earlier through the Event event go
    // too, whoever added them. Use `+=` on Event to keep them.
    s->EventHandlers.Clear();
    // Going through StateEvent::Add splits a combined callback into its entries and stores the key
    // of each, so a later `-=` on Event can remove one of them.
    StateEvent::Add(s, handler);
}
bool ApplyOf(AnimationState* s, Skeleton* skeleton) {
    // Apply takes a reference, so a missing skeleton has to be stopped here; ApplyEventsOf does
    // the same.
    if (!skeleton)
        throw Spine::SpineException("skeleton cannot be null.");
    return s->Apply(*skeleton);
}
bool ApplyEventsOf(AnimationState* s, Skeleton* skeleton) {
    if (!skeleton)
        throw Spine::SpineException("skeleton cannot be null.");
    return s->ApplyEventTimelinesOnly(*skeleton);
}
// SetAnimation has two forms, by name and by Animation object. Each checks its own argument and
// names it in the error, so the text tells which form a failing call reached.
std::shared_ptr<TrackEntry> SetByName(AnimationState* s, int32_t track, std::optional<std::string> name,
                                      bool loop) {
    if (!name)
        throw Spine::SpineException("animationName cannot be null.");
    return s->SetAnimation(track, *name, loop);
}
std::shared_ptr<TrackEntry> SetByAnimation(AnimationState* s, int32_t track,
                                           std::shared_ptr<Spine::Animation> animation, bool loop) {
    if (!animation)
        throw Spine::SpineException("animation cannot be null.");
    // The share in the animation moves to the state, so the script may drop its handle after the
    // call.
    return s->SetAnimation(track, std::move(animation), loop);
}
// As SetByName, with a delay that is passed on unchanged, zero and negative values included.
std::shared_ptr<TrackEntry> AddByName(AnimationState* s, int32_t track, std::optional<std::string> name,
                                      bool loop, float delay) {
    if (!name)
        throw Spine::SpineException("animationName cannot be null.");
    return s->AddAnimation(track, *name, loop, delay);
}
std::shared_ptr<TrackEntry> AddByAnimation(AnimationState* s, int32_t track,
                                           std::shared_ptr<Spine::Animation> animation, bool loop,
                                           float delay) {
    if (!animation)
        throw Spine::SpineException("animation cannot be null.");
    return s->AddAnimation(track, std::move(animation), loop, delay);
}
// Notifications are delivered as the state changes; nothing is left queued.
void ClearListenerNotificationsOf(AnimationState*) {}
std::string StateText(AnimationState* s) {
    std::string text;
    for (const auto& entry : s->Tracks()) {
        // Track numbers can have gaps, which show up as empty pointers.
        if (!entry)
            continue;
        if (!text.empty())
            text += ", ";
        // An entry may exist without an animation; it gets the placeholder and still takes a place
        // in the list.
        text += entry->GetAnimation() ? entry->GetAnimation()->Name() : std::string("<none>");
    }
    return text.empty() ? std::string("<none>") : text;
}
Spine::AnimationStateData* StateDataOf(AnimationState* s) {
    return &s->Data();
}
// Empty tracks are kept as empty pointers, so a position in the array matches the track number;
// leaving them out would shift the later ones.
std::vector<std::shared_ptr<TrackEntry>> TracksOf(AnimationState* s) {
    return s->Tracks();
}

// ---------------------------------------------------------------- TrackEntry

std::string EntryText(TrackEntry* e) {
    // The same placeholder as in StateText, for an entry without an animation, such as one a
    // script has made with the constructor.
    return e->GetAnimation() ? e->GetAnimation()->Name() : std::string("<none>");
}
std::shared_ptr<Spine::Animation> EntryAnimation(TrackEntry* e) {
    return e->GetAnimation();
}
std::shared_ptr<TrackEntry> EntryNext(TrackEntry* e) {
    return e->Next();
}
// The entry being mixed out is held with shared ownership, while EntryMixingTo, the link the other
// way, is a raw pointer; two shared links would keep both entries alive for good.
std::shared_ptr<TrackEntry> EntryMixingFrom(TrackEntry* e) {
    return e->MixingFrom();
}
// Without ownership and possibly null, when the entry is not being mixed out.
TrackEntry* EntryMixingTo(TrackEntry* e) {
    return e->MixingTo();
}
int32_t EntryTrack(TrackEntry* e) {
    return e->TrackIndex();
}
float EntryAnimationTime(TrackEntry* e) {
    return e->AnimationTime();
}
bool EntryComplete(TrackEntry* e) {
    return e->IsComplete();
}
float EntryAnimationLast(TrackEntry* e) {
    return e->animationLast;
}
// Both fields are set because the state carries nextAnimationLast over into animationLast as it
// advances. Were just the first one set to 0.5 while the other held 0.2, the next update would
// bring back 0.2.
void SetEntryAnimationLast(TrackEntry* e, float value) {
    e->animationLast = value;
    e->nextAnimationLast = value;
}
float EntryTrackTime(TrackEntry* e) {
    return e->trackTime;
}
void SetEntryTrackTime(TrackEntry* e, float value) {
    e->trackTime = value;
}

// M is the member pointer of a handler list; the class is taken from it, so one template serves
// Start, Interrupt, End, Dispose and Complete.
template <auto M>
using EntryEvent = DelegateEvent<&Field<M>, void(TrackEntry*)>;
// The same expansion as EntryEvent, used with members of AnimationState; the separate name shows
// at the registration which class the list belongs to.
template <auto M>
using StateEntryEvent = DelegateEvent<&Field<M>, void(TrackEntry*)>;

}  // namespace

// A null last argument of VarGlue leaves a variable without a setter, so of the list and object
// getters here Skin alone can be assigned.
void Spine_SkeletonWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using S = Skeleton;
    // SetSkin has three forms: a text or nil goes to SetSkinByName, a skin to SetSkinObject, and a
    // skin with a bool to SetSkinForced. The by-name form stands first and takes nil, so clearing
    // a skin is done by assigning nil to the Skin variable or with the forced form.
    ClassBinder<Skeleton>(L, "Skeleton")
        .Constructors(Form<&NewSkeleton>())
        .Function<&S::SetBoneIgnoreTSR>("SetBoneIgnoreTSR")
        .Function<&S::ClearBoneIgnoreTSR>("ClearBoneIgnoreTSR")
        .Function<&S::UpdateCache>("UpdateCache")
        .Overloads("UpdateWorldTransform", Form<&UpdateWorld>(), Form<&UpdateWorldUnder>())
        .Function<&S::SetToSetupPose>("SetToSetupPose")
        .Function<&S::SetBonesToSetupPose>("SetBonesToSetupPose")
        .Function<&S::SetSlotsToSetupPose>("SetSlotsToSetupPose")
        .Function<&FindBoneOf>("FindBone")
        .Function<&S::FindBoneIndex>("FindBoneIndex")
        .Function<&FindSlotOf>("FindSlot")
        .Function<&S::FindSlotIndex>("FindSlotIndex")
        .Overloads("SetSkin", Form<&SetSkinByName>(), Form<&SetSkinObject>(), Form<&SetSkinForced>())
        .Overloads("GetAttachment", Form<&AttachmentByName>(), Form<&AttachmentByIndex>())
        .Function<&SetAttachmentOf>("SetAttachment")
        .Function<&S::FindIkConstraint>("FindIkConstraint")
        .Function<&S::FindTransformConstraint>("FindTransformConstraint")
        .Function<&S::FindPathConstraint>("FindPathConstraint")
        .Function<&S::Update>("Update")
        .Function<&BoundsOf, OutArg(1) | OutArg(2) | OutArg(3) | OutArg(4)>("GetBounds")
        .Function<&SkeletonText>("ToString")
        .VarGlue("Data", &SelfGetter<&DataOf>, nullptr)
        .VarGlue("Bones", &SelfGetter<&BonesOf>, nullptr)
        .VarGlue("UpdateCacheList", &SelfGetter<&CacheOf>, nullptr)
        .VarGlue("Slots", &SelfGetter<&SlotsOf>, nullptr)
        .VarGlue("DrawOrder", &SelfGetter<&DrawOrderOf>, nullptr)
        .VarGlue("IkConstraints", &SelfGetter<&IksOf>, nullptr)
        .VarGlue("PathConstraints", &SelfGetter<&PathsOf>, nullptr)
        .VarGlue("TransformConstraints", &SelfGetter<&TransformsOf>, nullptr)
        .VarGlue("Skin", &SelfGetter<&SkinOf>, &SelfSetter<&AssignSkin>)
        .Var<&S::r>("R")
        .Var<&S::g>("G")
        .Var<&S::b>("B")
        .Var<&S::a>("A")
        .Var<&S::time>("Time")
        .Var<&S::x>("X")
        .Var<&S::y>("Y")
        .Var<&S::ScaleX>("ScaleX")
        .VarGlue("ScaleY", &SelfGetter<&ScaleYOfSkeleton>, &SelfSetter<&SetScaleYOfSkeleton>)
        .VarGlue("RootBone", &SelfGetter<&RootOf>, nullptr);
}

void Spine_SkeletonDataWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using D = SkeletonData;
    // The constructor makes an empty data object; its bone, slot and constraint lists can then be
    // absent, which Pointers reads as empty arrays. Among the list variables Skins is the one with
    // a setter.
    ClassBinder<SkeletonData>(L, "SkeletonData")
        .Constructors(Form<kMakeShared<SkeletonData>>())
        .Function<&D::FindBone>("FindBone")
        .Function<&D::FindBoneIndex>("FindBoneIndex")
        .Function<&D::FindSlot>("FindSlot")
        .Function<&D::FindSlotIndex>("FindSlotIndex")
        .Function<&FindSkinOf>("FindSkin")
        .Function<&RemoveSkinOf>("RemoveSkin")
        .Function<&D::FindEvent>("FindEvent")
        .Function<&D::FindAnimation>("FindAnimation")
        .Function<&D::FindIkConstraint>("FindIkConstraint")
        .Function<&D::FindTransformConstraint>("FindTransformConstraint")
        .Function<&D::FindPathConstraint>("FindPathConstraint")
        .Function<&D::FindPathConstraintIndex>("FindPathConstraintIndex")
        .Function<&DataText>("ToString")
        .Var<&D::name>("Name")
        .VarGlue("Bones", &SelfGetter<&DataBones>, nullptr)
        .VarGlue("Slots", &SelfGetter<&DataSlots>, nullptr)
        .VarGlue("Skins", &SelfGetter<&DataSkins>, &SelfSetter<&SetDataSkins>)
        .Var<&D::defaultSkin>("DefaultSkin")
        .VarGlue("Events", &SelfGetter<&DataEvents>, nullptr)
        .VarGlue("Animations", &SelfGetter<&DataAnimations>, nullptr)
        .VarGlue("IkConstraints", &SelfGetter<&DataIks>, nullptr)
        .VarGlue("TransformConstraints", &SelfGetter<&DataTransforms>, nullptr)
        .VarGlue("PathConstraints", &SelfGetter<&DataPaths>, nullptr)
        .Var<&D::x>("X")
        .Var<&D::y>("Y")
        .Var<&D::width>("Width")
        .Var<&D::height>("Height")
        .Var<&D::version>("Version")
        .Var<&D::hash>("Hash")
        .Var<&D::imagesPath>("ImagesPath")
        .Var<&D::audioPath>("AudioPath")
        .Var<&D::fps>("Fps");
}

void Spine_BoneWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using B = Bone;
    // No constructor is given, so scripts get bones from a skeleton. The local and applied values
    // can be written, while A to D and WorldX and WorldY have a getter alone: they are results of
    // the world transform.
    ClassBinder<Bone>(L, "Bone")
        .Function<&BoneWorld>("Update")
        .Overloads("UpdateWorldTransform", Form<&BoneWorld>(), Form<&BoneWorldFrom>())
        .Function<&B::SetToSetupPose>("SetToSetupPose")
        .Function<&B::ResetOffset>("ResetOffset")
        .Function<&WorldToLocalOf, OutArg(3) | OutArg(4)>("WorldToLocal")
        .Function<&LocalToWorldOf, OutArg(3) | OutArg(4)>("LocalToWorld")
        .Function<&B::WorldToLocalRotation>("WorldToLocalRotation")
        .Function<&B::LocalToWorldRotation>("LocalToWorldRotation")
        .Function<&B::RotateWorld>("RotateWorld")
        .Function<&BoneText>("ToString")
        .Var<&Bone::yDown>("yDown")
        .VarGlue("Data", &SelfGetter<&BoneDataOf>, nullptr)
        .VarGlue("Skeleton", &SelfGetter<&BoneSkeletonOf>, nullptr)
        .ReadOnly<&B::Parent>("Parent")
        .VarGlue("Children", &SelfGetter<&ChildrenOf>, nullptr)
        .ReadOnly<&B::IsActive>("Active")
        .Var<&B::x>("X")
        .Var<&B::y>("Y")
        .Var<&B::rotation>("Rotation")
        .Var<&B::scaleX>("ScaleX")
        .Var<&B::scaleY>("ScaleY")
        .Var<&B::shearX>("ShearX")
        .Var<&B::shearY>("ShearY")
        .Var<&B::arotation>("AppliedRotation")
        .Var<&B::ax>("AX")
        .Var<&B::ay>("AY")
        .Var<&B::ascaleX>("AScaleX")
        .Var<&B::ascaleY>("AScaleY")
        .Var<&B::ashearX>("AShearX")
        .Var<&B::ashearY>("AShearY")
        .VarGlue("IgnoreTSR", &SelfGetter<&IgnoreOf>, &SelfSetter<&SetIgnoreOf>)
        .VarGlue("A", &FieldGetter<&B::a>, nullptr)
        .VarGlue("B", &FieldGetter<&B::b>, nullptr)
        .VarGlue("C", &FieldGetter<&B::c>, nullptr)
        .VarGlue("D", &FieldGetter<&B::d>, nullptr)
        .VarGlue("WorldX", &FieldGetter<&B::worldX>, nullptr)
        .VarGlue("WorldY", &FieldGetter<&B::worldY>, nullptr)
        .VarGlue("WorldRotationX", &SelfGetter<&RotationXOf>, nullptr)
        .VarGlue("WorldRotationY", &SelfGetter<&RotationYOf>, nullptr)
        .VarGlue("WorldScaleX", &SelfGetter<&ScaleXOf>, nullptr)
        .VarGlue("WorldScaleY", &SelfGetter<&ScaleYOf>, nullptr)
        .Var<&B::OffsetX>("OffsetX")
        .Var<&B::OffsetY>("OffsetY")
        .Var<&B::OffsetRotation>("OffsetRotation")
        .Var<&B::OffsetScaleX>("OffsetScaleX")
        .Var<&B::OffsetScaleY>("OffsetScaleY")
        .Var<&B::OffsetShearX>("OffsetShearX")
        .Var<&B::OffsetShearY>("OffsetShearY")
        .VarGlue("WorldToLocalRotationX", &SelfGetter<&LocalRotationXOf>, nullptr)
        .VarGlue("WorldToLocalRotationY", &SelfGetter<&LocalRotationYOf>, nullptr);
}

void Spine_SkinWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using K = Skin;
    // The defaults of GetRepackedSkin fill the parameters after the outputs: atlas size 1024,
    // padding 2, RGBA32, no mipmaps, cache cleared, original nonrenderables used. The shader form
    // has one more, an empty property source between mipmaps and clearCache, so its list has seven
    // values and the other six; the order must follow the parameters.
    ClassBinder<Skin>(L, "Skin")
        .Constructors(Form<&NewSkin>())
        .Function<&K::SetAttachment>("SetAttachment")
        .Function<&AddSkinOf>("AddSkin")
        .Overloads("CopySkin", Form<&CopySkinOf>(false))
        .Function<&K::GetAttachment>("GetAttachment")
        .Function<&K::RemoveAttachment>("RemoveAttachment")
        .Overloads("GetAttachments", Form<&AllEntries>(), Form<&SlotEntries>())
        .Function<&ClearSkin>("Clear")
        .Function<&SkinText>("ToString")
        .Overloads("GetRepackedSkin",
                   OutForm<&RepackWithShader, OutArg(3) | OutArg(4) | OutArg(5) | OutArg(6)>(
                       1024, 2, Engine::TextureFormat::RGBA32, false, std::shared_ptr<Engine::Material>(),
                       true, true),
                   OutForm<&RepackWithMaterial, OutArg(3) | OutArg(4) | OutArg(5) | OutArg(6)>(
                       1024, 2, Engine::TextureFormat::RGBA32, false, true, true))
        .ReadOnly<&K::Name>("Name")
        .ReadOnly<&K::SkinName>("SkinName")
        .VarGlue("Attachments", &SelfGetter<&AttachmentMapOf>, nullptr)
        .VarGlue("Bones", &SelfGetter<&SkinBones>, nullptr)
        .VarGlue("Constraints", &SelfGetter<&SkinConstraints>, nullptr)
        .VarGlue("RequireBones", &SelfGetter<&SkinRequireBones>, nullptr)
        .VarGlue("UpdateFlags", &GetUpdateFlags, &SetUpdateFlags);
}

void Spine_AnimationWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Duration and Name go through pairs of free functions because in the runtime each is one
    // overloaded member name for reading and writing.
    ClassBinder<Spine::Animation>(L, "Animation")
        .Constructors(Form<&NewAnimation>())
        .Function<&ApplyAnimation>("Apply")
        .Function<&AnimationText>("ToString")
        .VarGlue("Timelines", &SelfGetter<&TimelinesOf>, nullptr)
        .VarGlue("Duration", &SelfGetter<&DurationOf>, &SelfSetter<&SetDurationOf>)
        .VarGlue("Name", &SelfGetter<&AnimationNameOf>, &SelfSetter<&SetAnimationNameOf>);
}

void Spine_AnimationStateWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using A = AnimationState;
    // The events use the handler lists of the state itself, so their handlers hear of entries on
    // its various tracks; those of a TrackEntry concern that entry. Event differs from the other
    // five in its signature, as it also passes the Spine event.
    ClassBinder<AnimationState>(L, "AnimationState")
        .Constructors(Form<&NewState>())
        .Function<&SetEntryEventDelegateOf>("SetEntryEventDelegate")
        .Function<&A::Update>("Update")
        .Function<&A::ClearEvent>("ClearEvent")
        .Function<&ApplyOf>("Apply")
        .Function<&ApplyEventsOf>("ApplyEventTimelinesOnly")
        .Function<&A::ClearTracks>("ClearTracks")
        .Function<&A::ClearTrack>("ClearTrack")
        .Overloads("SetAnimation", Form<&SetByName>(), Form<&SetByAnimation>())
        .Overloads("AddAnimation", Form<&AddByName>(), Form<&AddByAnimation>())
        .Function<&A::SetEmptyAnimation>("SetEmptyAnimation")
        .Function<&A::AddEmptyAnimation>("AddEmptyAnimation")
        .Function<&A::SetEmptyAnimations>("SetEmptyAnimations")
        .Function<&A::GetCurrent>("GetCurrent")
        .Function<&ClearListenerNotificationsOf>("ClearListenerNotifications")
        .Function<&StateText>("ToString")
        .Var<&A::TimeScale>("TimeScale")
        .VarGlue("Data", &SelfGetter<&StateDataOf>, nullptr)
        .VarGlue("Tracks", &SelfGetter<&TracksOf>, nullptr)
        .Event<&StateEntryEvent<&A::Start>::Add, &StateEntryEvent<&A::Start>::Remove>("Start")
        .Event<&StateEntryEvent<&A::Interrupt>::Add, &StateEntryEvent<&A::Interrupt>::Remove>("Interrupt")
        .Event<&StateEntryEvent<&A::End>::Add, &StateEntryEvent<&A::End>::Remove>("End")
        .Event<&StateEntryEvent<&A::Dispose>::Add, &StateEntryEvent<&A::Dispose>::Remove>("Dispose")
        .Event<&StateEntryEvent<&A::Complete>::Add, &StateEntryEvent<&A::Complete>::Remove>("Complete")
        .Event<&StateEvent::Add, &StateEvent::Remove>("Event");
}

void Spine_TrackEntryWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using E = TrackEntry;
    using EntryEventHandlers = DelegateEvent<&Field<&E::EventHandlers>, void(TrackEntry*, Spine::Event*)>;
    // An entry made by the constructor stands alone and is on no track. Variables without a
    // setter, such as TrackIndex, Next and MixingFrom, are kept by the state as it plays; scripts
    // change them through SetAnimation and AddAnimation.
    ClassBinder<TrackEntry>(L, "TrackEntry")
        .Constructors(Form<kMakeShared<TrackEntry>>())
        .Function<&E::ClearEvent>("ClearEvent")
        .Function<&E::Reset>("Reset")
        .Function<&E::ResetRotationDirections>("ResetRotationDirections")
        .Function<&EntryText>("ToString")
        .VarGlue("TrackIndex", &SelfGetter<&EntryTrack>, nullptr)
        .VarGlue("Animation", &SelfGetter<&EntryAnimation>, nullptr)
        .Var<&E::loop>("Loop")
        .Var<&E::delay>("Delay")
        .VarGlue("TrackTime", &SelfGetter<&EntryTrackTime>, &SelfSetter<&SetEntryTrackTime>)
        .Var<&E::trackEnd>("TrackEnd")
        .Var<&E::animationStart>("AnimationStart")
        .Var<&E::animationEnd>("AnimationEnd")
        .VarGlue("AnimationLast", &SelfGetter<&EntryAnimationLast>, &SelfSetter<&SetEntryAnimationLast>)
        .VarGlue("AnimationTime", &SelfGetter<&EntryAnimationTime>, nullptr)
        .Var<&E::timeScale>("TimeScale")
        .Var<&E::alpha>("Alpha")
        .Var<&E::eventThreshold>("EventThreshold")
        .Var<&E::attachmentThreshold>("AttachmentThreshold")
        .Var<&E::drawOrderThreshold>("DrawOrderThreshold")
        .VarGlue("Next", &SelfGetter<&EntryNext>, nullptr)
        .VarGlue("IsComplete", &SelfGetter<&EntryComplete>, nullptr)
        .Var<&E::mixTime>("MixTime")
        .Var<&E::mixDuration>("MixDuration")
        .Var<&E::mixBlend>("MixBlend")
        .VarGlue("MixingFrom", &SelfGetter<&EntryMixingFrom>, nullptr)
        .VarGlue("MixingTo", &SelfGetter<&EntryMixingTo>, nullptr)
        .Var<&E::holdPrevious>("HoldPrevious")
        .Event<&EntryEvent<&E::Start>::Add, &EntryEvent<&E::Start>::Remove>("Start")
        .Event<&EntryEvent<&E::Interrupt>::Add, &EntryEvent<&E::Interrupt>::Remove>("Interrupt")
        .Event<&EntryEvent<&E::End>::Add, &EntryEvent<&E::End>::Remove>("End")
        .Event<&EntryEvent<&E::Dispose>::Add, &EntryEvent<&E::Dispose>::Remove>("Dispose")
        .Event<&EntryEvent<&E::Complete>::Add, &EntryEvent<&E::Complete>::Remove>("Complete")
        .Event<&EntryEventHandlers::Add, &EntryEventHandlers::Remove>("Event");
}

}  // namespace TesselFrameWork
