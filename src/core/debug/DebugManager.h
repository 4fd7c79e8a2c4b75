// The developer console on the root's object: command components register
// when they start; an input runs the registered command with the longest
// matching command word (the earlier one among equals), with the rest of the
// input split at spaces as its parameters. The back-quote key runs
// "query camera". Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace TesselFrameWork {

class BaseCommand : public Engine::Component {
  public:
    virtual std::string Order() const = 0;
    virtual bool Execute(const std::vector<std::string>& parameters) = 0;

  protected:
    // Registers with the root's console, when there is one.
    void Start() override;
};

class DebugManager : public Engine::Component {
  public:
    std::vector<Engine::Ref<BaseCommand>> commands;

    bool ExecuteCommand(const std::string& input);
    void Register(BaseCommand* command);
    // Set when the back-quote key went down in this frame (the input layer's).
    static inline bool backQuoteDown = false;

  protected:
    void Update() override;
};

class QueryCameraCommand : public BaseCommand {
  public:
    std::string Order() const override { return "query camera"; }
    bool Execute(const std::vector<std::string>& parameters) override;
};

class QueryStoryModelCommand : public BaseCommand {
  public:
    std::string Order() const override { return "query story_model"; }
    bool Execute(const std::vector<std::string>& parameters) override;
};

}  // namespace TesselFrameWork
