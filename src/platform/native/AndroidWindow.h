// The host activity's window as the system bars need it: actions handed to
// the Android UI thread ("runOnUiThread") and the window calls made there
// ("setFlags" with a mask, "setSystemUiVisibility" on the decor view,
// "setStatusBarColor"). The headless engine has no Android UI thread: posted
// actions wait until RunUiThread runs them (tests, or the player's frame), and
// each window call is recorded in order. Post from the main thread; the calls
// run wherever RunUiThread is called.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class AndroidWindow {
  public:
    struct WindowCall {
        std::string method;  // "setFlags", "setSystemUiVisibility", "setStatusBarColor"
        int32_t value = 0;
        int32_t mask = 0;  // setFlags only
    };

    // The host activity's runOnUiThread.
    static void RunOnUiThread(std::function<void()> action);
    // Runs the posted actions, oldest first; returns how many ran.
    static int RunUiThread();
    static int PendingActions();

    // Window calls, for actions running on the UI thread.
    static void SetFlags(int32_t flags, int32_t mask);
    static void SetSystemUiVisibility(int32_t visibility);
    static void SetStatusBarColor(int32_t color);

    static std::vector<WindowCall> Calls();
    static void ClearCalls();
    // The window's state after the recorded calls.
    static int32_t Flags();
    static int32_t SystemUiVisibility();
    static int32_t StatusBarColor();

    static void Reset();
};

}  // namespace Engine
