/*
 * Keeps the adapters that a list is driven by and turns calls for more or fewer items into request
 * events. Add and remove requests are first checked against the item count of the first adapter.
 * Nothing is changed here: subscribed handlers do the work, and a request without a handler is
 * dropped. Init has to come first, because Adapter throws until the adapters are stored.
 */
#include "widgets/lists/BaseCommand.h"

#include <cmath>
#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "platform/text/TypeName.h"

namespace TesselFrameWork::Vexa {

IVexa* BaseCommand::Adapter(int i) const {
    if (!adaptersSet_ || i < 0 || i >= static_cast<int>(adapters_.size()))
        throw std::runtime_error(Engine::DottedTypeName(typeid(*this)) +
                                 ": the command has no adapter (Init has not run)");
    // References are held to the component type, so the interface is cast back on each access; a
    // reference that has become null ends in the second error.
    auto* adapter = dynamic_cast<IVexa*>(adapters_[static_cast<size_t>(i)].Get());
    if (!adapter)
        throw std::runtime_error(Engine::DottedTypeName(typeid(*this)) + ": the command's adapter is gone");
    return adapter;
}

std::vector<IVexa*> BaseCommand::Adapters() const {
    // Before Init the count is 0 and the result is empty; afterwards a single adapter that is gone
    // makes the whole call throw.
    std::vector<IVexa*> all;
    for (int i = 0; i < AdaptersCount(); ++i)
        all.push_back(Adapter(i));
    return all;
}

void BaseCommand::Init(const std::vector<IVexa*>& adapters, PullProgressCallback pullProgressCallback,
                       PullCallback pullCallback, SpeedEndCallback speedEndCallback) {
    // All adapters are checked before anything is stored, so a null one leaves the previous set
    // and its callbacks as they were.
    for (IVexa* adapter : adapters) {
        if (!adapter)
            throw std::invalid_argument(Engine::DottedTypeName(typeid(*this)) +
                                        ".Init: an adapter is missing");
    }
    adapters_.clear();
    for (IVexa* adapter : adapters)
        adapters_.emplace_back(adapter->AsMonoBehaviour());
    adaptersSet_ = true;
    const bool iOS = Engine::Application::Platform() == Engine::RuntimePlatform::IPhone;
    for (IVexa* adapter : adapters) {
        auto& p = adapter->BaseParameters();
        p.outsideBoundsCallback = pullProgressCallback;
        p.updateCallback = pullCallback;
        p.speedEndCallback = speedEndCallback;
        if (notchScreenAdaptive && !iOS) {
            // Takes in everything outside the safe area, at either end: a height of 2400 with a
            // safe area of 2300 adds 100 to the top padding.
            const int notch = static_cast<int>(static_cast<float>(Engine::Screen::Height()) -
                                               Engine::Screen::SafeArea().height);
            if (!p.IsHorizontal())
                p.ContentPadding.top += notch;
        }
    }
}

void BaseCommand::Init(IVexa* adapter) {
    Init(std::vector<IVexa*>{adapter});
}

void BaseCommand::RequestChangeItemCountToSpecified(int newCount) {
    if (newCount < 0 || !ItemCountChangeRequested.HasHandlers())
        return;
    ItemCountChangeRequested.Invoke(newCount);
}

void BaseCommand::AddItemWithChecks(bool atTail) {
    AddItemWithChecks(atTail ? Adapter()->GetItemsCount() : 0);
}

void BaseCommand::AddItemWithChecks(int index) {
    if (index < 0 || !AddItemRequested.HasHandlers())
        return;
    const int count = Adapter()->GetItemsCount();
    // An index equal to the count appends: with 5 items, 5 passes and 6 is dropped. The second
    // test leaves room for one more item within kMaxItems.
    if (count < index || count > Com::Carrowin::Vexa::Core::VexaCore::kMaxItems - 1)
        return;
    AddItemRequested.Invoke(index);
}

void BaseCommand::RemoveItemWithChecks(bool fromTail) {
    // On an empty list the tail gives -1, which fails the sign check, and the head gives 0, which
    // fails the count check.
    RemoveItemWithChecks(fromTail ? Adapter()->GetItemsCount() - 1 : 0);
}

void BaseCommand::RemoveItemWithChecks(int index) {
    if (index < 0 || !RemoveItemRequested.HasHandlers())
        return;
    if (index >= Adapter()->GetItemsCount())
        return;
    RemoveItemRequested.Invoke(index);
}

void BaseCommand::DoForAllAdapters(const std::function<void(IVexa*)>& action) {
    // The adapters are gathered before the first action runs, so one that is gone throws before
    // the action has touched another.
    for (IVexa* adapter : Adapters()) {
        if (action)
            action(adapter);
    }
}

void BaseCommand::LockOrUnlock(bool locked) {
    if (!adaptersSet_)
        return;
    for (IVexa* adapter : Adapters())
        adapter->BaseParameters().lockVexaState = locked ? Com::Carrowin::Vexa::Core::EVexaState::Lock
                                                         : Com::Carrowin::Vexa::Core::EVexaState::Normal;
}

}  // namespace TesselFrameWork::Vexa
