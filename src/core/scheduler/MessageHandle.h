// The main scheduler's type: a ThreadHandle with fixed-step and late-frame
// passes. The root runs only Update; scripts may run the other two.
#pragma once

#include "core/scheduler/ThreadHandle.h"

namespace TesselFrameWork {

class MessageHandle : public ThreadHandle {
  public:
    MessageHandle() = default;
    MessageHandle(bool isExsitNexus, std::shared_ptr<MessagePool> pool)
        : ThreadHandle(isExsitNexus, std::move(pool)) {}

    void Update() override { run(MessageUpdateType::Update); }
    virtual void FixedUpdate() { run(MessageUpdateType::FixedUpdate); }
    virtual void LateUpdate() { run(MessageUpdateType::LateUpdate); }
};

}  // namespace TesselFrameWork
