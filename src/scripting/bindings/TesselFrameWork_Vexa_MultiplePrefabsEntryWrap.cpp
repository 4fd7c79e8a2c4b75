// TesselFrameWork.Vexa.MultiplePrefabsEntry: the multi-template list's entry:
// Init, the range operations, and the template-index callback with its own
// callback type (GetPrefabIndexFunc, also constructible from the class table).
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "platform/binding/Glue.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/MultiplePrefabsList.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::MultiplePrefabsEntry;
using Sig = int32_t(int32_t);
using Pull = std::function<void(bool, double)>;
using Done = std::function<void()>;

const CallbackType& IndexType() {
    return CallbackTypeIds::TesselFrameWork_Vexa_MultiplePrefabsEntry_GetPrefabIndexFunc;
}

void Init(C* e, Vexa::MultiplePrefabsCommand* command, Pull pull, Done done, Pull speed) {
    e->Init(command, std::move(pull), std::move(done), std::move(speed));
}

int GetIndexFunc(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* self = Detail::SelfOrNilIndex<C>(L, 2, h);
        DelegateFactory::Push<Sig>(L, self->getPrefabIndexFunc, IndexType());
        return 1;
    });
}

int SetIndexFunc(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* self = Detail::SelfOrNilIndex<C>(L, 3, h);
        self->getPrefabIndexFunc = DelegateFactory::ToCallback<Sig>(L, 2, IndexType());
        return 0;
    });
}

// The class table's constructor of the callback type: the registry's constructor with the type bound.
int NewIndexFunc(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<CallbackType*>(&IndexType()));
    lua_pushcclosure(L, &DelegateFactory::Constructor<Sig>, 1);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

}  // namespace

void TesselFrameWork_Vexa_MultiplePrefabsEntryWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<C, Engine::Component>(L, "MultiplePrefabsEntry")
        .Overloads("Init", Form<&Init>(Pull(), Done(), Pull()))
        .Function<&C::OnInsertItemsRequest>("OnInsertItemsRequest")
        .Function<&C::OnRemoveItemsRequest>("OnRemoveItemsRequest")
        .VarGlue("getPrefabIndexFunc", &GetIndexFunc, &SetIndexFunc)
        .Glue("GetPrefabIndexFunc", &NewIndexFunc);
}

}  // namespace TesselFrameWork
