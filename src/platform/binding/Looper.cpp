/*
 * Keeps one list of script handlers per beat and calls them as the host drives FixedUpdate, Update
 * and LateUpdate. SetState binds the looper to a runtime and must come before a beat can reach a
 * script; Stop undoes it and drops the handlers. The Lua registry holds the current looper, which
 * Of reads back from a bare state.
 */
#include "platform/binding/Looper.h"

#include "platform/binding/Call.h"
#include "platform/binding/Runtime.h"
#include "platform/time/Time.h"

namespace Engine::Binding {

namespace {
// Only the address matters, as a registry key no other code can hit by chance; the value is not
// read.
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

// Null when no looper is set, since lua_touserdata gives null for nil.
Looper* Looper::Of(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kCurrentLooper));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* looper = static_cast<Looper*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return looper;
}

void Looper::SetState(Runtime& runtime) {
    // Must run while L_ is still the old state, so that its registry entry and handlers go first.
    Stop();
    L_ = runtime.L();
    refs_ = runtime.Refs();
    SetCurrent(L_, this);
}

bool Looper::StateOpen() const {
    if (!L_ || !refs_)
        return false;
    // L_ stays non-null after the state closes, so the shared refs_ decides, read under its mutex.
    std::lock_guard<std::mutex> lock(refs_->mutex);
    return refs_->L != nullptr;
}

void Looper::Stop() {
    for (auto& handlers : beats_)
        handlers.clear();  // each reference goes through the pending batch
    // Another looper may have taken over this state; its entry must stay.
    if (StateOpen() && Of(L_) == this)
        SetCurrent(L_, nullptr);
    L_ = nullptr;
    refs_.reset();
}

void Looper::Add(Beat beat, BeatHandler handler) {
    if (handler.function.IsAlive())
        beats_[static_cast<int>(beat)].push_back(std::move(handler));
}

// Takes out the first match only: a function added twice needs two calls.
void Looper::Remove(Beat beat, const ScriptFunction& function) {
    auto& handlers = beats_[static_cast<int>(beat)];
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (!it->function.Empty() && it->function == function) {
            if (firing_ > 0)
                it->function = ScriptFunction();  // a gap the beat skips; closed after it
            else
                handlers.erase(it);
            return;
        }
    }
}

std::size_t Looper::Count(Beat beat) const {
    std::size_t count = 0;
    for (const auto& handler : beats_[static_cast<int>(beat)])
        count += handler.function.Empty() ? 0 : 1;
    return count;
}

// Walks the list in place (no copy per frame): handlers added during the beat
// wait for the next one, removed ones leave a gap that is closed afterwards.
void Looper::Fire(Beat beat, int nargs, float first, float second) {
    if (!StateOpen())
        return;
    auto& handlers = beats_[static_cast<int>(beat)];
    struct Firing {
        Looper& looper;
        std::vector<BeatHandler>& handlers;
        // A count, not a flag, because a handler may fire a beat itself; gaps wait for the
        // outermost one.
        explicit Firing(Looper& l, std::vector<BeatHandler>& h) : looper(l), handlers(h) { ++looper.firing_; }
        ~Firing() {
            if (--looper.firing_ == 0)
                std::erase_if(handlers, [](const BeatHandler& h) { return h.function.Empty(); });
        }
    } firing(*this, handlers);
    const std::size_t count = handlers.size();
    // With 3 handlers, one added by the first makes the size 4, yet i stops at 2. The size check
    // ends the loop when a handler calls Stop, which empties the list.
    for (std::size_t i = 0; i < count && i < handlers.size(); ++i) {
        if (handlers[i].function.Empty())
            continue;
        CallFrame frame(handlers[i].function, /*report=*/false);  // the function is on the stack now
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
        // Runs after the handlers, once per Update, and checks the state again because one of them
        // may have stopped the looper.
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
