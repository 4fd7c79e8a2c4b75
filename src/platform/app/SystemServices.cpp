/*
 * Keeps the product name, opened URLs and clipboard text in one process-wide object, with a single
 * mutex held for each read or write.
 */
#include "platform/app/SystemServices.h"

#include <mutex>

#include "platform/log/Logger.h"

namespace Engine {

namespace {

struct Services {
    std::mutex mutex;
    std::string productName = "Tessel";
    std::vector<std::string> opened;
    std::string clipboard;
};

Services& S() {
    static Services services;
    return services;
}

}  // namespace

std::string SystemServices::ProductName() {
    std::lock_guard lock(S().mutex);
    // Returned by value, so the caller's text does not depend on the lock; the other getters do
    // the same.
    return S().productName;
}

void SystemServices::SetProductName(std::string name) {
    std::lock_guard lock(S().mutex);
    S().productName = std::move(name);
}

void SystemServices::OpenURL(const std::string& url) {
    {
        // The inner block releases the lock before logging, so the logger never runs while the
        // mutex is held.
        std::lock_guard lock(S().mutex);
        S().opened.push_back(url);
    }
    Logger::Instance().Info("open URL: " + url);
}

std::vector<std::string> SystemServices::OpenedURLs() {
    std::lock_guard lock(S().mutex);
    return S().opened;
}

std::string SystemServices::ClipboardText() {
    std::lock_guard lock(S().mutex);
    return S().clipboard;
}

void SystemServices::SetClipboardText(std::string text) {
    std::lock_guard lock(S().mutex);
    S().clipboard = std::move(text);
}

void SystemServices::Reset() {
    // One lock covers all three changes, so no other thread sees a half-reset state.
    std::lock_guard lock(S().mutex);
    S().productName = "Tessel";
    S().opened.clear();
    S().clipboard.clear();
}

}  // namespace Engine
