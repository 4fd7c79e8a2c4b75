/*
 * Builds and installs the main scheduler, and later pauses it before retiring it from the
 * singleton.
 */
#include "core/scheduler/MainThread.h"

namespace TesselFrameWork {

MainThread::MainThread(std::shared_ptr<MessagePool> pool) {
    Install(std::make_shared<MessageHandle>(false, std::move(pool)));
    initialized = true;
}

void MainThread::Dispos() {
    if (instance) {
        instance->parse = true;
        Retire();
    }
}

}  // namespace TesselFrameWork
