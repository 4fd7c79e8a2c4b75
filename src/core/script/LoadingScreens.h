// What the layers below the views ask of the two loading screens: the start
// bar (the start-up flow, the scene switcher and the downloaders raise its
// target and wait for its finish action) and the story bar (the scene
// switcher reports a chapter's progress). The view framework's LoadingView and
// StoryLoading are the real ones; the bars move over frames, so a finish
// action runs on a later frame than the raise that completes it. Main thread.
#pragma once

#include <functional>

namespace Engine {
class Animator;
}

namespace TesselFrameWork {

class LoadingViewFace {
  public:
    virtual ~LoadingViewFace() = default;
    // Starts a run towards `all` with `finish` called once when the bar is
    // full; during a run only the total and the finish action change.
    virtual void Setting(std::function<void()> finish, float all) = 0;
    // Raises the target to value / all; a value below the target is ignored.
    virtual void UpdateSlider(float value) = 0;
    // Raises the target by `value`; an amount that would reach the total is dropped.
    virtual void AddSlider(float value) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The animator of the feedback button, or null.
    virtual Engine::Animator* FeedbackButtonAnimator() { return nullptr; }
};

class StoryLoadingFace {
  public:
    virtual ~StoryLoadingFace() = default;
    // The loader's progress, 0 to 1; the second value is not used.
    virtual void AddProgress(float progress, float addValue) = 0;
    // A second action run when the bar completes.
    virtual void SetFinishedCallback(std::function<void()> callback) = 0;
};

}  // namespace TesselFrameWork
