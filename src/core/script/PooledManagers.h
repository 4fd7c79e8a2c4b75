// The sound manager and the character manager in the least form the scene
// switcher needs before their subsystems exist: the pool check each runs at
// every scene switch (an installable action, counted for tests) and the
// character manager's exchange flag. Their subsystems take these over.
// Main thread.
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

class AudioManager : public PooledManagerCheck {
  public:
    static AudioManager& Shared() {
        static AudioManager manager;
        return manager;
    }
};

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
