/*
 * Holds the input facts in one function-local static, built on first use, so no start-up call has
 * to come first. Setters write to it, getters read it, and EndFrame clears the per-frame part. The
 * vibration counter is a separate variable with its own Reset. Nothing here takes a lock.
 */
#include "platform/input/Input.h"

#include <set>

#include "platform/log/Logger.h"

namespace Engine {

namespace {

struct InputState {
    std::set<int> down;  // down this frame
    Vector3 pointer;
    float axisX = 0;
    float axisY = 0;
    bool multiTouch = true;
};

InputState& State() {
    static InputState state;
    return state;
}

}  // namespace

bool Input::GetKeyDown(KeyCode key) {
    return State().down.count(static_cast<int>(key)) > 0;
}

void Input::SetKeyDown(KeyCode key) {
    State().down.insert(static_cast<int>(key));
}

Vector3 Input::mousePosition() {
    return State().pointer;
}

void Input::SetMousePosition(Vector3 position) {
    State().pointer = position;
}

float Input::GetAxis(std::string_view name) {
    if (name == "Mouse X")
        return State().axisX;
    if (name == "Mouse Y")
        return State().axisY;
    return 0;
}

// Other names are ignored, so GetAxis still gives 0 for them.
void Input::SetAxis(std::string_view name, float value) {
    if (name == "Mouse X")
        State().axisX = value;
    else if (name == "Mouse Y")
        State().axisY = value;
}

bool Input::multiTouchEnabled() {
    return State().multiTouch;
}

void Input::SetMultiTouchEnabled(bool enabled) {
    State().multiTouch = enabled;
}

// The pointer position and the multi-touch switch carry over to the next frame.
void Input::EndFrame() {
    InputState& s = State();
    s.down.clear();
    s.axisX = 0;
    s.axisY = 0;
}

// Leaves the vibration count alone; Handheld::Reset clears that.
void Input::Reset() {
    State() = InputState{};
}

namespace {
int vibrations = 0;
}  // namespace

void Handheld::Vibrate() {
    ++vibrations;
    Logger::Instance().Info("device: vibrate");
}

int Handheld::VibrationCount() {
    return vibrations;
}

void Handheld::Reset() {
    vibrations = 0;
}

}  // namespace Engine
