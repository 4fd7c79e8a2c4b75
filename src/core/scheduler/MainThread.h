// Owner of the main scheduler: constructing it installs a new MessageHandle
// (relations off, the given pool) as Singleton<MessageHandle>'s instance.
// Dispos pauses that scheduler and detaches it; the singleton stays marked
// created, so it yields null until a new MainThread is made. Main thread only.
#pragma once

#include <memory>

#include "core/scheduler/MessageHandle.h"
#include "core/singleton/Singleton.h"

namespace TesselFrameWork {

class MainThread : public Singleton<MessageHandle> {
  public:
    explicit MainThread(std::shared_ptr<MessagePool> pool);

    // Messages still listed are not returned to the pool.
    void Dispos() override;
};

}  // namespace TesselFrameWork
