// The system services the engine offers apps: the product name, the system's
// URL opener and the clipboard. The headless engine opens nothing: opened
// URLs are kept in order (and logged), so tests and runs can see them. Any
// thread.
#pragma once

#include <string>
#include <vector>

namespace Engine {

class SystemServices {
  public:
    // The product name the app is built under ("Tessel" unless set).
    static std::string ProductName();
    static void SetProductName(std::string name);

    // Hands a URL to the system.
    static void OpenURL(const std::string& url);
    static std::vector<std::string> OpenedURLs();

    static std::string ClipboardText();
    static void SetClipboardText(std::string text);

    // Back to a fresh process's state.
    static void Reset();
};

}  // namespace Engine
