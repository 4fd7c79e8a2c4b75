// The state-machine animator (states by name per layer, each playing one
// clip) and the legacy animation component (named states over clips). Both
// advance in their Update by the frame's scaled step times their speed, fire
// the clip events they cross on their object's receivers, and sample nothing.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/scene/Component.h"

namespace Engine {

// The states of an animator: per layer, state name → clip; the first state
// added to a layer is its default.
class RuntimeAnimatorController : public Object {
  public:
    explicit RuntimeAnimatorController(std::string name = "Controller") : Object(std::move(name)) {}
    static std::shared_ptr<RuntimeAnimatorController> Create(std::string name) {
        return std::make_shared<RuntimeAnimatorController>(std::move(name));
    }
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
        bool loop = false;
        float speed = 1;
    };
    void AddState(int layer, State state);
    int layerCount() const { return static_cast<int>(layers_.size()); }
    const std::vector<State>& States(int layer) const;
    // Every clip of every state, in the order added, without repeats.
    std::vector<std::shared_ptr<AnimationClip>> animationClips() const;

  private:
    std::vector<std::vector<State>> layers_;
};

struct AnimatorClipInfo {
    std::shared_ptr<AnimationClip> clip;
    float weight = 1;
};

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // whole passes + fraction; keeps growing past 1 for a clip that does not loop
    float length = 0;
    bool loop = false;
    bool IsName(const std::string& stateName) const { return !name.empty() && name == stateName; }
};

class Animator final : public Component {
  public:
    Animator() = default;
    Animator(const Animator&) = default;

    std::shared_ptr<RuntimeAnimatorController> runtimeAnimatorController() const { return controller_; }
    // Rebinds to the controller's default states.
    void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller);

    float speed = 1;

    // Plays `stateName` on `layer` (-1: the first layer that has it) from
    // `normalizedTime` (negative: from the start). False when no layer has it.
    bool Play(const std::string& stateName, int layer = -1, float normalizedTime = -1);
    // Advances by `deltaTime` seconds (times speed); 0 only applies the current state.
    void Update(float deltaTime);
    // Back to every layer's default state at time 0; parameters are kept.
    void Rebind();

    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    bool GetBool(const std::string& name) const;

  protected:
    void Update() override;

  private:
    struct LayerState {
        int state = -1;
        float time = 0;  // seconds since the state began
    };
    std::shared_ptr<RuntimeAnimatorController> controller_;
    std::vector<LayerState> layers_;
    std::map<std::string, bool> bools_;
};

class AnimationState {
  public:
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    float time = 0;
    float weight = 0;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Default;
    float length() const { return clip ? clip->length() : 0; }
};

class Animation final : public Component {
  public:
    Animation() = default;
    // The copy has its own states (same clips, settings and times).
    Animation(const Animation& other);

    std::shared_ptr<AnimationClip> clip;  // the default clip
    WrapMode wrapMode = WrapMode::Default;
    bool playAutomatically = true;

    void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    // Null for a name without a state.
    AnimationState* operator[](const std::string& name);
    AnimationState* GetState(const std::string& name) { return (*this)[name]; }
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    // Plays the default clip, or the named state from its start; false when missing.
    bool Play();
    bool Play(const std::string& name);
    // Fades to the named state; headless, the fade is immediate.
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();
    bool isPlaying() const;
    bool IsPlaying(const std::string& name) const;

  protected:
    void Update() override;

  private:
    std::vector<std::unique_ptr<AnimationState>> states_;
};

}  // namespace Engine
