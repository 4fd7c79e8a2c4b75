// The view manager's error routing, in the least form the script host needs
// before the view framework exists: a code exception is logged as
// "CODE_EXCEPTION:" + content at error level; the other kinds are logged too,
// as there is no dialog to show yet. The view framework takes this class over.
#pragma once

#include <functional>
#include <string>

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
};

}  // namespace TesselFrameWork
