/*
 * Stands in for the Android UI thread and the window it drives. RunOnUiThread queues an action,
 * and RunUiThread takes actions off the queue and runs them on its caller's thread. The setters go
 * through Record, which updates the current values and the call history together. One mutex guards
 * this state, and it is released while an action runs.
 */
#include "platform/native/AndroidWindow.h"

#include <deque>
#include <mutex>

#include "platform/log/Logger.h"

namespace Engine {

namespace {

struct WindowState {
    std::mutex mutex;
    std::deque<std::function<void()>> pending;
    std::vector<AndroidWindow::WindowCall> calls;
    int32_t flags = 0;
    int32_t visibility = 0;
    int32_t statusColor = 0;
};

WindowState& State() {
    static WindowState state;
    return state;
}

void Record(AndroidWindow::WindowCall call) {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (call.method == "setFlags")
        s.flags = (s.flags & ~call.mask) | (call.value & call.mask);
    else if (call.method == "setSystemUiVisibility")
        s.visibility = call.value;
    else
        s.statusColor = call.value;
    s.calls.push_back(std::move(call));
}

}  // namespace

void AndroidWindow::RunOnUiThread(std::function<void()> action) {
    // An empty function is dropped here, because calling it later would throw.
    if (!action)
        return;
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pending.push_back(std::move(action));
}

int AndroidWindow::RunUiThread() {
    int ran = 0;
    // An action may post further ones; they run in this same call, so the loop ends when the queue
    // is empty, not after the actions present at the start.
    for (;;) {
        std::function<void()> action;
        {
            WindowState& s = State();
            // The lock covers just the take: actions call the setters, which lock the same
            // non-recursive mutex.
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.pending.empty())
                break;
            action = std::move(s.pending.front());
            s.pending.pop_front();
        }
        try {
            action();
        } catch (const std::exception& e) {
            // A failed action is logged and still counted, and the ones behind it go on.
            Logger::Instance().Error(std::string("Android UI thread: ") + e.what());
        }
        ++ran;
    }
    return ran;
}

int AndroidWindow::PendingActions() {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.pending.size());
}

void AndroidWindow::SetFlags(int32_t flags, int32_t mask) {
    Record({"setFlags", flags, mask});
}

void AndroidWindow::SetSystemUiVisibility(int32_t visibility) {
    Record({"setSystemUiVisibility", visibility, 0});
}

void AndroidWindow::SetStatusBarColor(int32_t color) {
    Record({"setStatusBarColor", color, 0});
}

std::vector<AndroidWindow::WindowCall> AndroidWindow::Calls() {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

// Empties the history; the flags, visibility and colour stay as the calls left them.
void AndroidWindow::ClearCalls() {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
}

int32_t AndroidWindow::Flags() {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.flags;
}

int32_t AndroidWindow::SystemUiVisibility() {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.visibility;
}

int32_t AndroidWindow::StatusBarColor() {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.statusColor;
}

void AndroidWindow::Reset() {
    WindowState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pending.clear();
    s.calls.clear();
    s.flags = s.visibility = s.statusColor = 0;
}

}  // namespace Engine
