// TesselFrameWork.Vexa.BaseCommand: the list command's shared face: the
// adapters it drives, the count requests with their checks, and the three
// request events scripts may join.
#include <functional>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/BaseCommand.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::BaseCommand;
using Vexa::IVexa;
using Pull = std::function<void(bool, double)>;
using Done = std::function<void()>;

// Register defaults pull, done and speed to empty functions, so Init also works with a list alone.
// The three functions are taken by value and moved on, which spares a second copy.
void InitMany(C* c, std::vector<IVexa*> adapters, Pull pull, Done done, Pull speed) {
    c->Init(adapters, std::move(pull), std::move(done), std::move(speed));
}
void InitOne(C* c, IVexa* adapter) {
    // The single-adapter form rejects nil before the command sees it, so the error names Init as
    // its source.
    if (!adapter)
        throw std::invalid_argument("BaseCommand.Init: the adapter is nil");
    c->Init(adapter);
}
void AddAtTail(C* c, bool atTail) {
    c->AddItemWithChecks(atTail);
}
// The parameter type decides which form applies: a boolean means the tail form and a number the
// index form. The int cast keeps this call on the index overload.
void AddAt(C* c, int32_t index) {
    c->AddItemWithChecks(static_cast<int>(index));
}
void RemoveFromTail(C* c, bool fromTail) {
    c->RemoveItemWithChecks(fromTail);
}
void RemoveAt(C* c, int32_t index) {
    c->RemoveItemWithChecks(static_cast<int>(index));
}
void DoForAll(C* c, const std::function<void(IVexa*)>& action) {
    c->DoForAllAdapters(action);
}

// Each line defines the pair of functions that Register binds, named Add or Remove plus the event.
// AddItemRequested gives AddAddItemRequested and RemoveAddItemRequested, which explains the
// doubled words.
TESSEL_LIST_EVENT(C, ItemCountChangeRequested, int32_t)
TESSEL_LIST_EVENT(C, AddItemRequested, int32_t)
TESSEL_LIST_EVENT(C, RemoveItemRequested, int32_t)

}  // namespace

void TesselFrameWork_Vexa_BaseCommandWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The cast on RequestChangeItemCountToSpecified picks its form with a single int, so scripts
    // reach that one only.
    ClassBinder<C, Engine::Component>(L, "BaseCommand")
        .Overloads("Init", Form<&InitMany>(Pull(), Done(), Pull()), Form<&InitOne>())
        .Function<static_cast<void (C::*)(int)>(&C::RequestChangeItemCountToSpecified)>(
            "RequestChangeItemCountToSpecified")
        .Overloads("AddItemWithChecks", Form<&AddAtTail>(), Form<&AddAt>())
        .Overloads("RemoveItemWithChecks", Form<&RemoveFromTail>(), Form<&RemoveAt>())
        .Function<&DoForAll>("DoForAllAdapters")
        .Function<&C::LockOrUnlock>("LockOrUnlock")
        .Var<&C::notchScreenAdaptive>("notchScreenAdaptive")
        .ReadOnly<&C::AdaptersCount>("AdaptersCount")
        .Event<&AddItemCountChangeRequested, &RemoveItemCountChangeRequested>("ItemCountChangeRequested")
        .Event<&AddAddItemRequested, &RemoveAddItemRequested>("AddItemRequested")
        .Event<&AddRemoveItemRequested, &RemoveRemoveItemRequested>("RemoveItemRequested");
}

}  // namespace TesselFrameWork
