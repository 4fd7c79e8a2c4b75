// Background work handed a script-backed callback: the script state belongs
// to the main thread, so such a callback is not run on the worker; the worker
// queues it on the main-thread queue instead, where it runs on a later frame
// (a combined callback with a script entry: each entry in order).
// Native callbacks pass through unchanged.
#pragma once

#include <algorithm>
#include <functional>

#include "core/threads/LoomSingleton.h"
#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork {

// A combined callback with a script entry is handed over entry by entry, in
// order, each as its own main-thread action.
inline std::function<void()> RunOnMainThread(std::function<void()> task) {
    auto entries = DelegateFactory::Entries(task);
    const bool scripted = std::any_of(entries.begin(), entries.end(), [](const std::function<void()>& entry) {
        return DelegateFactory::ScriptTarget(entry) != nullptr;
    });
    if (!scripted)
        return task;
    return [entries = std::move(entries)]() mutable {
        for (auto& entry : entries)
            LoomSingleton::_QueueOnMainThread(std::move(entry));
    };
}

}  // namespace TesselFrameWork
