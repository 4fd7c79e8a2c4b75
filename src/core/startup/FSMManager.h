// The start-up flow: the application machine "Game_FSM" with its first
// states ("Entry" -> "AppEntrance": "Entry", "DownloadState" kept under the
// key "New State 1", "LoginState"), the choice of the game-server base, the
// system configuration of "/batch/init/" and the version decision (store
// prompt, hot update or on). The network requests go through the HTTP stack's
// NetServices; the hot update and the language pack through the resources'
// ResourceServices. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fsm/FSM.h"
#include "core/fsm/FSMTypes.h"
#include "core/root/ResourceServices.h"
#include "core/startup/StartupRecords.h"

namespace TesselFrameWork {

class FSMManager {
  public:
    // One entry of the system value "LANGUAGE_LIST".
    struct LanguageSetData {
        std::string key;
        std::string name;
        int32_t enable = 0;
    };

    using ErrorCallback =
        std::function<void(const std::string& api, int32_t code, const std::string& message)>;
    using FailCallback = std::function<void(int32_t code, const std::string& message)>;

    using HotUpdateOrder = TesselFrameWork::HotUpdateOrder;

    // How often a failed version decision repeats the request before the
    // "Connection failed" prompt asks the user.
    static constexpr int kMaxConfigRepeats = 3;
    static constexpr const char* kPingPath = "/ping.json";
    static constexpr const char* kConfigApi = "/batch/init/";
    static constexpr const char* kCheckVersionApi = "/check_version/";

    // A "/batch/init/" reply as the start-up reads it: no configuration when
    // the text is not an envelope whose "data" object carries "sys_conf".
    struct ConfigReply {
        std::optional<system_conf_response> conf;
        bool hasVersion = false;  // "data" carried a "version_info" object
        int64_t timestamp = 0;
    };
    static ConfigReply ReadConfigReply(std::string_view text);
    // The "LANGUAGE_LIST" value; entries that are not objects are skipped.
    static std::vector<LanguageSetData> ReadLanguageList(std::string_view json);

    explicit FSMManager(const std::string& machineName);

    std::shared_ptr<FSM> fSM;
    FSMCondition nodeCondition;
    bool isPopHotWindow = false;
    // The last "LANGUAGE_LIST" read (enabled entries are the open languages).
    std::vector<LanguageSetData> languageList;

    void Init(std::function<void(const std::shared_ptr<State>&)> callback);
    void Run();
    void On();
    void Off();
    void Dispos();
    void TransNode(const std::string& value);
    // The current node's and then its current state's per-frame update, each
    // with its speed (nothing calls it every frame; scripts may).
    void Update();
    // Leaves the current node, resets every state and runs the machine again.
    void ReStartFSM();
    // A node transition from -> to (made when missing) carrying `condition`;
    // the target node, or null when the source node is missing.
    std::shared_ptr<NodeState> ConnectNode(const std::string& from, const std::string& to,
                                           const TransCondition& condition);
    // The same with the condition "nodeTag" Equals the target's name (TransNode takes it).
    std::shared_ptr<NodeState> ConnectNode(const std::string& from, const std::string& to);
    // A state transition from -> to (made in the node when missing) carrying
    // `condition`; the target state, or null when the node or the source state is missing.
    std::shared_ptr<State> ConnectState(const std::string& from, const std::string& to,
                                        const std::string& node, const TransCondition& condition);

    void RequestServerAddress(std::function<void()> callback);
    void RequestServerConfig(std::function<void()> callback, ErrorCallback errorCallback);
    void CheckHotUpdate(const std::optional<VersionInfo>& version, std::function<void()> callback,
                        FailCallback fail, bool showTip, int32_t awardCount,
                        const std::string& appUpdateContent, const std::string& hotUpdateContent,
                        bool forceNewest);
    // The explicit version check: requests "/check_version/" and decides on its
    // reply (a missing record asks again; a resource update that is not forced,
    // or is forced without a prompt, runs as a background hot update).
    void CheckHotUpdate(std::function<void()> callback, bool showTip = false, int32_t awardCount = 0,
                        const std::string& appUpdateContent = "", const std::string& hotUpdateContent = "",
                        bool forceNewest = false);
    // A "/check_version/" reply: the envelope's "data" as a version record, or none.
    static std::optional<VersionInfo> ReadCheckVersionReply(std::string_view text);

  private:
    struct CheckArgs {
        std::function<void()> callback;
        bool showTip = false;
        int32_t awardCount = 0;
        std::string appUpdateContent;
        std::string hotUpdateContent;
        bool forceNewest = false;
        int repeats = 0;  // automatic repeats of a reply without a resource link
    };
    void RequestCheckVersion(CheckArgs args);
    void OnCheckVersionReply(const std::string& text, CheckArgs args);
    // The store prompt of an app that is out of date; false when the app is current.
    bool StoreUpdate(const VersionInfo& v, const std::function<void()>& callback, int32_t awardCount,
                     const std::string& appUpdateContent);
    void ShowHotUpdatePrompt(const std::string& hotUpdateContent, bool markForced);
    void StartHotUpdate(const VersionInfo& v, const std::string& installed, std::function<void()> callback,
                        bool background);
    void OnConfigReply(const std::string& text, std::function<void()> callback, ErrorCallback errorCallback);
    void ShowConfigFailure(std::function<void()> callback, ErrorCallback errorCallback);

    int configRepeats_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace TesselFrameWork
