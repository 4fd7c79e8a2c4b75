// The bindings of the framework's scroll view and of the Kelvoro list with its
// adapter base, declared apart from Wraps.h (which every binding includes) so
// that adding one rebuilds only the binding table and its own file.
#pragma once

#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

struct TesselFrameWork_LoopScrollRectWrap {
    static void Register(lua_State* L);
};
struct Kelvoro_ListAdapterWrap {
    static void Register(lua_State* L);
};
struct Com_Carrowin_Vexa_Core_Vexa_Kelvoro_MyListParams_Kelvoro_MyListItemViewsHolderWrap {
    static void Register(lua_State* L);
};

}  // namespace TesselFrameWork
