// The engine's input facts: keys pressed this frame, the pointer position and
// per-frame pointer axes. The headless engine has no keyboard or touch
// screen, so tests and the client set them; a key set down stays down until
// the end of the frame the player runs next (or the current one, when set from
// a hook). Main thread.
#pragma once

#include <string_view>

#include "platform/math/Vector3.h"

namespace Engine {

// The engine's key numbers.
enum class KeyCode {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    BackQuote = 96,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
};

class Input {
  public:
    // Down this frame: from SetKeyDown until the player's end of frame.
    static bool GetKeyDown(KeyCode key);
    static void SetKeyDown(KeyCode key);

    // Screen pixels from the lower-left corner (z 0).
    static Vector3 mousePosition();
    static void SetMousePosition(Vector3 position);
    // "Mouse X" and "Mouse Y" (the pointer's motion this frame); other names 0.
    static float GetAxis(std::string_view name);
    static void SetAxis(std::string_view name, float value);

    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // The player's end of frame: keys that were down this frame are released,
    // and the axes go back to 0.
    static void EndFrame();
    static void Reset();
};

// The device's vibrator. Headless: it only counts its calls (and logs them).
class Handheld {
  public:
    static void Vibrate();
    static int VibrationCount();
    static void Reset();
};

}  // namespace Engine
