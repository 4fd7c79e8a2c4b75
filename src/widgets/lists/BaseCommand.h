// The list command: what scripts talk to. It holds the adapters it drives and
// asks for count changes by raising request events, which the list's entry
// applies to the adapters' row models once all its adapters are initialised.
// Requests made before then, or outside their bounds, are dropped silently.
// Members that need an adapter throw (a script error through the bindings)
// while the command has none. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/text/TypeName.h"
#include "widgets/lists/vexa/Event.h"
#include "widgets/lists/vexa/Vexa.h"

namespace TesselFrameWork::Vexa {

using Com::Carrowin::Vexa::Event;
using Com::Carrowin::Vexa::Core::IVexa;

using PullProgressCallback = std::function<void(bool, double)>;
using PullCallback = std::function<void()>;
using SpeedEndCallback = std::function<void(bool, double)>;

class BaseCommand : public Engine::Behaviour {
  public:
    bool notchScreenAdaptive = true;
    Event<int> ItemCountChangeRequested;
    Event<int> AddItemRequested;
    Event<int> RemoveItemRequested;

    // Adapters set by Init; 0 before.
    int AdaptersCount() const { return adaptersSet_ ? static_cast<int>(adapters_.size()) : 0; }
    bool HasAdapters() const { return adaptersSet_; }
    // The adapter at `i`; throws when the command has none or it is gone.
    IVexa* Adapter(int i = 0) const;
    std::vector<IVexa*> Adapters() const;

    // Stores the adapters and hands each its pull, refresh and speed-end
    // callbacks (any may be empty); adds the notch height to the top padding
    // of vertical adapters when `notchScreenAdaptive` (not on iOS), on every call.
    virtual void Init(const std::vector<IVexa*>& adapters,
                      PullProgressCallback pullProgressCallback = nullptr,
                      PullCallback pullCallback = nullptr, SpeedEndCallback speedEndCallback = nullptr);
    void Init(IVexa* adapter);
    virtual void RequestChangeItemCountToSpecified(int newCount);
    virtual void AddItemWithChecks(bool atTail);
    virtual void AddItemWithChecks(int index);
    virtual void RemoveItemWithChecks(bool fromTail);
    virtual void RemoveItemWithChecks(int index);
    virtual void DoForAllAdapters(const std::function<void(IVexa*)>& action);
    virtual void LockOrUnlock(bool locked);

  private:
    std::vector<Engine::Ref<Engine::Component>> adapters_;
    bool adaptersSet_ = false;
};

// The entry: finds its adapter, initialises it once, wires the command and
// routes the command's requests to the per-adapter hooks of its kind.
template <typename TCommand, typename TAdapter>
class BaseEntry : public Engine::Behaviour {
  public:
    std::vector<Engine::Ref<TAdapter>> _Adapters;
    Engine::Ref<TCommand> _Drawer;
    int _InitializedAdapters = 0;

    // Once per entry; later calls do nothing. Throws, naming the entry's
    // object, when that object has no adapter (nothing is wired then).
    virtual void Init(TCommand* command, PullProgressCallback pullProgressCallback = nullptr,
                      PullCallback pullCallback = nullptr, SpeedEndCallback speedEndCallback = nullptr) {
        if (_Drawer)
            return;
        if (!command)
            throw std::invalid_argument(Name() + ": Init needs a command");
        InitAdapters();
        _Drawer = command;
        InitDrawer(std::move(pullProgressCallback), std::move(pullCallback), std::move(speedEndCallback));
        _InitializedAdapters = 0;
        for (auto& adapter : _Adapters) {
            if (adapter->IsInitialized()) {
                ++_InitializedAdapters;
                continue;
            }
            auto id = std::make_shared<int>(0);
            TAdapter* raw = adapter.Get();
            const Engine::Ref<Engine::Component> self(this);
            *id = raw->Initialized.Add([self, this, raw, id] {
                raw->Initialized.Remove(*id);
                if (self)
                    OnAdapterInitialized();
            });
        }
        if (_InitializedAdapters == static_cast<int>(_Adapters.size()))
            OnAllAdaptersInitialized();
    }
    virtual void InitAdapters() {
        TAdapter* adapter = gameObject() ? gameObject()->template GetComponent<TAdapter>() : nullptr;
        if (!adapter)
            throw std::runtime_error(Name() + ": the list object \"" +
                                     (gameObject() ? gameObject()->Name() : std::string("?")) +
                                     "\" has no adapter");
        adapter->SetEnabled(true);
        adapter->Init();
        _Adapters = {Engine::Ref<TAdapter>(adapter)};
    }
    virtual void InitDrawer(PullProgressCallback pullProgressCallback, PullCallback pullCallback,
                            SpeedEndCallback speedEndCallback) {
        std::vector<IVexa*> adapters;
        for (auto& adapter : _Adapters)
            adapters.push_back(adapter.Get());
        _Drawer->Init(adapters, std::move(pullProgressCallback), std::move(pullCallback),
                      std::move(speedEndCallback));
    }
    virtual void OnAdapterInitialized() {
        if (++_InitializedAdapters == static_cast<int>(_Adapters.size()))
            OnAllAdaptersInitialized();
    }
    virtual void OnAllAdaptersInitialized() {
        const Engine::Ref<Engine::Component> self(this);
        _Drawer->AddItemRequested.Add([self, this](int index) {
            if (self)
                OnAddItemRequested(index);
        });
        _Drawer->RemoveItemRequested.Add([self, this](int index) {
            if (self)
                OnRemoveItemRequested(index);
        });
        _Drawer->ItemCountChangeRequested.Add([self, this](int count) {
            if (self)
                OnItemCountChangeRequested(count);
        });
    }
    virtual void OnAddItemRequested(TAdapter*, int) {}
    virtual void OnRemoveItemRequested(TAdapter*, int) {}
    virtual void OnItemCountChangeRequested(TAdapter*, int) {}

    void OnAddItemRequested(int index) {
        for (auto& adapter : Live())
            OnAddItemRequested(adapter, index);
    }
    void OnRemoveItemRequested(int index) {
        for (auto& adapter : Live())
            OnRemoveItemRequested(adapter, index);
    }
    void OnItemCountChangeRequested(int count) {
        for (auto& adapter : Live())
            OnItemCountChangeRequested(adapter, count);
    }

  protected:
    std::string Name() const { return Engine::DottedTypeName(typeid(*this)); }
    std::vector<TAdapter*> Live() const {
        std::vector<TAdapter*> live;
        for (const auto& adapter : _Adapters) {
            if (!adapter)
                throw std::runtime_error(Name() + ": its adapter is gone");
            live.push_back(adapter.Get());
        }
        return live;
    }
};

}  // namespace TesselFrameWork::Vexa
