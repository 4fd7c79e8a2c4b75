// Com.Carrowin.Vexa.Util.IO.RemoteImageBehaviour: a list row's network image.
#include <functional>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/vexa/RemoteImageBehaviour.h"

namespace TesselFrameWork {

namespace {

using C = Com::Carrowin::Vexa::Util::IO::RemoteImageBehaviour;

void Load(C* c, const std::string& url, bool cached, std::function<void(bool, bool)> done,
          std::function<void()> canceled) {
    c->Load(url, cached, std::move(done), std::move(canceled));
}

}  // namespace

void Com_Carrowin_Vexa_Util_IO_RemoteImageBehaviourWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Load(url) runs as Load(url, true, empty, empty). Defaults fill in from the end, so a script
    // that wants the canceled callback must also give cached and done. An omitted callback arrives
    // as an empty std::function, which throws if it is called untested.
    ClassBinder<C, Engine::Component>(L, "RemoteImageBehaviour")
        .Overloads("Load", Form<&Load>(true, std::function<void(bool, bool)>(), std::function<void()>()));
}

}  // namespace TesselFrameWork
