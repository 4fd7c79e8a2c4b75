// Runs the started routines at their points of the frame. Owned by the scene;
// the player calls the three passes. Not for subsystem code: start routines
// through Component::StartRoutine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/routine/Routine.h"

namespace Engine {

class Component;
class Object;

class RoutineRunner {
  public:
    static RoutineRunner& Get();
    ~RoutineRunner();

    // Runs the first step; keeps the routine when it did not end there.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle, const Component& owner);
    void StopAllOf(const Component& owner);
    // Destroys every routine (start of a fresh scene, shutdown).
    void Clear();

    // After each fixed-step beat.
    void RunFixedStep();
    // After Update: next frame, seconds and condition waits.
    void RunAfterUpdate();
    // At the end-of-frame point.
    void RunEndOfFrame();

    std::size_t Count() const;

    // Counters the waits are measured against.
    std::uint64_t FixedBeat() const { return fixedBeat_; }
    std::uint64_t EndOfFrameSerial() const { return endSerial_; }

  private:
    struct Entry {
        std::uint64_t id = 0;
        Component* owner = nullptr;
        std::weak_ptr<Object> ownerLife;
        Routine::Handle top;
        bool running = false;
        bool ended = false;
    };
    enum class Pass { Fixed, AfterUpdate, EndOfFrame };

    void RunPass(Pass pass);
    bool Ready(Routine::promise_type& leaf, Pass pass);
    // Resumes `leaf` and walks up through finished children. Entry stays valid.
    void Resume(Entry& entry, Routine::Handle leaf);
    void End(Entry& entry);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    std::uint64_t fixedBeat_ = 0;
    std::uint64_t endSerial_ = 0;
    int depth_ = 0;  // passes and resumes in progress; compaction waits for 0
};

}  // namespace Engine
