// TesselFrameWork.SkeletonAnimationMirror: a world character mirrored into
// the world skeleton component of the mirror's object.
#include "characters/components/SkeletonMirrors.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Binds the mirror's methods and settings directly to script names, with Engine::Component as its
// base class. Scripts can set the source and options, then drive the mirroring by calls.
void TesselFrameWork_SkeletonAnimationMirrorWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = SkeletonAnimationMirror;
    // FlipX and FlipY pair a getter with a setter, so assigning one runs SetFlipX or SetFlipY;
    // source is bound as a single member.
    ClassBinder<C, Engine::Component>(L, "SkeletonAnimationMirror")
        .Function<&C::ForceUpdate>("ForceUpdate")
        .Function<&C::StartMirroring>("StartMirroring")
        .Function<&C::RefreshColor>("RefreshColor")
        .Function<&C::RestoreIndependentSkeleton>("RestoreIndependentSkeleton")
        .Var<&C::source>("source")
        .Var<&C::mirrorOnStart>("mirrorOnStart")
        .Var<&C::restoreOnDisable>("restoreOnDisable")
        .Var<&C::FlipX, &C::SetFlipX>("FlipX")
        .Var<&C::FlipY, &C::SetFlipY>("FlipY");
}

}  // namespace TesselFrameWork
