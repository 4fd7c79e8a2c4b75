// Background work handed a script-backed callback: the script state belongs
// to the main thread, so such a callback is not run on the worker; the worker
// queues it on the main-thread queue instead, where it runs on a later frame.
// Native callbacks pass through unchanged.
#pragma once

#include <functional>

#include "core/threads/LoomSingleton.h"
#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork {

inline std::function<void()> RunOnMainThread(std::function<void()> task) {
    if (!task || !DelegateFactory::ScriptTarget(task))
        return task;
    return [task = std::move(task)]() mutable { LoomSingleton::_QueueOnMainThread(std::move(task)); };
}

}  // namespace TesselFrameWork
