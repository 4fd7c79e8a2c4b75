// TesselFrameWork.SpineTool: the static skeleton tools (playing with the
// mixing rule, forced updates, skin colours, render separators, bone
// followers, a posed throw-away skeleton, colour types) and a "New" without
// state. Optional arguments are chosen by count only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/components/SpineTool.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/binding/ClassBinder.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using S = SpineTool;
using Order = std::optional<int32_t>;

// Publishes the static skeleton tools to Lua. Most entries bind the tool's function itself with
// default values for its last parameters; the functions here step in where nil has to be handled
// or an overload picked. No state is kept between calls.
bool IsCanMix(const std::optional<std::string>& cur, const std::optional<std::string>& to) {
    // The tool takes plain strings, and reading an empty optional is undefined, so a nil name is
    // replaced by a fallback text before the call.
    return S::IsCanMix(cur ? *cur : "", to ? *to : "");
}
void SetSkinColorOf(Spine::Skeleton* skeleton, const std::string& skinName, Engine::Color color) {
    S::SetSkinColor(skeleton, skinName, color);
}
// The form with the colour as text needs the alpha as a separate argument, so it takes one value
// more than the form with a Color.
void SetSkinColorText(Spine::Skeleton* skeleton, const std::string& skinName, const std::string& color,
                      float alpha) {
    S::SetSkinColor(skeleton, skinName, color, alpha);
}
int32_t GetColorType(const std::optional<std::string>& name) {
    // A nil name gives type 0 without asking the tool.
    return name ? S::GetColorType(*name) : 0;
}

}  // namespace

void TesselFrameWork_SpineToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The values in each Form fill the last parameters from the right. PlayAnimation has five, so
    // a call that leaves out two gets 0.0f for both and supplies the first three itself. Order()
    // is an empty optional, which the tool can tell from an explicit sorting order of 0.
    ClassBinder<SpineTool>(L, "SpineTool")
        .Constructor<>()
        .Function<&IsCanMix>("IsCanMix")
        .Function<&S::GetAnimationTime>("GetAnimationTime")
        .Overloads("PlayAnimation", Form<&S::PlayAnimation>(false, 1.0f, false, 0.0f, 0.0f))
        .Overloads("ForceUpdate", Form<&S::ForceUpdate>(false))
        .Overloads("SetSkinColor", Form<&SetSkinColorOf>(), Form<&SetSkinColorText>())
        .Function<&S::AddSeparator>("AddSeparator")
        .Function<&S::RemoveSeparator>("RemoveSeparator")
        .Overloads("SetSeparatorSortingOrder", Form<&S::SetSeparatorSortingOrder>(Order()))
        .Function<&S::UpdateSeparatorSortingOrder>("UpdateSeparatorSortingOrder")
        .Function<&S::ClearPartsRenderer>("ClearPartsRenderer")
        .Overloads("SetPartsRenderer", Form<&S::SetPartsRenderer>(false, Order()))
        .Overloads("GetBoneSlots", Form<&S::GetBoneSlots>(false))
        .Function<&S::SetRendererAlpha>("SetRendererAlpha")
        .Function<&GetColorType>("GetColorType")
        .Overloads("AddBoneFollower", Form<&S::AddBoneFollower>(true, true, true, true, true))
        .Function<&S::RemoveBoneFollower>("RemoveBoneFollower")
        .Overloads("GetDummySkeletonApplyAnimation", Form<&S::GetDummySkeletonApplyAnimation>(0.0f, false));
}

}  // namespace TesselFrameWork
