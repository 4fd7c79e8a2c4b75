// The start-up steps that higher subsystems register with the root. The core
// cannot link the layers above it, so the root only keeps an ordered list of
// named steps; the client's start code (the composition root) calls each
// subsystem's install function, which adds its steps, before the start scene
// loads. Every root that wakes runs them again (a restart builds everything
// anew). Main thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace TesselFrameWork {

class GameCenter;

// Where in the root's start-up a step runs.
enum class RootStage {
    WakeUp,             // in the wake-up, before the pool manager and the scheduler exist
    AfterFirstFrameEnd  // in the initialisation routine, after the first end of frame
};

class RootSteps {
  public:
    using Step = std::function<void(GameCenter&)>;

    // Adds a step at the end of its stage. A step of the same name is replaced
    // in its place, so installing a subsystem twice adds nothing.
    static void Install(RootStage stage, std::string name, Step step);
    // Removes the step of that name; nothing when there is none.
    static void Remove(std::string_view name);
    // The names of a stage's steps, in running order.
    static std::vector<std::string> Names(RootStage stage);
    // Runs a stage's steps in order. Steps added meanwhile run next time.
    static void Run(RootStage stage, GameCenter& root);
};

}  // namespace TesselFrameWork
