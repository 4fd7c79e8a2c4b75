/*
 * Stores and reads plain settings by key, handing each call straight to the settings store that
 * the process shares. Nothing is encoded or checked on the way: a caller that wants a sealed value
 * encodes it before WriteStr and decodes it after ReadStr. The read methods pass their default on
 * to the store, and no state is kept here.
 */
#include "core/settings/TesselTool.h"
#include "platform/settings/Settings.h"

namespace TesselFrameWork {

void TesselTool::WriteStr(const std::string& key, const std::string& str) {
    Engine::Settings::Shared().SetString(key, str);
}

void TesselTool::WriteInt(const std::string& key, int32_t val) {
    Engine::Settings::Shared().SetInt(key, val);
}

void TesselTool::WriteFloat(const std::string& key, float val) {
    Engine::Settings::Shared().SetFloat(key, val);
}

std::string TesselTool::ReadStr(const std::string& key, const std::string& defaultVal) {
    return Engine::Settings::Shared().GetString(key, defaultVal);
}

int32_t TesselTool::ReadInt(const std::string& key, int32_t defaultVal) {
    return Engine::Settings::Shared().GetInt(key, defaultVal);
}

float TesselTool::ReadFloat(const std::string& key, float defaultVal) {
    return Engine::Settings::Shared().GetFloat(key, defaultVal);
}

bool TesselTool::IsExsitKey(const std::string& key) {
    return Engine::Settings::Shared().HasKey(key);
}

void TesselTool::DeleteKey(const std::string& key) {
    Engine::Settings::Shared().DeleteKey(key);
}

void TesselTool::DeleteAll() {
    Engine::Settings::Shared().DeleteAll();
}

}  // namespace TesselFrameWork
