// TesselFrameWork.Vexa.NormalEntry: the normal list's entry; scripts call its
// Init with the command and the pull, refresh and speed-end callbacks.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/NormalList.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::NormalEntry;
using Pull = std::function<void(bool, double)>;
using Done = std::function<void()>;

void Init(C* e, Vexa::NormalCommand* command, Pull pull, Done done, Pull speed) {
    e->Init(command, std::move(pull), std::move(done), std::move(speed));
}

}  // namespace

void TesselFrameWork_Vexa_NormalEntryWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<C, Engine::Component>(L, "NormalEntry")
        .Overloads("Init", Form<&Init>(Pull(), Done(), Pull()));
}

}  // namespace TesselFrameWork
