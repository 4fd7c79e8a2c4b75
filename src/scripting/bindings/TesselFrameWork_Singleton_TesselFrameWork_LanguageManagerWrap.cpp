// TesselFrameWork.Singleton_TesselFrameWork_LanguageManager: the language manager's singleton base.
#include "core/language/LanguageManager.h"
#include "scripting/bindings/SingletonWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers LanguageManager through the SingletonWrap template; the function adds nothing of its
// own beyond the type and its two names.
void TesselFrameWork_Singleton_TesselFrameWork_LanguageManagerWrap::Register(lua_State* L) {
    // The inner type keeps its namespace prefix in both names.
    SingletonWrap<LanguageManager>::Register(L, "Singleton_TesselFrameWork_LanguageManager",
                                             "TesselFrameWork.Singleton<TesselFrameWork.LanguageManager>");
}

}  // namespace TesselFrameWork
