// TesselFrameWork.ThreadHandle: the scheduler of named messages.
#include <memory>

#include "core/scheduler/ThreadHandle.h"
#include "platform/binding/ClassBinder.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/MemberHandle.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Engine::GameObject;
using Self = ThreadHandle;

// Gives Lua the message scheduler, in which messages belong either to a scene object or to the
// global list. The per-object functions turn the GameObject into a MessageOwner, the key the
// scheduler uses, and then call the overload that takes an owner; the global ones call the
// overload without it. Register joins such pairs under one script name. Messages, lists and pool
// stay in the ThreadHandle.
std::shared_ptr<Self> New() {
    return std::make_shared<Self>();
}
// Passes a null pool, so it equals the third constructor called with no pool.
std::shared_ptr<Self> NewLinked(bool isExsitNexus) {
    return std::make_shared<Self>(isExsitNexus, nullptr);
}
// The pool is shared, so several schedulers can be given the same one; the pointer is moved on
// because it is not needed here again.
std::shared_ptr<Self> NewWithPool(bool isExsitNexus, std::shared_ptr<MessagePool> pool) {
    return std::make_shared<Self>(isExsitNexus, std::move(pool));
}

// The per-object forms take the scene object; the scheduler keys its lists by a reference to it.
void AddEventHandle(Self* s, GameObject* go, const MessagePtr& msg) {
    // The owner is built afresh from the object on each call. Adding, removing, counting and
    // dispatching must all build it in this same way, or they would look under different keys.
    s->AddEventHandle(MessageOwner(go), msg);
}
void RemoveOwned(Self* s, GameObject* go, const MessagePtr& msg) {
    s->RemoveEventHandle(MessageOwner(go), msg);
}
// Without an owner the scheduler's global overload is chosen, so a message added for an object has
// to be removed through the form that takes the object.
void RemoveGlobal(Self* s, const MessagePtr& msg) {
    s->RemoveEventHandle(msg);
}
// The result is the scheduler's own answer, passed on unchanged, as in the other removals that
// return bool.
bool RemoveEvtByNameOwned(Self* s, GameObject* go, const std::string& n) {
    return s->RemoveEvtByName(MessageOwner(go), n);
}
bool RemoveEvtByNameGlobal(Self* s, const std::string& n) {
    return s->RemoveEvtByName(n);
}
bool RemoveEvtByTagOwned(Self* s, GameObject* go, const std::string& t) {
    return s->RemoveEvtByTag(MessageOwner(go), t);
}
bool RemoveEvtByTagGlobal(Self* s, const std::string& t) {
    return s->RemoveEvtByTag(t);
}
// Goes to RemoveOnceEvtByName, a different member from RemoveEvtByName, so the two removals are
// not interchangeable.
bool RemoveOnceOwned(Self* s, GameObject* go, const std::string& n) {
    return s->RemoveOnceEvtByName(MessageOwner(go), n);
}
bool RemoveOnceGlobal(Self* s, const std::string& n) {
    return s->RemoveOnceEvtByName(n);
}
bool DispatchByName(Self* s, GameObject* go, const std::string& n) {
    return s->DispatchEvent(MessageOwner(go), n);
}
// The message number is a single byte, 0 to 255. With the scheduler itself this form takes five
// values and the dispatch by name three, so the count alone separates them.
bool DispatchBySession(Self* s, GameObject* go, int32_t sessionId, uint8_t message,
                       const std::vector<uint8_t>& data) {
    return s->DispatchEvent(MessageOwner(go), sessionId, message, data);
}
bool DispatchOnceEvent(Self* s, GameObject* go, const std::string& n) {
    return s->DispatchOnceEvent(MessageOwner(go), n);
}
int32_t CountByNameOwned(Self* s, GameObject* go, const std::string& n) {
    return s->GetEvtCountByName(MessageOwner(go), n);
}
int32_t CountByNameGlobal(Self* s, const std::string& n) {
    return s->GetEvtCountByName(n);
}
// Counts by id rather than by name. Both are strings, so passing one for the other raises no type
// error and merely counts something else.
int32_t CountByIdOwned(Self* s, GameObject* go, const std::string& id) {
    return s->GetEvtCountById(MessageOwner(go), id);
}
int32_t CountByIdGlobal(Self* s, const std::string& id) {
    return s->GetEvtCountById(id);
}
int32_t CountByTagOwned(Self* s, GameObject* go, const std::string& t) {
    return s->GetEvtCountByTag(MessageOwner(go), t);
}
int32_t CountByTagGlobal(Self* s, const std::string& t) {
    return s->GetEvtCountByTag(t);
}
bool DispatchGlobalByName(Self* s, const std::string& n) {
    return s->DispatchGlobalEvent(n);
}
// The global counterpart has a name of its own, RemoveGlobalEventBySessionId, and is bound
// directly, as it needs no owner.
bool RemoveEventBySessionId(Self* s, GameObject* go, int32_t id) {
    return s->RemoveEventBySessionId(MessageOwner(go), id);
}

}  // namespace

// Paired forms differ by one argument: RemoveEvtByName(go, "tick") works on one object's messages
// and RemoveEvtByName("tick") on the global ones. Adding and dispatching are not paired this way:
// global messages use AddGlobalEventHandle and DispatchGlobalEvent, and both forms of
// DispatchEvent need an object. The three constructors are told apart by taking none, one or two
// arguments.
void TesselFrameWork_ThreadHandleWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<ThreadHandle>(L, "ThreadHandle")
        .Function<&Self::Update>("Update")
        .Function<&AddEventHandle>("AddEventHandle")
        .Overloads("RemoveEventHandle", Form<&RemoveOwned>(), Form<&RemoveGlobal>())
        .Overloads("RemoveEvtByName", Form<&RemoveEvtByNameOwned>(), Form<&RemoveEvtByNameGlobal>())
        .Overloads("RemoveEvtByTag", Form<&RemoveEvtByTagOwned>(), Form<&RemoveEvtByTagGlobal>())
        .Overloads("RemoveOnceEvtByName", Form<&RemoveOnceOwned>(), Form<&RemoveOnceGlobal>())
        .Overloads("DispatchEvent", Form<&DispatchByName>(), Form<&DispatchBySession>())
        .Function<&DispatchOnceEvent>("DispatchOnceEvent")
        .Overloads("GetEvtCountByName", Form<&CountByNameOwned>(), Form<&CountByNameGlobal>())
        .Overloads("GetEvtCountById", Form<&CountByIdOwned>(), Form<&CountByIdGlobal>())
        .Overloads("GetEvtCountByTag", Form<&CountByTagOwned>(), Form<&CountByTagGlobal>())
        .Function<&Self::AddGlobalEventHandle>("AddGlobalEventHandle")
        .Function<&DispatchGlobalByName>("DispatchGlobalEvent")
        .Function<&Self::DispatchGlobalOnceEvent>("DispatchGlobalOnceEvent")
        .Function<&Self::GetEvtCount>("GetEvtCount")
        .Function<&RemoveEventBySessionId>("RemoveEventBySessionId")
        .Function<&Self::RemoveGlobalEventBySessionId>("RemoveGlobalEventBySessionId")
        .Constructors(Form<&New>(), Form<&NewLinked>(), Form<&NewWithPool>())
        .Var<&Self::mPoolMessage>("mPoolMessage")
        .Const("deductFrameCount", Self::deductFrameCount)
        .Var<&Self::parse>("parse")
        .VarGlue("lisGlobalMsgs", &MemberHandleGetter<&Self::lisGlobalMsgs>,
                 &MemberHandleSetter<&Self::lisGlobalMsgs>);
}

}  // namespace TesselFrameWork
