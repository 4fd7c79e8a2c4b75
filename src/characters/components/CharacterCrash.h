// Crash reports of the characters: never shown to the reader, sent through
// the native bridge's crash reporter with texts that open with kCrashPrefix.
#pragma once

#include <string>

namespace TesselFrameWork {

inline constexpr const char* kCrashPrefix = "tomvek --------------> ";

// Hands the text to SdkSingleton::ReportCrash.
void ReportCharacterCrash(const std::string& text);

}  // namespace TesselFrameWork
