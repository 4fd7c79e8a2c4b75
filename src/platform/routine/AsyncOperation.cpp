/*
 * Finishes a request by polling: the first isDone() call that finds it ready runs Complete(), and
 * later calls just return true.
 */
#include "platform/routine/AsyncOperation.h"

#include "platform/time/Time.h"

namespace Engine {

AsyncOperation::AsyncOperation() : startFrame_(Time::FrameCount()) {}

bool AsyncOperation::Ready() const {
    return Time::FrameCount() > startFrame_;
}

bool AsyncOperation::isDone() {
    if (!done_ && Ready()) {
        // Set before Complete() so that an isDone() call made from inside it cannot run it again.
        done_ = true;
        Complete();
    }
    return done_;
}

}  // namespace Engine
