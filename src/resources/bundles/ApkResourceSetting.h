// The table of web resources packaged with the app: bare file name (exact,
// case-sensitive) to its MD5 and size. The packer writes it as
// "apk_resources.json" at the package root; it is read once, before the first
// lookup, from the current package (a test's fresh engine reads it again).
// Read-only afterwards, so lookups from any thread need no lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace TesselFrameWork {

struct ApkResourceData {
    std::optional<std::string> unZipPath;  // never set
    std::string md5;                       // 32 lower-case hex digits
    float size = 0;                        // MB
};

class ApkResourceSetting {
  public:
    static constexpr const char* kTableFile = "apk_resources.json";
    static const std::map<std::string, ApkResourceData>& apkDatas();
    static int32_t version();
    // Does nothing.
    static void UnZipAll() {}
};

}  // namespace TesselFrameWork
