// The pool checks the scene switcher runs at every switch, as the layers
// below the sound and character managers reach them: an installable action,
// counted for tests. The sound manager's layer installs the root's sound
// manager check, the character layer the root's character manager check and
// the clearing of its exchange flag. Main thread.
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

// The root's character manager: its check (idle characters destroyed, dead
// ones dropped) and its exchange flag, cleared at the start of every switch.
class CharacterManagerCheck : public PooledManagerCheck {
  public:
    void ClearExchange() {
        ++exchangeClears;
        if (clearExchange)
            clearExchange();
    }
    std::function<void()> clearExchange;
    int exchangeClears = 0;
};

inline CharacterManagerCheck& SpineManagerCheck() {
    static CharacterManagerCheck check;
    return check;
}

}  // namespace TesselFrameWork
