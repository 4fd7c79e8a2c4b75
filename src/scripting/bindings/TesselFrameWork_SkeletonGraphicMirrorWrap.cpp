// TesselFrameWork.SkeletonGraphicMirror: a world character mirrored into the
// UI skeleton component of the mirror's object.
#include "characters/components/SkeletonMirrors.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/binding/ClassBinder.h"
#include "platform/render/Material.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Binds the UI mirror's methods and settings directly to script names, with Engine::Component as
// its base class. Its script surface differs from the world mirror's: it offers SetMaterial and
// has no restoreOnDisable.
void TesselFrameWork_SkeletonGraphicMirrorWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = SkeletonGraphicMirror;
    // Assigning FlipX or FlipY from a script goes through the setter named beside the getter.
    ClassBinder<C, Engine::Component>(L, "SkeletonGraphicMirror")
        .Function<&C::ForceUpdate>("ForceUpdate")
        .Function<&C::SetMaterial>("SetMaterial")
        .Function<&C::StartMirroring>("StartMirroring")
        .Function<&C::RestoreIndependentSkeleton>("RestoreIndependentSkeleton")
        .Function<&C::RefreshColor>("RefreshColor")
        .Var<&C::source>("source")
        .Var<&C::mirrorOnStart>("mirrorOnStart")
        .Var<&C::FlipX, &C::SetFlipX>("FlipX")
        .Var<&C::FlipY, &C::SetFlipY>("FlipY");
}

}  // namespace TesselFrameWork
