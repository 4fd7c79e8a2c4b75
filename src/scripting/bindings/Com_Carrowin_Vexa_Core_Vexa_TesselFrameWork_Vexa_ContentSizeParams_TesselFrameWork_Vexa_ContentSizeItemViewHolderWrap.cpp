// The adapter base over the content-sized list's parameters and holders: the
// base of TesselFrameWork.Vexa.ContentSizeModified.
#include "scripting/bindings/VexaAdapterWrap.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/ContentSizeList.h"

namespace TesselFrameWork {

// Inside this namespace a bare Vexa means TesselFrameWork::Vexa, which holds the parameter and
// holder types; the adapter template therefore needs its full path from Com.
void Com_Carrowin_Vexa_Core_Vexa_TesselFrameWork_Vexa_ContentSizeParams_TesselFrameWork_Vexa_ContentSizeItemViewHolderWrap::
    Register(lua_State* L) {
    using Adapter = Com::Carrowin::Vexa::Core::Vexa<Vexa::ContentSizeParams, Vexa::ContentSizeItemViewHolder>;
    // The parameter and holder types must be the same two that Adapter was built from. The last
    // two string pieces are joined by the compiler into one full name, so no comma may come
    // between them.
    ListBindings::VexaAdapterGlue<Adapter, Vexa::ContentSizeParams, Vexa::ContentSizeItemViewHolder>::
        Register(L,
                 "Vexa_TesselFrameWork_Vexa_ContentSizeParams_TesselFrameWork_Vexa_ContentSizeItemViewHolder",
                 "Com.Carrowin.Vexa.Core.Vexa<TesselFrameWork.Vexa.ContentSizeParams,TesselFrameWork.Vexa."
                 "ContentSizeItemViewHolder>");
}

}  // namespace TesselFrameWork
