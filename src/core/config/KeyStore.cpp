/*
 * Resolves which key file applies, parses it on demand and answers lookups from two in-memory
 * maps, one for usable texts and one for names with unusable values. Requests go through GetText,
 * which holds the mutex while EnsureLoadedLocked refreshes the maps if needed; GetBytes builds on
 * GetText and decodes its result. The setters and Reload only mark the cache stale, so file
 * trouble surfaces as an error text on the next request. Methods ending in Locked expect the
 * caller to hold the mutex already.
 */
#include "core/config/KeyStore.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/util/JsonScan.h"
#include "platform/app/Application.h"
#include "platform/file/ReadFile.h"
#include "platform/text/HexDigit.h"

namespace TesselFrameWork {

KeyStore& KeyStore::Instance() {
    static KeyStore store;
    return store;
}

void KeyStore::SetPackageDir(const std::filesystem::path& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    packageDir_ = dir;
    loaded_ = false;
}

void KeyStore::SetOverrideFile(const std::filesystem::path& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    overrideFile_ = file;
    loaded_ = false;
}

std::filesystem::path KeyStore::ResolveFile() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ResolveFileLocked();
}

std::filesystem::path KeyStore::ResolveFileLocked() const {
    if (!overrideFile_.empty()) {
        return overrideFile_;
    }
    // A variable that is set but empty counts as unset, so the lookup falls through to the
    // packaged file.
    if (const char* env = std::getenv(kEnvVariable); env != nullptr && *env != '\0') {
        return std::filesystem::path(env);
    }
    const std::filesystem::path& dir = packageDir_.empty() ? Engine::Application::PackagePath() : packageDir_;
    if (!dir.empty()) {
        return dir / kPackagedFile;
    }
    return {};
}

void KeyStore::Reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
}

std::string KeyStore::EnsureLoadedLocked() {
    const std::filesystem::path file = ResolveFileLocked();
    // The path is resolved again on each request, so a changed environment variable causes a
    // reload even without a call to Reload.
    if (loaded_ && file == loadedFrom_) {
        return loadError_;
    }
    // Set before reading, so a failed load is cached too: later requests get the same error
    // without touching the disk until the path changes or the cache is marked stale.
    loaded_ = true;
    loadedFrom_ = file;
    loadError_.clear();
    values_.clear();
    badValues_.clear();

    if (file.empty()) {
        loadError_ = std::string("no key file configured (set the package folder, a key file or ") +
                     kEnvVariable + ")";
        return loadError_;
    }
    std::string text;
    if (Engine::ReadWholeFile(file, text) != Engine::ReadStatus::Ok) {
        loadError_ = "key file cannot be read: " + file.string();
        return loadError_;
    }

    rapidjson::Document doc;
    std::string why;
    if (!JsonParse(doc, text, &why)) {
        loadError_ = "key file is not valid JSON (" + why + "): " + file.string();
        return loadError_;
    }
    if (!doc.IsObject()) {
        loadError_ = "key file does not hold a JSON object: " + file.string();
        return loadError_;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        std::string name(it->name.GetString(), it->name.GetStringLength());
        if (it->value.IsString()) {
            values_[name] = std::string(it->value.GetString(), it->value.GetStringLength());
        } else {
            // One non-text member spoils only its own name; the other keys stay usable.
            badValues_[name] = "is not a text value";
        }
    }
    return loadError_;
}

KeyText KeyStore::GetText(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    KeyText result;
    if (std::string error = EnsureLoadedLocked(); !error.empty()) {
        result.error = std::move(error);
        return result;
    }
    // Checked before the usable texts, so a name that occurs in the file both as text and as
    // another type is reported as unusable.
    if (auto bad = badValues_.find(name); bad != badValues_.end()) {
        result.error = "key '" + std::string(name) + "' " + bad->second + " in " + loadedFrom_.string();
        return result;
    }
    auto it = values_.find(name);
    if (it == values_.end()) {
        result.error = "key '" + std::string(name) + "' is missing from " + loadedFrom_.string();
        return result;
    }
    result.value = it->second;
    return result;
}

KeyBytes KeyStore::GetBytes(std::string_view name) {
    KeyBytes result;
    // Called without holding the mutex, because GetText locks it and std::mutex is not recursive.
    // An empty text passes the checks below and gives zero bytes without an error.
    KeyText text = GetText(name);
    if (!text.ok()) {
        result.error = std::move(text.error);
        return result;
    }
    const std::string& hex = text.value;
    if (hex.size() % 2 != 0) {
        result.error = "key '" + std::string(name) + "' is not hexadecimal (odd length)";
        return result;
    }
    result.value.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = Engine::HexDigitValue(hex[i]);
        const int lo = Engine::HexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            // Drops the bytes decoded so far, so an error never comes with a partial key.
            result.value.clear();
            result.error = "key '" + std::string(name) + "' is not hexadecimal";
            return result;
        }
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        result.value.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return result;
}

}  // namespace TesselFrameWork
