// Static skeleton tools for the scripts: playing an animation with the
// framework's mixing rule, forcing an update, tinting a skin's attachments,
// render separators (a world character split into bone groups, each sorted
// on its own), bone followers, a throw-away posed skeleton and the colour
// type of a part name. No state of its own. Main thread only.
//
// Missing inputs are silent no-ops; the two cases the scripts must hear of
// (SetPartsRenderer with "root" and no order, GetDummySkeletonApplyAnimation
// with an unknown animation) throw Spine::SpineException.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "characters/components/AtlasColorInfo.h"
#include "platform/math/Color.h"

namespace Engine {
class Component;
class GameObject;
class Renderer;
}  // namespace Engine

namespace Spine {
class AnimationState;
class Bone;
class Skeleton;
class Slot;
class TrackEntry;
struct Event;
namespace Scene {
class SkeletonAnimation;
class SkeletonRenderer;
}  // namespace Scene
}  // namespace Spine

namespace TesselFrameWork {

class SpineTool {
  public:
    using CompleteHandler = std::function<void(Spine::TrackEntry*)>;
    using EventHandler = std::function<void(Spine::TrackEntry*, Spine::Event*)>;

    // The default mix of a blend between two animations that can mix.
    static constexpr float kMixDuration = 0.3f;

    SpineTool() = default;

    // Equal non-empty names, or names whose first "/" stands at the same
    // place with the same group before it, that group not "other".
    static bool IsCanMix(std::string_view cur_name, std::string_view to_name);
    // The named animation's duration; 0 for none.
    static float GetAnimationTime(Spine::Skeleton* skeleton, const std::string& name);
    // Plays `name` on the track: a blend of kMixDuration when the current
    // animation can mix with it (and not `reset`), else a cut from the setup
    // pose; a looping animation of that name already past the mix keeps its
    // time. Every handler of the entry but its Event ones is replaced by
    // `callback` on Complete. None without a skeleton or state.
    static std::shared_ptr<Spine::TrackEntry> PlayAnimation(
        Spine::Skeleton* skeleton, Spine::AnimationState* state, int32_t trackIndex, const std::string& name,
        const CompleteHandler& callback, bool loop = false, float speed = 1.0f, bool reset = false,
        float start_time = 0.0f, float end_time = 0.0f);
    // A world or UI skeleton component: full updates from now on, an update
    // of no time and the late update at once.
    static void ForceUpdate(Engine::Component* skeletonAnimation, bool refresh = false);
    // Tints every attachment of the current skin that comes from the named skin.
    static void SetSkinColor(Spine::Skeleton* skeleton, const std::string& skinName, Engine::Color color);
    // The same from an HTML colour text ("#RGB", "#RGBA", "#RRGGBB",
    // "#RRGGBBAA" or a colour name) with `alpha`; nothing when it does not parse.
    static void SetSkinColor(Spine::Skeleton* skeleton, const std::string& skinName, const std::string& color,
                             float alpha);

    // Installs the separator handler as the state's only Event handler and
    // returns it (the handler given is not used); none without a state.
    static EventHandler AddSeparator(Spine::Scene::SkeletonAnimation* skeletonAnimation,
                                     const EventHandler& handler = nullptr);
    static void RemoveSeparator(Spine::Scene::SkeletonAnimation* skeletonAnimation,
                                const EventHandler& handler);
    // What the separator handler does with one event ("sub:bone" or
    // "sub_child:bone", its integer the order); other texts are ignored.
    static void HandleSeparatorEvent(Spine::Scene::SkeletonRenderer* renderer, const Spine::Event& e);
    static void SetSeparatorSortingOrder(Spine::Scene::SkeletonRenderer* renderer,
                                         std::optional<int32_t> sortingOrder = std::nullopt);
    static void UpdateSeparatorSortingOrder(Spine::Scene::SkeletonRenderer* renderer);
    static void ClearPartsRenderer(Spine::Scene::SkeletonRenderer* renderer);
    static void SetPartsRenderer(Spine::Scene::SkeletonRenderer* renderer, const std::string& boneName,
                                 bool includeChildren = false,
                                 std::optional<int32_t> sortingOrder = std::nullopt);
    // The slots on the bone (and its descendants) in slot order; none for an
    // invalid renderer.
    static std::optional<std::vector<Spine::Slot*>> GetBoneSlots(Spine::Scene::SkeletonRenderer* renderer,
                                                                 Spine::Bone* bone,
                                                                 bool includeChildren = false);
    // The alpha of "_Color" on the renderer's own material, when it has one.
    static void SetRendererAlpha(Engine::Renderer* renderer, float a);
    static int32_t GetColorType(std::string_view name) {
        return SpineInterface::AtlasColorInfo::GetColorType(name);
    }

    static void AddBoneFollower(Engine::GameObject* target, Spine::Scene::SkeletonRenderer* renderer,
                                const std::string& boneName, bool followXYPosition = true,
                                bool followZPosition = true, bool followBoneRotation = true,
                                bool followSkeletonFlip = true, bool followLocalScale = true);
    static void RemoveBoneFollower(Engine::GameObject* target);
    // A new skeleton over the source's data, in its setup pose, with the
    // named animation applied once at `time` (world transforms not updated).
    static std::shared_ptr<Spine::Skeleton> GetDummySkeletonApplyAnimation(
        Spine::Skeleton* original, Spine::AnimationState* animationState, const std::string& animationName,
        float time = 0.0f, bool loop = false);
};

}  // namespace TesselFrameWork
