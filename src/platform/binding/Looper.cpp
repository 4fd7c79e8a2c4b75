#include "platform/binding/Looper.h"

#include "platform/binding/Call.h"
#include "platform/binding/Runtime.h"
#include "platform/time/Time.h"

namespace Engine::Binding {

namespace {
const char kCurrentLooper = 0;

void SetCurrent(lua_State* L, Looper* looper) {
    lua_pushlightuserdata(L, const_cast<char*>(&kCurrentLooper));
    if (looper)
        lua_pushlightuserdata(L, looper);
    else
        lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}
}  // namespace

Looper* Looper::Of(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kCurrentLooper));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* looper = static_cast<Looper*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return looper;
}

void Looper::SetState(Runtime& runtime) {
    Stop();
    L_ = runtime.L();
    refs_ = runtime.Refs();
    SetCurrent(L_, this);
}

bool Looper::StateOpen() const {
    if (!L_ || !refs_)
        return false;
    std::lock_guard<std::mutex> lock(refs_->mutex);
    return refs_->L != nullptr;
}

void Looper::Stop() {
    for (auto& handlers : beats_)
        handlers.clear();  // each reference goes through the pending batch
    if (StateOpen() && Of(L_) == this)
        SetCurrent(L_, nullptr);
    L_ = nullptr;
    refs_.reset();
}

void Looper::Add(Beat beat, BeatHandler handler) {
    if (handler.function.IsAlive())
        beats_[static_cast<int>(beat)].push_back(std::move(handler));
}

void Looper::Remove(Beat beat, const ScriptFunction& function) {
    auto& handlers = beats_[static_cast<int>(beat)];
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (it->function == function) {
            handlers.erase(it);
            return;
        }
    }
}

void Looper::Fire(Beat beat, int nargs, float first, float second) {
    if (!StateOpen())
        return;
    const auto handlers = beats_[static_cast<int>(beat)];  // handlers may change the list
    for (const auto& handler : handlers) {
        CallFrame frame(handler.function, /*report=*/false);
        frame.Arg(first);
        if (nargs > 1)
            frame.Arg(second);
        frame.Run(0);
    }
}

void Looper::FixedUpdate() {
    Fire(Beat::FixedUpdate, 1, Time::FixedDeltaTime(), 0);
}

void Looper::Update() {
    struct CollectAfter {
        Looper& looper;
        ~CollectAfter() {
            if (looper.StateOpen())
                looper.refs_->CollectPending();
        }
    } collect{*this};
    Fire(Beat::Update, 2, Time::DeltaTime(), Time::UnscaledDeltaTime());
}

void Looper::LateUpdate() {
    Fire(Beat::LateUpdate, 2, Time::DeltaTime(), Time::UnscaledDeltaTime());
}

}  // namespace Engine::Binding
