// The scene switcher: a component on the root object (kept across scene
// loads) through which every switch between the app's scenes goes. A switch
// turns input off, frees memory (or, for a restart to the entrance, quiets
// the network), loads the scene's archive and then the scene, shows the start
// loading view or feeds the story loading view, runs the scripts' set-up
// tasks one per frame, sets the view camera's clear mode and the frame rate
// for the new scene and reports the end. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneManager.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

class MapManager : public Engine::Component, public MapManagerFields {
  public:
    using Action = std::function<void()>;

    // Switches to the scene of the archive key `tarMapRes`. `useProgress`
    // shows the start loading view; `begin` runs at once, `finish` at the end;
    // a present `tag` marks a story switch.
    void LoadMap(const std::string& tarMapRes, bool useProgress, Action begin, Action finish,
                 std::optional<std::string> tag = std::nullopt);
    // The story variant: progress goes to the story loading view; no task phase.
    void LoadStoryView(const std::string& tarMapRes, bool useProgress, Action begin, Action finish,
                       std::optional<std::string> tag = std::nullopt);
    void AddTask(Action task) { tasks.push_back(std::move(task)); }
    void EndLoading();
    void EndStoryLoading(Action callback);
    void EndCallback();
    // The routines a switch runs; returned to be started by the caller.
    Engine::Routine IEDoTask();
    Engine::Routine StartLoading();

    // The scene load in flight.
    std::shared_ptr<Engine::SceneLoadOperation> asyncOperation;
    // The last requested scene archive key.
    std::string mapRes;
    std::deque<Action> tasks;
    bool finishTask = false;
    bool useLoading = false;
    bool isStory = false;

  private:
    void SetCamera();
    void SetTargetFrameRate();
    bool ExecuteTask();
    void SetEnd();
    // Loads the scene archive; its report records the scene name and starts `next`.
    void LoadSceneArchive(const std::string& tarMapRes, bool storyRoute);

    Action finishCallback;
};

}  // namespace TesselFrameWork
