// A pool of plain objects with a factory and an idle queue per id. A returned
// object is filed under its own GetRegId, whichever pool made it. Idle queues
// have no size bound and are never emptied by a return. One thread per pool.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/pool/PoolSteps.h"
#include "core/pool/TesselAction.h"

namespace TesselFrameWork {

template <typename T>
class MixPool {
  public:
    using Ptr = std::shared_ptr<T>;

    MixPool() = default;
    virtual ~MixPool() = default;

    // Sets the id's factory, replacing an earlier one; a null factory is ignored.
    void Add(const std::string& id, TesselAction<Ptr> factory) {
        if (factory)
            dicCreateAction[id] = std::move(factory);
    }

    // The id's oldest idle object, else a new one from the id's factory, else null.
    Ptr PutOut(const std::string& id) {
        Ptr result;
        if (auto queue = dicRecyclables.find(id); queue != dicRecyclables.end())
            result = PoolSteps::TakeIdle(queue->second);
        if (!result) {
            auto factory = dicCreateAction.find(id);
            if (factory == dicCreateAction.end())
                return nullptr;
            result = PoolSteps::MakeRegistered(factory->second, id, lisRegs);
            if (!result)
                return nullptr;
        }
        result->Show();
        return result;
    }

    // Takes back an object in use under its own id; null, idle or id-less
    // objects are ignored.
    void PutIn(const Ptr& object) {
        if (!object || !object->IsUsed())
            return;
        const auto& id = object->GetRegId();
        if (!id)
            return;
        object->Hide();
        dicRecyclables[*id].push_back(object);
    }

    int count() const { return static_cast<int>(lisRegs.size()); }
    int GetRecyclableCount(const std::string& id) const {
        auto queue = dicRecyclables.find(id);
        return queue == dicRecyclables.end() ? 0 : static_cast<int>(queue->second.size());
    }
    bool HasFactory(const std::string& id) const { return dicCreateAction.count(id) != 0; }

    void PutInAll() {
        PoolSteps::PutInAllUsed(lisRegs, [this](const Ptr& object) { PutIn(object); });
    }

    // Drops every idle queue and the registry; the factories stay.
    void Clear() {
        dicRecyclables.clear();
        lisRegs.clear();
    }
    void Dispos() { Clear(); }

  private:
    std::unordered_map<std::string, TesselAction<Ptr>> dicCreateAction;
    std::vector<Ptr> lisRegs;
    std::unordered_map<std::string, std::deque<Ptr>> dicRecyclables;
};

}  // namespace TesselFrameWork
