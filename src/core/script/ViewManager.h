// The view manager's error routing, in the least form the script host needs
// before the view framework exists: a code exception is logged as
// "CODE_EXCEPTION:" + content at error level; the other kinds are logged too,
// as there is no dialog to show yet. The toast and the busy spinner are only
// recorded (and logged), so tests can see what was asked. The view framework
// takes this class over.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace TesselFrameWork {

enum class ClientExceptionType : int { NONE = 0, NETWORK_TIMEOUT = 1, NETWORK_ERROR = 2, CODE_EXCEPTION = 3 };
enum class CrashType : int { NONE = 0, CRASH = 1, ANR = 2, EXCEPTION = 3 };

class ViewManager {
  public:
    virtual ~ViewManager() = default;

    // The process-wide instance the framework routes errors to until the root
    // object owns a view manager.
    static ViewManager& Shared();

    virtual void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type,
                                             CrashType crash, bool report, const std::string& firstButton,
                                             const std::function<void()>& firstCallback,
                                             const std::string& secondButton,
                                             const std::function<void()>& secondCallback);

    // The toast with a text; an empty text shows nothing.
    virtual void PopTipView(const std::string& content, float height_diff);
    // Opens the busy spinner (once) and calls callback. A duration of 0 stands
    // for the HTTP time-out; the least form keeps no timer, so delayCallback is
    // never called.
    virtual void PopCircleView(const std::function<void()>& callback, float duration,
                               const std::function<void()>& delayCallback);
    // Closes the busy spinner and calls callback.
    virtual void CloseCircleView(const std::function<void()>& callback);

    // What was shown, for tests: the toasts' texts, whether the spinner is up,
    // and every spinner call in order ("PopCircleView", "CloseCircleView").
    std::vector<std::string> shownTips;
    bool circleOpen = false;
    std::vector<std::string> circleCalls;
    // Forgets what was shown.
    void ClearShown();
};

}  // namespace TesselFrameWork
