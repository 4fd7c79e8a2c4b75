// TesselFrameWork.PoolManager: the root's pools of messages and pooled scene objects.
#include <memory>

#include "core/pool/PoolManager.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/OwnedMember.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// The returned shared_ptr owns the manager; parent is passed on as a plain pointer, which carries
// no ownership of the transform.
std::shared_ptr<PoolManager> New(Engine::Transform* parent) {
    return std::make_shared<PoolManager>(parent);
}

}  // namespace

void TesselFrameWork_PoolManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // mMixPoolMono is given a getter and a null setter, so this table offers scripts no way to
    // replace it, while mPoolMessage is bound as an ordinary variable.
    ClassBinder<PoolManager>(L, "PoolManager")
        .Function<&PoolManager::AddMixPool>("AddMixPool")
        .Function<&PoolManager::Pop>("Pop")
        .Function<&PoolManager::push>("push")
        .Constructors(Form<&New>())
        .Const("HIDE_LAYER", PoolManager::HIDE_LAYER)
        .Const("SHOW_LAYER", PoolManager::SHOW_LAYER)
        .Var<&PoolManager::mPoolMessage>("mPoolMessage")
        .VarGlue("mMixPoolMono", &OwnedMemberGetter<&PoolManager::mMixPoolMono>, nullptr);
}

}  // namespace TesselFrameWork
