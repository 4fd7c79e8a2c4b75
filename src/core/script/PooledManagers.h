// The pool checks the scene switcher runs at every switch, as the layers
// below the sound and character managers reach them: an installable action,
// counted for tests. The sound manager's layer installs the root's sound
// manager check; the character manager keeps its least form (the check and
// its exchange flag) until its subsystem takes it over. Main thread.
#pragma once

#include <functional>

namespace TesselFrameWork {

class PooledManagerCheck {
  public:
    // Disposes the idle pooled objects (the installed action, if any).
    void Check() {
        ++checks;
        if (poolCheck)
            poolCheck();
    }
    std::function<void()> poolCheck;
    int checks = 0;
};

// The root's sound manager check (disposes its idle pooled sound objects).
inline PooledManagerCheck& AudioManagerCheck() {
    static PooledManagerCheck check;
    return check;
}

class SpineManager : public PooledManagerCheck {
  public:
    static SpineManager& Shared() {
        static SpineManager manager;
        return manager;
    }
    // Cleared at the start of every scene switch.
    bool notExchange = false;
};

}  // namespace TesselFrameWork
