// Engine.Tweening.RotateMode: how rotations reach their end angles.
#include "platform/binding/ClassBinder.h"
#include "platform/tween/Tween.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Binds the four rotation modes one by one, so a mode added to the C++ enum stays unknown to
// scripts until it gets its own line here.
void Engine_Tweening_RotateModeWrap::Register(lua_State* L) {
    using Engine::Tweening::RotateMode;
    Engine::Binding::EnumBinder<RotateMode>(L, "RotateMode")
        .Value("Fast", RotateMode::Fast)
        .Value("FastBeyond360", RotateMode::FastBeyond360)
        .Value("WorldAxisAdd", RotateMode::WorldAxisAdd)
        .Value("LocalAxisAdd", RotateMode::LocalAxisAdd);
}

}  // namespace TesselFrameWork
