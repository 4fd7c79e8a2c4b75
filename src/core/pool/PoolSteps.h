// The hand-out and return steps that Pool and MixPool share: the oldest idle
// object of a queue, a new registered object from a factory, and the return of
// every object in use. Main thread (one thread per pool).
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "core/pool/TesselAction.h"

namespace TesselFrameWork::PoolSteps {

// The oldest idle object of `queue`, or null. Queued objects that are null or
// in use meanwhile are dropped from the queue on the way.
template <typename Ptr>
Ptr TakeIdle(std::deque<Ptr>& queue) {
    while (!queue.empty()) {
        Ptr candidate = std::move(queue.front());
        queue.pop_front();
        if (candidate && !candidate->IsUsed())
            return candidate;
    }
    return nullptr;
}

// A new object from `factory`, filed under `regId` and added to `registry`;
// null when there is no factory or it gives none.
template <typename Ptr, typename RegId>
Ptr MakeRegistered(const TesselAction<Ptr>& factory, const RegId& regId, std::vector<Ptr>& registry) {
    if (!factory)
        return nullptr;
    Ptr result = factory();
    if (!result)
        return nullptr;
    result->SetRegId(regId);
    registry.push_back(result);
    return result;
}

// Returns every registered object that is in use through `putIn`. Works on a
// copy of the registry, so `putIn` may change it.
template <typename Ptr, typename PutIn>
void PutInAllUsed(const std::vector<Ptr>& registry, PutIn&& putIn) {
    const std::vector<Ptr> copy = registry;
    for (const Ptr& object : copy) {
        if (object && object->IsUsed())
            putIn(object);
    }
}

}  // namespace TesselFrameWork::PoolSteps
