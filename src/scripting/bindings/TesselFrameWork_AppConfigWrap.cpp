// TesselFrameWork.AppConfig, in the least form the native bridge's scripts
// need: the offer-wall key (the key store's value unless a script sets one).
// The configuration's other members join with its own binding.
#include <string>

#include "core/config/AppConfig.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

std::string GetTapjoyKey() {
    KeyText key = AppConfig::TapjoyKey();
    return key.ok() ? key.value : std::string();
}

void SetTapjoyKey(std::string value) {
    AppConfig::set_TapjoyKey(std::move(value));
}

}  // namespace

void TesselFrameWork_AppConfigWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    StaticLibraryBinder(L, typeid(AppConfig), "AppConfig").Var<&GetTapjoyKey, &SetTapjoyKey>("TapjoyKey");
}

}  // namespace TesselFrameWork
