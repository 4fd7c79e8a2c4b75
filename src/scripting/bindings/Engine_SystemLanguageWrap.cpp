// Engine.SystemLanguage: the device's language in the platform's numbering.
#include "platform/app/Application.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Fills the enum from a loop over its numbers instead of a written list, taking each script name
// from SystemLanguageName.
void Engine_SystemLanguageWrap::Register(lua_State* L) {
    using Engine::SystemLanguage;
    Engine::Binding::EnumBinder<SystemLanguage> binder(L, "SystemLanguage");
    // Unknown is the last value bound, so a language numbered above it would not reach scripts.
    for (int32_t value = 0; value <= static_cast<int32_t>(SystemLanguage::Unknown); ++value) {
        const auto language = static_cast<SystemLanguage>(value);
        binder.Value(Engine::SystemLanguageName(language), language);
    }
}

}  // namespace TesselFrameWork
