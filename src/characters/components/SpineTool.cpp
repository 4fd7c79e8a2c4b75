/*
 * Plays animations, tints skins, splits a skeleton's drawing into separately sorted parts and
 * makes objects follow bones, all on skeletons and components the caller passes in. For the parts,
 * AddSeparator hooks a handler to the animation state, and events whose text starts with "sub"
 * pass through HandleSeparatorEvent to SetPartsRenderer, which gathers slots with GetBoneSlots.
 * The groups and their orders are kept on the renderer, in separatorBones and separatorBoneOrders,
 * not here. SetSeparatorSortingOrder switches on the component that draws the parts, and
 * ClearPartsRenderer empties the groups and switches it off.
 */
#include "characters/components/SpineTool.h"

#include <algorithm>
#include <exception>

#include "characters/components/SpineMono.h"
#include "characters/runtime/Animation.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Attachments.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkeletonData.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/runtime/scene/SkeletonRenderSeparator.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/runtime/scene/SkeletonUtility.h"
#include "platform/math/ColorUtility.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace TesselFrameWork {

namespace {

bool StartsWith(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

// Null when the renderer's object carries no SpineMono; such a renderer can still be separated,
// only the colour refresh is left out.
SpineInterface::SpineMono* CharacterOf(Spine::Scene::SkeletonRenderer& renderer) {
    return renderer.GetComponent<SpineInterface::SpineMono>();
}

// The separator handler: bound to its component by handle, identified by its
// token, so that RemoveSeparator finds it again among the state's handlers.
struct SeparatorHandler {
    Engine::Ref<Spine::Scene::SkeletonAnimation> component;
    // Copies of a handler share one token, so the copy given to the caller and the one held by the
    // state have the same address as key. Each newly made handler gets its own.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    void operator()(Spine::TrackEntry*, Spine::Event* e) const {
        // A null component is let through, because SetPartsRenderer returns on a null renderer.
        if (e)
            SpineTool::HandleSeparatorEvent(component.Get(), *e);
    }
};

}  // namespace

// ---- Animations ----

bool SpineTool::IsCanMix(std::string_view cur_name, std::string_view to_name) {
    // Tells whether two animations may blend: they must be the same, or share the folder before
    // the first '/'. "walk/a" and "walk/b" blend, "walk/a" and "run/a" do not, nor do different
    // names without a '/'. Names in "other" blend only with themselves, which is why equality is
    // tested first.
    if (cur_name.empty() || to_name.empty())
        return false;
    if (cur_name == to_name)
        return true;
    const size_t i = cur_name.find('/');
    const size_t j = to_name.find('/');
    if (i == std::string_view::npos || j == std::string_view::npos || i != j)
        return false;
    if (cur_name.substr(0, i) != to_name.substr(0, i))
        return false;
    return cur_name.substr(0, i) != "other";
}

float SpineTool::GetAnimationTime(Spine::Skeleton* skeleton, const std::string& name) {
    if (!skeleton)
        return 0;
    std::shared_ptr<Spine::Animation> animation = skeleton->Data().FindAnimation(name);
    // An unknown animation counts as zero length, not as an error.
    return animation ? animation->Duration() : 0;
}

// Starts or carries on an animation on one track and returns its entry, or null without a
// skeleton, state or entry. A name that may mix with the current one blends over kMixDuration;
// otherwise, or with reset set, the switch is hard.
std::shared_ptr<Spine::TrackEntry> SpineTool::PlayAnimation(
    Spine::Skeleton* skeleton, Spine::AnimationState* state, int32_t trackIndex, const std::string& name,
    const CompleteHandler& callback, bool loop, float speed, bool reset, float start_time, float end_time) {
    if (!skeleton || !state)
        return nullptr;
    std::shared_ptr<Spine::TrackEntry> current = state->GetCurrent(trackIndex);
    const std::string curName = current && current->GetAnimation() ? current->GetAnimation()->Name() : "";
    float mix = 0;
    if (!reset && IsCanMix(curName, name)) {
        // IsCanMix refuses an empty name, so current cannot be null here. Its own blend is marked
        // as finished before the next one begins.
        current->mixTime = current->mixDuration;
        mix = kMixDuration;
    } else {
        // A hard switch clears both pose and track, so that nothing the old animation moved stays
        // behind where the new one has no keys.
        skeleton->SetToSetupPose();
        state->ClearTrack(trackIndex);
    }
    // The mix time must be set before SetAnimation below. It stays in the state's data after this
    // call, so it also holds for animations started elsewhere with the default mix.
    state->Data().DefaultMix = mix;

    std::shared_ptr<Spine::TrackEntry> entry = state->GetCurrent(trackIndex);
    float startTime = start_time;
    // The same loop already running is kept rather than restarted: at 3.2 seconds it goes on from
    // 3.2 and start_time is ignored. One still younger than the mix time is started anew. After a
    // hard switch the track is empty, so a new entry is made.
    if (loop && entry && entry->GetAnimation() && entry->GetAnimation()->Name() == name && entry->loop &&
        entry->trackTime >= state->Data().DefaultMix) {
        startTime = entry->trackTime;
    } else {
        entry = state->SetAnimation(trackIndex, name, loop);
    }
    if (!entry)
        return nullptr;
    entry->trackTime = startTime;
    // An end time of zero or less means the whole animation: with a duration of 2, an end_time of
    // 0 gives 2 and an end_time of 1.5 gives 1.5.
    entry->animationEnd =
        end_time <= 0 && entry->GetAnimation() ? entry->GetAnimation()->Duration() : end_time;
    entry->timeScale = speed;
    // A kept entry may still carry the callback of an earlier call, so this must come before the
    // Add, or callbacks would pile up with each call on a running loop.
    entry->ClearEvent();
    if (callback)
        entry->Complete.Add(callback);
    return entry;
}

// Brings the pose and mesh up to date at once. The zero step moves no time forward, and the update
// mode is raised first so that a reduced mode does not cut the work short; it stays raised
// afterwards. Components of other types are left alone.
void SpineTool::ForceUpdate(Engine::Component* skeletonAnimation, bool refresh) {
    if (auto* world = dynamic_cast<Spine::Scene::SkeletonAnimation*>(skeletonAnimation)) {
        world->updateMode = Spine::Scene::UpdateMode::FullUpdate;
        world->Update(0);
        world->ForceLateUpdate(refresh);
    } else if (auto* ui = dynamic_cast<Spine::Scene::SkeletonGraphic*>(skeletonAnimation)) {
        ui->updateMode = Spine::Scene::UpdateMode::FullUpdate;
        ui->Update(0);
        ui->ForceLateUpdate(refresh);
    }
}

void SpineTool::SetSkinColor(Spine::Skeleton* skeleton, const std::string& skinName, Engine::Color color) {
    if (!skeleton)
        return;
    std::shared_ptr<Spine::Skin> named = skeleton->Data().FindSkin(skinName);
    const std::shared_ptr<Spine::Skin>& current = skeleton->GetSkin();
    if (!named || !current)
        return;
    for (const auto& [key, attachment] : named->Attachments()) {
        // The worn skin may be put together from several skins. Only where it holds an attachment
        // of the same name under the same key does the part count as coming from the named skin;
        // replaced parts keep their colour.
        std::shared_ptr<Spine::Attachment> worn = current->GetAttachment(key.slotIndex, key.name);
        if (!worn || !attachment || worn->Name() != attachment->Name())
            continue;
        // The colour as read is kept: a reset of the character puts it back.
        Spine::SkinUtilities::Tint(*worn, color.r, color.g, color.b, color.a);
    }
}

void SpineTool::SetSkinColor(Spine::Skeleton* skeleton, const std::string& skinName, const std::string& color,
                             float alpha) {
    Engine::Color parsed;
    if (!Engine::ColorUtility::TryParseHtmlString(color, parsed))
        return;
    // The alpha argument wins over one in the text: "#FF000080" with alpha 1 comes out as opaque
    // red. Text that cannot be parsed changes nothing.
    parsed.a = alpha;
    SetSkinColor(skeleton, skinName, parsed);
}

// ---- Render separators ----

SpineTool::EventHandler SpineTool::AddSeparator(Spine::Scene::SkeletonAnimation* skeletonAnimation,
                                                const EventHandler&) {
    Spine::AnimationState* state = skeletonAnimation ? skeletonAnimation->state() : nullptr;
    if (!state)
        return nullptr;
    SeparatorHandler handler;
    handler.component = skeletonAnimation;
    // The token's address is the key. Keep the returned handler, as RemoveSeparator can take the
    // registration out only with it or a copy.
    state->SetEntryEventDelegate(handler, handler.token.get());
    return handler;
}

void SpineTool::RemoveSeparator(Spine::Scene::SkeletonAnimation* skeletonAnimation,
                                const EventHandler& handler) {
    Spine::AnimationState* state = skeletonAnimation ? skeletonAnimation->state() : nullptr;
    // Any function other than a separator handler gives null here, so a foreign handler removes
    // nothing.
    const SeparatorHandler* separator = handler ? handler.target<SeparatorHandler>() : nullptr;
    if (state && separator)
        state->EventHandlers.RemoveByKey(separator->token.get());
}

void SpineTool::HandleSeparatorEvent(Spine::Scene::SkeletonRenderer* renderer, const Spine::Event& e) {
    const std::string& text = e.String;
    if (text.empty() || !StartsWith(text, "sub"))
        return;
    // "sub_child" also begins with "sub", so both forms pass the test above and are told apart
    // only here.
    const bool includeChildren = StartsWith(text, "sub_child");
    // The second field of the text split at ':': "sub:arm_l", "sub_child:arm_l:x".
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return;
    // In "sub_child:arm_l:x" the colons stand at 9 and 15, so 5 characters from 10 on are taken:
    // "arm_l". In "sub:arm_l" there is no second colon and the rest of the text is the name.
    const size_t end = text.find(':', colon + 1);
    const std::string boneName =
        text.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    if (boneName.empty())
        return;
    // The event's integer is the sorting order. For a bone other than the root, 0 dissolves its
    // group.
    SetPartsRenderer(renderer, boneName, includeChildren, e.Int);
}

void SpineTool::SetSeparatorSortingOrder(Spine::Scene::SkeletonRenderer* renderer,
                                         std::optional<int32_t> sortingOrder) {
    if (!renderer || !renderer->valid())
        return;
    auto* separator = renderer->GetComponent<Spine::Scene::SkeletonRenderSeparator>();
    if (!separator)
        separator = Spine::Scene::SkeletonRenderSeparator::AddToSkeletonRenderer(
            *renderer, 0, 0, Spine::Scene::SkeletonRenderSeparator::DefaultSortingOrderIncrement, 0, true);
    // Without a given order the parts start from the order the mesh has now, or from 0 if there is
    // no mesh renderer.
    if (!sortingOrder) {
        auto* mesh = renderer->GetComponent<Engine::MeshRenderer>();
        sortingOrder = mesh ? mesh->sortingOrder() : 0;
    }
    separator->SetEnabled(true);
    separator->baseSortingOrder = *sortingOrder;
    // The enable step again: the separator takes over the renderer's mesh.
    separator->SetSkeletonRenderer(renderer);
    if (SpineInterface::SpineMono* mono = CharacterOf(*renderer)) {
        // The flag is set before the refresh, so that the colours are worked out for the separated
        // state.
        mono->IsSeparator = true;
        mono->RefreshPartColor();
    }
}

void SpineTool::UpdateSeparatorSortingOrder(Spine::Scene::SkeletonRenderer* renderer) {
    if (!renderer || !renderer->valid())
        return;
    auto* separator = renderer->GetComponent<Spine::Scene::SkeletonRenderSeparator>();
    auto* mesh = renderer->GetComponent<Engine::MeshRenderer>();
    // A separator that is switched off keeps its old base order; SetSeparatorSortingOrder sets a
    // new one when it switches it on.
    if (separator && separator->Enabled() && mesh)
        separator->baseSortingOrder = mesh->sortingOrder();
}

void SpineTool::ClearPartsRenderer(Spine::Scene::SkeletonRenderer* renderer) {
    if (!renderer || !renderer->valid())
        return;
    // Groups and orders are emptied together, and even when no separator component exists, since
    // events may have filled them already.
    renderer->separatorBones.clear();
    renderer->separatorBoneOrders.clear();
    if (auto* separator = renderer->GetComponent<Spine::Scene::SkeletonRenderSeparator>())
        separator->SetEnabled(false);  // its disable step gives the mesh back
    if (SpineInterface::SpineMono* mono = CharacterOf(*renderer)) {
        mono->IsSeparator = false;
        mono->RefreshPartColor();
    }
}

// Makes, changes or dissolves the group of slots drawn under one bone's name. A non-zero order
// makes the group, 0 dissolves it, and no order leaves the groups alone but still redraws. An
// unknown bone, or one without slots, changes nothing.
void SpineTool::SetPartsRenderer(Spine::Scene::SkeletonRenderer* renderer, const std::string& boneName,
                                 bool includeChildren, std::optional<int32_t> sortingOrder) {
    if (!renderer || !renderer->valid())
        return;
    if (boneName == "root") {
        // The root has an order but no slot group of its own. Here 0 is an order like any other
        // and is stored, and no redraw is started.
        if (!sortingOrder)
            throw Spine::SpineException("SetPartsRenderer: the root needs a sorting order");
        renderer->separatorBoneOrders["root"] = *sortingOrder;
        return;
    }
    Spine::Skeleton* skeleton = renderer->skeleton();
    Spine::Bone* bone = skeleton ? skeleton->FindBone(boneName) : nullptr;
    if (!bone)
        return;
    std::optional<std::vector<Spine::Slot*>> slots = GetBoneSlots(renderer, bone, includeChildren);
    if (!slots || slots->empty())
        return;
    // Dissolving a group does not hand its slots back to a group they were taken from earlier.
    if (sortingOrder && *sortingOrder == 0) {
        renderer->separatorBones.erase(boneName);
        renderer->separatorBoneOrders.erase(boneName);
    } else if (sortingOrder) {
        // A slot belongs to one group at most. If arm_l holds slots 1, 2 and 3 and hand_l then
        // claims 3, arm_l keeps 1 and 2. A group emptied this way stays in the map.
        for (auto& [group, members] : renderer->separatorBones)
            std::erase_if(members, [&](Spine::Slot* slot) {
                return std::find(slots->begin(), slots->end(), slot) != slots->end();
            });
        renderer->separatorBones[boneName] = *slots;
        renderer->separatorBoneOrders[boneName] = *sortingOrder;
    }
    // The renderer is run at once so that the new grouping takes hold, and the colour refresh is
    // asked for after it.
    renderer->LateUpdate();
    if (SpineInterface::SpineMono* mono = CharacterOf(*renderer))
        mono->NeedRefreshColor(true);
}

// Gathers the slots attached to a bone and, if asked, to everything below it. No usable renderer
// gives nullopt, while a null bone gives an empty list.
std::optional<std::vector<Spine::Slot*>> SpineTool::GetBoneSlots(Spine::Scene::SkeletonRenderer* renderer,
                                                                 Spine::Bone* bone, bool includeChildren) {
    if (!renderer || !renderer->valid() || !renderer->skeleton())
        return std::nullopt;
    std::vector<Spine::Slot*> slots;
    if (!bone)
        return slots;
    // The list grows while it is walked, so children of children are reached too. The walk goes by
    // index because push_back may move the elements and make iterators invalid.
    std::vector<Spine::Bone*> bones{bone};
    if (includeChildren)
        for (size_t i = 0; i < bones.size(); ++i)
            for (Spine::Bone* child : bones[i]->Children())
                bones.push_back(child);
    // Walking the skeleton's slots, not the bones, keeps the result in the skeleton's slot order.
    for (Spine::Slot* slot : renderer->skeleton()->Slots())
        if (std::find(bones.begin(), bones.end(), &slot->GetBone()) != bones.end())
            slots.push_back(slot);
    return slots;
}

void SpineTool::SetRendererAlpha(Engine::Renderer* renderer, float a) {
    if (!renderer)
        return;
    try {
        Engine::Material* material = renderer->material();
        // A material without this property is left alone. Otherwise the colour is read first, so
        // that only its alpha changes.
        if (material && material->HasProperty("_Color")) {
            Engine::Color color = material->GetColor("_Color");
            color.a = a;
            material->SetColor("_Color", color);
        }
    } catch (const std::exception&) {
        // A renderer that cannot give its material keeps its alpha.
    }
}

// ---- Followers and posing ----

void SpineTool::AddBoneFollower(Engine::GameObject* target, Spine::Scene::SkeletonRenderer* renderer,
                                const std::string& boneName, bool followXYPosition, bool followZPosition,
                                bool followBoneRotation, bool followSkeletonFlip, bool followLocalScale) {
    if (!target || !renderer || boneName.empty())
        return;
    auto* follower = target->GetComponent<Spine::Scene::BoneFollower>();
    // An existing follower is reused, so a second call changes its settings and bone instead of
    // adding another one.
    if (!follower)
        follower = target->AddComponent<Spine::Scene::BoneFollower>();
    follower->followXYPosition = followXYPosition;
    follower->followZPosition = followZPosition;
    follower->followBoneRotation = followBoneRotation;
    follower->followSkeletonFlip = followSkeletonFlip;
    follower->followLocalScale = followLocalScale;
    // The renderer is set before the bone, since the bone name refers to that renderer's skeleton.
    follower->SetSkeletonRenderer(renderer);
    follower->SetBone(boneName);
}

void SpineTool::RemoveBoneFollower(Engine::GameObject* target) {
    if (!target)
        return;
    if (auto* follower = target->GetComponent<Spine::Scene::BoneFollower>())
        Engine::Object::Destroy(follower);
}

// Poses a separate skeleton at one moment of an animation, leaving the original's pose untouched.
// Both share the same skeleton data, so changes made to the data through the result would reach
// the original too.
std::shared_ptr<Spine::Skeleton> SpineTool::GetDummySkeletonApplyAnimation(Spine::Skeleton* original,
                                                                           Spine::AnimationState*,
                                                                           const std::string& animationName,
                                                                           float time, bool loop) {
    if (!original)
        return nullptr;
    std::shared_ptr<Spine::Animation> animation = original->Data().FindAnimation(animationName);
    // Unlike GetAnimationTime, an unknown name is an error here and throws.
    if (!animation)
        throw Spine::SpineException("Animation not found: " + animationName);
    auto skeleton = std::make_shared<Spine::Skeleton>(original->SharedData());
    skeleton->SetToSetupPose();
    // Full weight over the setup pose gives the animation's pure pose, and the null event list
    // means no events are collected. With loop set, a time of 2.5 in an animation of 2 seconds
    // gives the pose at 0.5.
    animation->Apply(*skeleton, 0, time, loop, nullptr, 1, Spine::MixBlend::Setup, Spine::MixDirection::In);
    return skeleton;
}

}  // namespace TesselFrameWork
