// Engine.Tweening.Ease: the ease curves by their numbers.
#include "platform/binding/ClassBinder.h"
#include "platform/tween/Ease.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Binds the ease curves from a table of names in which the position of a name is its enum number.
void Engine_Tweening_EaseWrap::Register(lua_State* L) {
    using Engine::Tweening::Ease;
    // The order is the mapping: names[5] is "InQuad", so scripts get that name for Ease number 5,
    // and "INTERNAL_Custom" at 37 closes the table.
    static const char* const names[] = {
        "Unset",         "Linear",         "InSine",  "OutSine",  "InOutSine",  "InQuad",
        "OutQuad",       "InOutQuad",      "InCubic", "OutCubic", "InOutCubic", "InQuart",
        "OutQuart",      "InOutQuart",     "InQuint", "OutQuint", "InOutQuint", "InExpo",
        "OutExpo",       "InOutExpo",      "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
        "OutElastic",    "InOutElastic",   "InBack",  "OutBack",  "InOutBack",  "InBounce",
        "OutBounce",     "InOutBounce",    "Flash",   "InFlash",  "OutFlash",   "InOutFlash",
        "INTERNAL_Zero", "INTERNAL_Custom"};
    // Stops the build when the counts differ, but two swapped names would still pass.
    static_assert(sizeof(names) / sizeof(names[0]) == Engine::Tweening::kEaseCount);
    Engine::Binding::EnumBinder<Ease> binder(L, "Ease");
    for (int i = 0; i < Engine::Tweening::kEaseCount; ++i)
        binder.Value(names[i], static_cast<Ease>(i));
}

}  // namespace TesselFrameWork
