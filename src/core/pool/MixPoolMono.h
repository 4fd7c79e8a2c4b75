// A pool of scene objects: per id (a resource key or a content path) an
// asynchronous factory, a registry of every instance it delivered and a list
// of idle instances parked under a hidden parent. Handed-out instances sit on
// layer 1 under the caller's parent, idle ones on layer 5 under the idle parent.
// A layer is set on the instance's own object, not on its children.
//
// Instances are held by references that test as gone once their object has
// been destroyed. Main thread only: every operation touches scene objects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/pool/PoolServices.h"
#include "core/pool/TesselAction.h"
#include "core/util/UtilTool.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork {

inline constexpr int kPoolHideLayer = 5;
inline constexpr int kPoolShowLayer = 1;

template <typename T>
class MixPoolMono {
  public:
    using Callback = std::function<void(T*)>;
    using Factory = TesselOutAction<T*>;
    using IsMatchFn = IsMatch<T*>;

    explicit MixPoolMono(Engine::Transform* parent) : mPoolMonoParent(parent) {}
    ~MixPoolMono() { *alive_ = false; }
    MixPoolMono(const MixPoolMono&) = delete;
    MixPoolMono& operator=(const MixPoolMono&) = delete;

    bool IsExsit(const std::string& id) const { return dicCreateAction.count(id) != 0; }
    void Add(const std::string& id, Factory factory) {
        if (factory)
            dicCreateAction[id] = std::move(factory);
    }

    // Hands the id's oldest valid idle instance, or a new one from the factory,
    // to the callback; null when the id can be served by neither.
    void PutOut(const std::string& id, Engine::Transform* parent, Callback callback, bool /*web*/ = false) {
        while (true) {
            auto idle = dicRecyclables.find(id);
            const bool hasIdle = idle != dicRecyclables.end() && !idle->second.empty();
            if (!hasIdle) {
                MakeNew(id, parent, std::move(callback), MakeFor::PutOut);
                return;
            }
            Engine::Ref<T> oldest = idle->second.front();
            idle->second.erase(idle->second.begin());
            if (!IsValid(oldest.Get()))
                continue;  // gone from the list; try again
            T* instance = oldest.Get();
            instance->Show();
            instance->Revert(parent, kPoolShowLayer);
            if (callback)
                callback(instance);
            return;
        }
    }

    // The skeleton form: an exact match among the idle instances, else a partial
    // match, else a new instance; the taken instance's object is activated.
    void PutOutSpine(const std::string& rawId, Engine::Transform* parent, IsMatchFn exact, IsMatchFn partial,
                     Callback callback) {
        const std::string id = UtilTool::RemoveVersion(rawId);
        while (true) {
            auto idle = dicRecyclables.find(id);
            if (!IsExsit(id) && idle == dicRecyclables.end()) {
                if (callback)
                    callback(nullptr);
                return;
            }
            if (idle == dicRecyclables.end() || idle->second.empty()) {
                MakeNew(id, parent, std::move(callback), MakeFor::Spine);
                return;
            }
            std::vector<Engine::Ref<T>>& list = idle->second;
            if (!IsValid(list.front().Get())) {
                list.erase(list.begin());
                continue;
            }
            int taken = -1;
            const int n = static_cast<int>(list.size());
            if (exact && exact(list.front().Get())) {
                taken = 0;
            }
            for (int i = 1; taken < 0 && i < n; ++i) {
                T* candidate = list[i].Get();
                if (IsValid(candidate) && exact && exact(candidate))
                    taken = i;
            }
            for (int i = 0; taken < 0 && i < n; ++i) {
                T* candidate = list[i].Get();
                if (IsValid(candidate) && partial && partial(candidate))
                    taken = i;
            }
            if (taken < 0) {
                MakeNew(id, parent, std::move(callback), MakeFor::Spine);
                return;
            }
            T* instance = list[taken].Get();
            list.erase(list.begin() + taken);
            instance->Show();
            if (Engine::GameObject* object = instance->getGo())
                object->SetActive(true);
            instance->Revert(parent, kPoolShowLayer);
            if (callback)
                callback(instance);
            return;
        }
    }

    // Takes back a valid instance in use: not in use, parked under the idle
    // parent on layer 5, listed as idle; then the callback.
    void PutIn(T* instance, Callback callback, bool /*web*/ = false) {
        if (!IsValid(instance) || !instance->IsUsed())
            return;
        Park(instance, false, !IsListedIdle(instance));
        if (callback)
            callback(instance);
    }

    // The skeleton form: also deactivates the object. An instance that is
    // already idle but not listed is listed; one already listed is left as it
    // is, so one character never goes to two users.
    void PutInSpine(T* instance, Callback callback) {
        if (!IsValid(instance))
            return;
        const bool listed = IsListedIdle(instance);
        if (listed && !instance->IsUsed())
            return;
        Park(instance, true, !listed);
        if (callback)
            callback(instance);
    }

    int GetCount(const std::string& id) const {
        auto regs = lisRegs.find(id);
        if (regs == lisRegs.end())
            return 0;
        int count = 0;
        for (const Engine::Ref<T>& ref : regs->second) {
            if (T* instance = ref.Get(); instance && !instance->IsDispos())
                ++count;
        }
        return count;
    }
    int GetRecyclableCount(const std::string& id) const {
        auto idle = dicRecyclables.find(id);
        return idle == dicRecyclables.end() ? 0 : static_cast<int>(idle->second.size());
    }

    void PutInAll(Callback callback) {
        for (const std::string& id : RegistryOrder()) {
            auto regs = lisRegs.find(id);
            if (regs == lisRegs.end())
                continue;
            const std::vector<Engine::Ref<T>> snapshot = regs->second;
            for (const Engine::Ref<T>& ref : snapshot) {
                if (T* instance = ref.Get(); instance && instance->IsUsed())
                    PutIn(instance, callback, false);
            }
        }
    }

    // Disposes every idle instance; drops the idle lists and the factories. The
    // registry keeps its entries.
    void Clear() {
        for (auto& idle : dicRecyclables) {
            for (const Engine::Ref<T>& ref : idle.second) {
                if (T* instance = ref.Get(); instance && !instance->IsDispos())
                    instance->Dispos();
            }
        }
        dicRecyclables.clear();
        dicCreateAction.clear();
    }

    // Destroys the idle parent's object with everything under it; drops every table.
    void Dispos() {
        if (Engine::Transform* parent = mPoolMonoParent.Get())
            Engine::Object::Destroy(parent->gameObject());
        dicRecyclables.clear();
        dicCreateAction.clear();
        lisRegs.clear();
        registryOrder_.clear();
    }

    // Clear, then the registry without gone or disposed entries.
    void Check() {
        Clear();
        for (auto& regs : lisRegs) {
            std::erase_if(regs.second, [](const Engine::Ref<T>& ref) {
                T* instance = ref.Get();
                return !instance || instance->IsDispos();
            });
        }
    }

    // Registry per id, in order of delivery.
    std::unordered_map<std::string, std::vector<Engine::Ref<T>>> lisRegs;
    Engine::Ref<Engine::Transform> mPoolMonoParent;

  private:
    // Not null, not disposed, still with a transform.
    static bool IsValid(T* instance) { return instance && !instance->IsDispos() && instance->getTrans(); }

    bool IsListedIdle(T* instance) const {
        auto idle = dicRecyclables.find(instance->GetRegId().value_or(std::string()));
        if (idle == dicRecyclables.end())
            return false;
        for (const Engine::Ref<T>& ref : idle->second) {
            if (ref.Get() == instance)
                return true;
        }
        return false;
    }

    void Park(T* instance, bool deactivate, bool append) {
        const std::string id = instance->GetRegId().value_or(std::string());
        if (deactivate) {
            if (Engine::GameObject* object = instance->getGo())
                object->SetActive(false);
        }
        instance->Hide(true);
        instance->Revert(mPoolMonoParent.Get(), kPoolHideLayer);
        if (append)
            dicRecyclables[id].push_back(Engine::Ref<T>(instance));
    }

    void Register(const std::string& id, T* instance) {
        auto [regs, inserted] = lisRegs.try_emplace(id);
        if (inserted)
            registryOrder_.push_back(id);
        regs->second.push_back(Engine::Ref<T>(instance));
    }

    std::vector<std::string> RegistryOrder() const { return registryOrder_; }

    // A new instance from the id's factory, registered, shown on layer 1 under
    // `parent` and handed to `callback` (null when the id has no factory or the
    // factory gives none; nothing once the pool is gone). The hand-out path
    // shows the instance before it initialises and reports it to the cache
    // hook; the character path shows it after registering.
    enum class MakeFor { PutOut, Spine };
    void MakeNew(const std::string& id, Engine::Transform* parent, Callback callback, MakeFor use) {
        auto factory = dicCreateAction.find(id);
        if (factory == dicCreateAction.end()) {
            if (callback)
                callback(nullptr);
            return;
        }
        Engine::Ref<Engine::Transform> parentRef(parent);
        const Factory make = factory->second;
        std::weak_ptr<bool> alive = alive_;
        make([this, alive, id, parentRef, callback, use](T* instance, bool web) {
            if (alive.expired() || !*alive.lock())
                return;  // the pool is gone
            if (!instance) {
                if (callback)
                    callback(nullptr);
                return;
            }
            if (use == MakeFor::PutOut)
                instance->Show();
            instance->InitMono(id);
            Register(id, instance);
            if (use == MakeFor::Spine)
                instance->Show();
            else if (PoolServices* services = PoolServices::Installed())
                services->FileInstance(id, instance->gameObject(), web);  // the web flag picks the cache
            instance->Revert(parentRef.Get(), kPoolShowLayer);
            if (callback)
                callback(instance);
        });
    }

    std::unordered_map<std::string, Factory> dicCreateAction;
    std::unordered_map<std::string, std::vector<Engine::Ref<T>>> dicRecyclables;
    std::vector<std::string> registryOrder_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace TesselFrameWork
