// Engine.Tweening.LoopType: how loops repeat.
#include "platform/binding/ClassBinder.h"
#include "platform/tween/Tween.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Binds the three loop kinds by name; each takes its number from the C++ enum, so renumbering
// there needs no change here.
void Engine_Tweening_LoopTypeWrap::Register(lua_State* L) {
    using Engine::Tweening::LoopType;
    Engine::Binding::EnumBinder<LoopType>(L, "LoopType")
        .Value("Restart", LoopType::Restart)
        .Value("Yoyo", LoopType::Yoyo)
        .Value("Incremental", LoopType::Incremental);
}

}  // namespace TesselFrameWork
