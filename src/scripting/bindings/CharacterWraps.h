// The bindings of the story characters' newer classes, declared apart from
// Wraps.h (which every binding includes) so that adding one rebuilds only the
// binding table and its own file.
#pragma once

#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

struct TesselFrameWork_PropMonoWrap {
    static void Register(lua_State* L);
};
struct TesselFrameWork_SpineToolWrap {
    static void Register(lua_State* L);
};
struct TesselFrameWork_SkeletonAnimationMirrorWrap {
    static void Register(lua_State* L);
};
struct TesselFrameWork_SkeletonGraphicMirrorWrap {
    static void Register(lua_State* L);
};
struct TesselFrameWork_SpineInterface_ResourceFileWrap {
    static void Register(lua_State* L);
};
struct TesselFrameWork_SpineInterface_SkeletonParamsWrap {
    static void Register(lua_State* L);
};
struct TesselFrameWork_SpineInterface_SkinParamsWrap {
    static void Register(lua_State* L);
};
struct TesselFrameWork_SpineInterface_AnimationParamsWrap {
    static void Register(lua_State* L);
};
struct TesselFrameWork_SpineInterface_ColorParamsWrap {
    static void Register(lua_State* L);
};

}  // namespace TesselFrameWork
