// The per-frame looper of a script state: a component that fires the scripts'
// three beat events each frame with the frame's time steps:
//
//   Update       in Update:       (deltaTime, unscaledDeltaTime)
//   LateUpdate   in LateUpdate:   (deltaTime, unscaledDeltaTime)
//   FixedUpdate  at each fixed-step beat: (fixedDeltaTime)
//
// and, after each update beat (also when a handler failed), releases the
// references whose release is pending. Scripts subscribe through the static
// event variables of `Looper` (`Looper.Update = Looper.Update + f`, `- f` to
// leave; LooperScript.cpp). Handlers run in the order they were added; one
// added during a beat first fires at the next beat, one removed during a beat
// no longer fires in it. A script error in a handler
// is raised by the looper as ScriptException without the runtime's reporting
// route; the engine's hook dispatch catches it and the frame goes on (the
// remaining handlers of that beat skip that frame).
//
// SetState gives it the state (one looper per state is current); Stop releases
// the three beat events and forgets the state, as does its destruction. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <lua.hpp>

#include "platform/binding/Reference.h"
#include "platform/scene/Component.h"

namespace Engine::Binding {

class Runtime;

// A script function subscribed to a beat.
struct BeatHandler {
    ScriptFunction function;
};

enum class Beat { Update = 0, LateUpdate = 1, FixedUpdate = 2 };

class Looper : public Engine::Component {
  public:
    // Makes this the state's current looper.
    void SetState(Runtime& runtime);
    // Releases the beat events and forgets the state. Idempotent.
    void Stop();
    bool Running() const { return L_ != nullptr; }

    void Add(Beat beat, BeatHandler handler);
    // Removes the first handler of that function; nothing when there is none.
    void Remove(Beat beat, const ScriptFunction& function);
    std::size_t Count(Beat beat) const;

    // The current looper of L's state, or null.
    static Looper* Of(lua_State* L);

  protected:
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override { Stop(); }

  private:
    bool StateOpen() const;
    void Fire(Beat beat, int nargs, float first, float second);

    lua_State* L_ = nullptr;
    std::shared_ptr<RefCore> refs_;  // tells whether the state is still open
    std::vector<BeatHandler> beats_[3];
    int firing_ = 0;  // beats in progress (a handler may trigger another beat's code)
};

// Registers the script face (the static library `Looper` in the global table).
void OpenLooperLibrary(lua_State* L);

}  // namespace Engine::Binding
