// TesselFrameWork.TweenAnim: the tween object and its family of tween functions.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "platform/binding/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldText.h"
#include "scripting/bindings/Wraps.h"
#include "views/tween/TweenAnim.h"

namespace TesselFrameWork {

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Engine::Tweening::RotateMode;
using Engine::Tweening::TweenValue;

// The object is created under shared ownership. Register gives this form a default text, so a
// script may leave the id out.
std::shared_ptr<TweenAnim> New(const std::string& id) {
    return std::make_shared<TweenAnim>(id);
}

// The kind of a vector value: its metatable, else its fields (r: a colour,
// width: a rectangle, z: a 3-vector, x: a 2-vector); -1 for anything else.
int VectorKindOf(lua_State* L, int idx) {
    using namespace Engine::Binding;
    // idx must be an absolute stack index, such as the 2 and 3 that ChangeValues passes: the
    // pushes below would shift what a negative index points at.
    if (!lua_istable(L, idx))
        return -1;
    // lua_getmetatable pushes nothing when there is no metatable, so the pops that remove the
    // metatable belong inside this block.
    if (lua_getmetatable(L, idx)) {
        for (int k = 0; k < kVectorKinds; ++k) {
            // The address of the array element is the registry key, so each kind has its own key
            // without a name that could clash. The loop counter is returned as the VectorKind
            // number, which ties the order of kVectorMeta to that enum.
            lua_pushlightuserdata(L, const_cast<char*>(&RegistryKeys::kVectorMeta[k]));
            lua_rawget(L, LUA_REGISTRYINDEX);
            const bool same = lua_rawequal(L, -1, -2);
            // Drops only the registered metatable; the value's own stays on the stack for the next
            // comparison and is popped on either way out of the loop.
            lua_pop(L, 1);
            if (same) {
                lua_pop(L, 1);
                return k;
            }
        }
        lua_pop(L, 1);
    }
    // lua_getfield respects __index, so a field supplied by a metatable counts as present too. A
    // field holding false or 0 is present; only nil counts as absent.
    const auto has = [L, idx](const char* field) {
        lua_getfield(L, idx, field);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return present;
    };
    // The order decides for plain tables whose fields overlap. {x=0, y=0, width=10, height=5} must
    // match width before x, or it would be taken for a 2-vector, and {x=1, y=2, z=3} must match z
    // before x.
    if (has("r"))
        return static_cast<int>(VectorKind::Color);
    if (has("width"))
        return static_cast<int>(VectorKind::Rect);
    if (has("z"))
        return static_cast<int>(VectorKind::Vector3);
    if (has("x"))
        return static_cast<int>(VectorKind::Vector2);
    // No field matched, as for a list such as {v1, v2}, whose keys are numbers. ReadValue relies
    // on this result to try the way-point list.
    return -1;
}

// A script value as a tween value: a number, a text, a colour, a rectangle, a
// 2- or 3-vector, or a list of 3-vectors (way points).
TweenValue ReadValue(lua_State* L, int idx) {
    using namespace Engine::Binding;
    // The exact type is tested because Lua converts between numbers and texts: lua_isnumber would
    // also accept the text "12", which stays a text here.
    if (lua_type(L, idx) == LUA_TNUMBER)
        return static_cast<float>(lua_tonumber(L, idx));
    if (lua_type(L, idx) == LUA_TSTRING)
        return std::string(lua_tostring(L, idx));
    switch (VectorKindOf(L, idx)) {
        case static_cast<int>(VectorKind::Color):
            return Convert<Engine::Color>::Check(L, idx);
        case static_cast<int>(VectorKind::Rect):
            return Convert<Engine::Rect>::Check(L, idx);
        case static_cast<int>(VectorKind::Vector3):
            return Convert<Vector3>::Check(L, idx);
        case static_cast<int>(VectorKind::Vector2):
            return Convert<Vector2>::Check(L, idx);
        // Takes way-point lists and every value with no kind of its own, such as a boolean or nil;
        // for those the list conversion decides whether to accept or refuse.
        default:
            return Convert<std::vector<Vector3>>::Check(L, idx);
    }
}

int ChangeValues(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        // Slot 1 is the tween, followed by start, end and duration. The count must be exactly 4,
        // so an extra argument is refused as well as a missing one.
        if (lua_gettop(L) != 4)
            throw std::runtime_error("invalid arguments to method: TesselFrameWork.TweenAnim.ChangeValues");
        TweenAnim* self = Convert<TweenAnim*>::Check(L, 1);
        const TweenValue start = ReadValue(L, 2);
        const TweenValue end = ReadValue(L, 3);
        const float duration = Convert<float>::Check(L, 4);
        // The arguments have been converted before this test, so a bad value is still reported for
        // a null tween, which otherwise makes the call do nothing.
        if (self)
            self->ChangeValues(start, end, duration);
        return 0;
    });
}

// Scripts pass the scramble mode as its number (0 none .. 5 custom).
void DOText(TweenAnim* a, Engine::UI::Text* text, std::string fromValue, std::string endValue, float duration,
            bool richTextEnabled, int32_t mode, std::string scrambleChars, TweenAction callback) {
    // The range is checked before the cast, since a number outside the enum would otherwise reach
    // DOText as an unnamed mode. A mode of 6 fails here, with the number in the message.
    if (mode < 0 || mode > static_cast<int32_t>(Engine::Tweening::ScrambleMode::Custom))
        throw std::invalid_argument("DOText: the scramble mode is a number from 0 to 5, got " +
                                    std::to_string(mode));
    a->DOText(text, std::move(fromValue), std::move(endValue), duration, richTextEnabled,
              static_cast<Engine::Tweening::ScrambleMode>(mode), std::move(scrambleChars),
              std::move(callback));
}

// Two plain functions give the binder one unambiguous address for each form of Complete. This one
// passes no argument, so the treatment of callbacks is left to the class.
void CompleteKeep(TweenAnim* a) {
    a->Complete();
}
void CompleteWith(TweenAnim* a, bool withCallbacks) {
    a->Complete(withCallbacks);
}

}  // namespace

void TesselFrameWork_TweenAnimWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using A = TweenAnim;
    // One empty action serves as the default callback of the tween forms below.
    const TweenAction none;
    // The values in each Form fill the last parameters, in order. DOText lists true, 0, an empty
    // text and none, so a script may stop after the duration and gets rich text on, mode 0, no
    // scramble characters and no callback. When a method gains or loses a trailing parameter, its
    // list here must follow, with matching types, as in int32_t{10} beside 1.0f.
    ClassBinder<TweenAnim>(L, "TweenAnim")
        .Constructors(Form<&New>(std::string()))
        .Function<&A::OnDestroy>("OnDestroy")
        .Function<&A::Play>("Play")
        .Overloads("Restart", Form<&A::Restart>(true, -1.0f))
        .Overloads("Rewind", Form<&A::Rewind>(true))
        .Function<&A::SmoothRewind>("SmoothRewind")
        .Overloads("Goto", Form<&A::Goto>(false))
        .Function<&A::PlayBackwards>("PlayBackwards")
        .Function<&A::PlayForward>("PlayForward")
        .Function<&A::Parse>("Parse")
        .Overloads("Kill", Form<&A::Kill>(false))
        .Overloads("Complete", Form<&CompleteKeep>(), Form<&CompleteWith>())
        .Glue("ChangeValues", &ChangeValues)
        .Function<&A::SetAutoKill>("SetAutoKill")
        .Function<&A::SetRelative>("SetRelative")
        .Function<&A::SetRecyclable>("SetRecyclable")
        .Function<&A::SetCallback>("SetCallback")
        .Function<&A::TweenIsPlaying>("TweenIsPlaying")
        .Function<&A::AppendCallback>("AppendCallback")
        .Function<&A::SetUpdate>("SetUpdate")
        .Function<&A::SetId>("SetId")
        .Function<&A::GetTweenById>("GetTweenById")
        .Function<&A::GetTweenByTarget>("GetTweenByTarget")
        .Function<&A::AddCallBackEvent>("AddCallBackEvent")
        .Overloads("DOAnchorPos3D", Form<&A::DOAnchorPos3D>(false, none))
        .Overloads("DOAnchorPos", Form<&A::DOAnchorPos>(false, none))
        .Overloads("DOMove", Form<&A::DOMove>(false, none))
        .Overloads("DOMoveX", Form<&A::DOMoveX>(false, none))
        .Overloads("DOMoveY", Form<&A::DOMoveY>(false, none))
        .Overloads("DOLocalMove", Form<&A::DOLocalMove>(false, none))
        .Overloads("DORotate", Form<&A::DORotate>(RotateMode::Fast, none))
        .Overloads("DOLocalRotate", Form<&A::DOLocalRotate>(RotateMode::Fast, none))
        .Overloads("DOScale", Form<&A::DOScale>(none))
        .Overloads("DoLensShift", Form<&A::DoLensShift>(none))
        .Overloads("DOFocalLength", Form<&A::DOFocalLength>(none))
        .Overloads("DOAspect", Form<&A::DOAspect>(none))
        .Overloads("DOFieldOfView", Form<&A::DOFieldOfView>(none))
        .Overloads("DOOrthoSize", Form<&A::DOOrthoSize>(none))
        .Overloads("DoClorCamera", Form<&A::DoClorCamera>(none))
        .Overloads("DoClorSpriteRenderer", Form<&A::DoClorSpriteRenderer>(none))
        .Overloads("DoClorMaterial", Form<&A::DoClorMaterial>(none))
        .Overloads("DOFadeSpriteRenderer", Form<&A::DOFadeSpriteRenderer>(none))
        .Overloads("DOFadeMaterial", Form<&A::DOFadeMaterial>(none))
        .Overloads("DoClorImage", Form<&A::DoClorImage>(none))
        .Overloads("DoClorRawImage", Form<&A::DoClorRawImage>(none))
        .Overloads("DOFadeGraphic", Form<&A::DOFadeGraphic>(none))
        .Overloads("DOFadeRawImage", Form<&A::DOFadeRawImage>(none))
        .Overloads("DOFadeCanvasGroup", Form<&A::DOFadeCanvasGroup>(none))
        .Overloads("DOFillAmount", Form<&A::DOFillAmount>(none))
        .Overloads("DOPixelRect", Form<&A::DOPixelRect>(none))
        .Overloads("DORect", Form<&A::DORect>(none))
        .Overloads("DoClorText", Form<&A::DoClorText>(none))
        .Overloads("DoClorLettrane", Form<&A::DoClorLettrane>(none))
        .Overloads("DoClorLettrix", Form<&A::DoClorLettrix>(none))
        .Overloads("DOFadeText", Form<&A::DOFadeText>(none))
        .Overloads("DOFadeLettrane", Form<&A::DOFadeLettrane>(none))
        .Overloads("DOFadeLettrix", Form<&A::DOFadeLettrix>(none))
        .Overloads("DOText", Form<&DOText>(true, int32_t{0}, std::string(), none))
        .Overloads("DOTypewriteText", Form<&A::DOTypewriteText>(none, TweenFloatAction()))
        .Overloads("DOPunchAnchorPos", Form<&A::DOPunchAnchorPos>(int32_t{10}, 1.0f, false, none))
        .Overloads("DOShakeAnchorPos",
                   Form<&A::DOShakeAnchorPos>(100.0f, int32_t{10}, 90.0f, false, true, none))
        .Overloads("DOPunchPosition", Form<&A::DOPunchPosition>(int32_t{10}, 1.0f, false, none))
        .Overloads("DOPunchScale", Form<&A::DOPunchScale>(int32_t{10}, 1.0f, none))
        .Overloads("DOPunchRotation", Form<&A::DOPunchRotation>(int32_t{10}, 1.0f, none))
        .Overloads("DOShakePosition",
                   Form<&A::DOShakePosition>(100.0f, int32_t{10}, 90.0f, false, true, none))
        .Overloads("DOShakeScale", Form<&A::DOShakeScale>(1.0f, int32_t{10}, 90.0f, true, none))
        .Overloads("DOShakeRotation", Form<&A::DOShakeRotation>(1.0f, int32_t{10}, 90.0f, true, none))
        .Overloads("DoTo", Form<&A::DoTo>(none))
        .Overloads("DoToVector3", Form<&A::DoToVector3>(none))
        .Overloads("DoPath2D", Form<&A::DoPath2D>(none))
        .Overloads("DoLocalPath2D", Form<&A::DoLocalPath2D>(none))
        .Function<&A::SetSpeed>("SetSpeed")
        .Function<&A::SetTweenerEase>("SetTweenerEase")
        .Function<&A::SetLoops>("SetLoops")
        .Function<&A::SetLoopsAndType>("SetLoopsAndType")
        .Var<&A::id>("id")
        .Var<&A::autoKill>("autoKill")
        .Var<&A::autoPlay>("autoPlay")
        .Var<&A::tweener>("tweener")
        .Var<&A::isGlobal>("isGlobal");
}

}  // namespace TesselFrameWork
