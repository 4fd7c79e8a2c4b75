// A pool of plain objects with one factory: idle objects are handed out oldest
// first, new ones are made only when none is idle. Main thread (one thread per pool).
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pool/PoolSteps.h"
#include "core/pool/TesselAction.h"

namespace TesselFrameWork {

template <typename T>
class Pool {
  public:
    using Ptr = std::shared_ptr<T>;

    Pool() = default;
    explicit Pool(std::string id) : mRegId(std::move(id)) {}
    virtual ~Pool() = default;

    // Sets the factory, replacing an earlier one; a null factory is ignored.
    void Add(TesselAction<Ptr> factory) {
        if (factory)
            createAct = std::move(factory);
    }

    // The oldest idle object, else a new one from the factory, else null.
    // Queued objects that are null or in use meanwhile are dropped from the queue.
    Ptr PutOut() {
        Ptr result = PoolSteps::TakeIdle(queRecyclables);
        if (!result)
            result = PoolSteps::MakeRegistered(createAct, mRegId, lisRegs);
        if (!result)
            return nullptr;
        result->Show();
        return result;
    }

    // Takes back an object in use; null or idle objects are ignored, so a
    // double return queues the object once.
    void PutIn(const Ptr& object) {
        if (!object || !object->IsUsed())
            return;
        object->Hide();
        queRecyclables.push_back(object);
    }

    int count() const { return static_cast<int>(lisRegs.size()); }
    int GetRecyclableCount() const { return static_cast<int>(queRecyclables.size()); }

    void PutInAll() {
        PoolSteps::PutInAllUsed(lisRegs, [this](const Ptr& object) { PutIn(object); });
    }

    // Forgets every object (users keep theirs); the factory stays.
    void Clear() {
        queRecyclables.clear();
        lisRegs.clear();
    }
    void Dispos() { Clear(); }

  private:
    TesselAction<Ptr> createAct;
    std::vector<Ptr> lisRegs;
    std::deque<Ptr> queRecyclables;
    std::optional<std::string> mRegId;
};

}  // namespace TesselFrameWork
