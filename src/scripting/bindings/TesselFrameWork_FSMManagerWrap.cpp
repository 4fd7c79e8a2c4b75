// TesselFrameWork.FSMManager: the owner of the start-up machine, with the
// start-up checks (version check and hot update, system configuration, game
// server), the functions that connect nodes and states by name, and the
// machine's run, restart and lock switches.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/startup/FSMManager.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// The name falls back to "Game_FSM" in Register, so scripts can create the manager without
// arguments.
std::shared_ptr<FSMManager> New(const std::string& name) {
    return std::make_shared<FSMManager>(name);
}

// Form A: the explicit check over "/check_version/".
void CheckVersion(FSMManager* manager, std::function<void()> callback, bool showTip, int32_t awardCount,
                  const std::string& appUpdateContent, const std::string& hotUpdateContent,
                  bool forceNewest) {
    // Only the callback is required for this form; the fallbacks are no tip, an award count of 0,
    // two empty texts and no forced newest version.
    manager->CheckHotUpdate(std::move(callback), showTip, awardCount, appUpdateContent, hotUpdateContent,
                            forceNewest);
}

// Form B: the decision on a version record the script holds.
void CheckRecord(FSMManager* manager, const VersionInfo& version, std::function<void()> sucCallback,
                 std::function<void(int32_t, const std::string&)> failedCallback, bool showTip,
                 int32_t awardCount, const std::string& appUpdateContent, const std::string& hotUpdateContent,
                 bool forceNewest) {
    // Wrapping the record in an optional selects the CheckHotUpdate overload that takes one, and
    // copies it, so the manager does not work on the script's own object. The optional always
    // holds a value here. This form requires showTip, unlike the one above; its fallbacks start at
    // awardCount.
    manager->CheckHotUpdate(std::optional<VersionInfo>(version), std::move(sucCallback),
                            std::move(failedCallback), showTip, awardCount, appUpdateContent,
                            hotUpdateContent, forceNewest);
}

// Keeps success and failure apart: callback takes no arguments, while errorCallback receives a
// string, a number and a second string. Both are required.
void RequestServerConfig(FSMManager* manager, std::function<void()> callback,
                         std::function<void(const std::string&, int32_t, const std::string&)> errorCallback) {
    manager->RequestServerConfig(std::move(callback), std::move(errorCallback));
}

// The callback is handed a State by shared pointer, so a script function that keeps it also keeps
// the state alive.
void Init(FSMManager* manager, std::function<void(const std::shared_ptr<State>&)> callback) {
    manager->Init(std::move(callback));
}

// Connects two nodes by name under an explicit condition and returns the resulting node.
std::shared_ptr<NodeState> ConnectNodeWith(FSMManager* manager, const std::string& from,
                                           const std::string& to, const TransCondition& condition) {
    return manager->ConnectNode(from, to, condition);
}

// With only the two names, the C++ overload without a condition decides how the transition is
// triggered.
std::shared_ptr<NodeState> ConnectNodeByTag(FSMManager* manager, const std::string& from,
                                            const std::string& to) {
    return manager->ConnectNode(from, to);
}

}  // namespace

// Binds the start-up checks, the functions that connect states and nodes, and the run controls in
// one table. Functions named without a class prefix are the ones above, which fix one signature
// for overloaded methods or move callbacks on.
void TesselFrameWork_FSMManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Calls to CheckHotUpdate with four to six arguments fit both forms by count, so the first
    // argument settles it: a function leads to CheckVersion, a version record to CheckRecord. For
    // example, a function with true becomes a check with a tip, an award count of 0 and empty
    // texts.
    ClassBinder<FSMManager>(L, "FSMManager")
        .Overloads("CheckHotUpdate", Form<&CheckVersion>(false, 0, std::string(), std::string(), false),
                   Form<&CheckRecord>(0, std::string(), std::string(), false))
        .Function<&RequestServerConfig>("RequestServerConfig")
        .Function<&FSMManager::RequestServerAddress>("RequestServerAddress")
        .Function<&Init>("Init")
        .Function<&FSMManager::ConnectState>("ConnectState")
        .Overloads("ConnectNode", Form<&ConnectNodeWith>(), Form<&ConnectNodeByTag>())
        .Function<&FSMManager::TransNode>("TransNode")
        .Function<&FSMManager::Update>("Update")
        .Function<&FSMManager::ReStartFSM>("ReStartFSM")
        .Function<&FSMManager::Run>("Run")
        .Function<&FSMManager::Dispos>("Dispos")
        .Function<&FSMManager::On>("On")
        .Function<&FSMManager::Off>("Off")
        .Constructors(Form<&New>(std::string("Game_FSM")))
        .Var<&FSMManager::fSM>("fSM");
}

}  // namespace TesselFrameWork
