/*
 * Leads the start-up from choosing a game server to a decision about updates. A small state
 * machine enters the login step; RequestServerAddress races the servers, RequestServerConfig
 * fetches the configuration, and OnConfigReply applies it and passes its version record to
 * CheckHotUpdate. A second CheckHotUpdate asks the server for the version alone and ends in
 * OnCheckVersionReply. Both routes try StoreUpdate before StartHotUpdate, since a new app goes
 * before new resources. Network replies and retry buttons hold a weak reference to `alive_`, which
 * Dispos invalidates, so late ones do nothing.
 */
#include "core/startup/FSMManager.h"

#include <rapidjson/document.h>

#include <cmath>

#include "core/config/AppConfig.h"
#include "core/language/LanguageManager.h"
#include "core/root/GameCenter.h"
#include "core/root/NetServices.h"
#include "core/script/ViewManagerFace.h"
#include "core/time/TimeTool.h"
#include "core/util/JsonScan.h"
#include "core/util/UtilTool.h"
#include "platform/app/SystemServices.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

// Null when no service is installed, as with Net below; callers test the result before use.
ResourceServices* Resources() {
    return ResourceServices::Installed();
}

NetServices* Net() {
    return NetServices::Installed();
}

// A built-in text of the language manager.
std::string Lag(const std::string& key, const std::string& fallback) {
    return LanguageManager::Instance()->GetLag(key).value_or(fallback);
}

ViewManagerFace& Views() {
    return ViewManagerFace::Current();
}

}  // namespace

// Text that is not a JSON array gives an empty list, and elements that are not objects are
// skipped. A field that is missing or of another type keeps its default: an `enable` of "1" or
// true is not an integer and is ignored.
std::vector<FSMManager::LanguageSetData> FSMManager::ReadLanguageList(std::string_view json) {
    std::vector<LanguageSetData> list;
    rapidjson::Document doc;
    if (!JsonParse(doc, json) || !doc.IsArray())
        return list;
    for (const auto& entry : doc.GetArray()) {
        if (!entry.IsObject())
            continue;
        LanguageSetData data;
        if (auto it = entry.FindMember("key"); it != entry.MemberEnd() && it->value.IsString())
            data.key = it->value.GetString();
        if (auto it = entry.FindMember("name"); it != entry.MemberEnd() && it->value.IsString())
            data.name = it->value.GetString();
        if (auto it = entry.FindMember("enable"); it != entry.MemberEnd() && it->value.IsInt())
            data.enable = it->value.GetInt();
        list.push_back(std::move(data));
    }
    return list;
}

// `conf` stays unset unless "data" is an object with a readable "sys_conf"; OnConfigReply takes
// that as failure. The timestamp is read first, so it is kept even then.
FSMManager::ConfigReply FSMManager::ReadConfigReply(std::string_view text) {
    ConfigReply reply;
    rapidjson::Document doc;
    if (!JsonParse(doc, text) || !doc.IsObject())
        return reply;
    if (auto it = doc.FindMember("timestamp"); it != doc.MemberEnd() && it->value.IsNumber()) {
        // An int64 is taken as it is; an integer too large for int64 becomes 0, and a fraction is
        // cut off. The 9e18 bounds lie just inside the int64 range, because casting a double
        // beyond it is undefined; such a value leaves the default in place.
        if (it->value.IsInt64())
            reply.timestamp = it->value.GetInt64();
        else if (it->value.IsUint64() || !std::isfinite(it->value.GetDouble()))
            reply.timestamp = 0;
        else if (const double d = it->value.GetDouble(); d > -9e18 && d < 9e18)
            reply.timestamp = static_cast<int64_t>(d);
    }
    auto it = doc.FindMember("data");
    if (it == doc.MemberEnd() || !it->value.IsObject() || !it->value.HasMember("sys_conf"))
        return reply;
    JsonRead<system_conf_response> conf = StartupRecords::ReadSystemConf(it->value);
    if (!conf.ok())
        return reply;
    reply.conf = std::move(conf.record);
    auto version = it->value.FindMember("version_info");
    // Noted apart from `conf`, so that a reply without a version object can be told from one that
    // has it; CheckHotUpdate treats the two differently.
    reply.hasVersion = version != it->value.MemberEnd() && version->value.IsObject();
    return reply;
}

FSMManager::FSMManager(const std::string& machineName)
    : fSM(std::make_shared<FSM>(machineName)),
      nodeCondition("nodeTag", EumFSMConditionType::String, std::string("Entry")) {}

// Builds AppEntrance with two states, DownloadState leading to LoginState. It does not start them:
// Run or On does that.
void FSMManager::Init(std::function<void(const std::shared_ptr<State>&)> callback) {
    if (!fSM)
        return;
    fSM->AddDefalutNodeState("AppEntrance");
    std::shared_ptr<NodeState> node = fSM->GetNodeState("AppEntrance");
    // The default node must already hold a state of this name, as the result is used at once. It
    // is renamed rather than added, so the node keeps its first state.
    std::shared_ptr<State> download = node->GetState("New State 1");
    download->s_name = "DownloadState";
    // There is no work in this state: it finishes at once and runs on, so the transition added
    // below can lead to LoginState.
    download->stateTask = [](const std::shared_ptr<State>& state) {
        state->Finish();
        state->Run();
    };
    std::shared_ptr<State> login = node->AddState("LoginState");
    // The caller's callback receives the state and decides when login is over; nothing here
    // finishes it.
    login->stateTask = [callback](const std::shared_ptr<State>& state) {
        if (callback)
            callback(state);
    };
    download->AddTransition(login, 0);
}

void FSMManager::Run() {
    if (fSM)
        fSM->Run();
}

void FSMManager::On() {
    if (!fSM)
        return;
    // Clears the lock set by Off before running, not after, so that the run does not meet a locked
    // machine.
    fSM->lockFSM = false;
    fSM->Run();
}

void FSMManager::Off() {
    if (fSM)
        fSM->lockFSM = true;
}

// After this the state machine methods do nothing, as they test `fSM` first.
void FSMManager::Dispos() {
    fSM = nullptr;
    *alive_ = false;
    // Callbacks already handed out point to the old flag, which is now false or gone. The new flag
    // lets requests made from here on get their replies.
    alive_ = std::make_shared<bool>(true);
}

// Moves the machine along the transitions made by the two-argument ConnectNode, which compare
// "nodeTag" with the target's name: TransNode("Shop") satisfies the one leading to "Shop". The
// value is set before it is bound, so the machine gets the new one.
void FSMManager::TransNode(const std::string& value) {
    if (!fSM)
        return;
    nodeCondition.o_defalVal = value;
    fSM->BindValue("nodeTag", nodeCondition);
}

void FSMManager::RequestServerAddress(std::function<void()> callback) {
    // Shared by the copies of `report`, so that the first server to answer wins and later answers
    // change nothing.
    auto chosen = std::make_shared<bool>(false);
    auto report = [chosen, callback](const std::string& base) {
        if (*chosen)
            return;
        *chosen = true;
        // Stored before the callback runs, so the callback can already send requests to the chosen
        // server.
        AppConfig::SetHttpServerUrl(base);
        Engine::Logger::Instance().Info("start-up: game server " + base);
        if (callback)
            callback();
    };
    AppConfig::area = AppConfig::AreaType::America;
    NetServices* net = Net();
    if (!net) {
        Engine::Logger::Instance().Error("start-up: no HTTP stack to race the game servers");
        return;
    }
    net->RaceServers(AppConfig::endpoints().raceServers, kPingPath, report);
}

void FSMManager::RequestServerConfig(std::function<void()> callback, ErrorCallback errorCallback) {
    NetServices* net = Net();
    if (!net) {
        Engine::Logger::Instance().Error("start-up: no HTTP stack to fetch the system configuration");
        return;
    }
    // Held weakly and tested before a member is touched, since the reply may arrive after Dispos.
    // The callbacks are copied into both handlers so that a retry can pass the same ones on.
    std::weak_ptr<bool> alive = alive_;
    net->StartupGet(
        kConfigApi, AppConfig::realApkVer().value_or(""),
        [this, alive, callback, errorCallback](const std::string& text) {
            if (alive.expired() || !*alive.lock())
                return;
            OnConfigReply(text, callback, errorCallback);
        },
        [this, alive, callback, errorCallback](int32_t code, const std::string& message) {
            if (alive.expired() || !*alive.lock())
                return;
            ShowConfigFailure(callback, errorCallback);
            if (errorCallback)
                errorCallback(kConfigApi, code, message);
        });
}

void FSMManager::ShowConfigFailure(std::function<void()> callback, ErrorCallback errorCallback) {
    std::weak_ptr<bool> alive = alive_;
    // The user's own retry starts a new count, so the automatic repeats in OnConfigReply are
    // available in full again.
    auto retry = [this, alive, callback, errorCallback] {
        if (alive.expired() || !*alive.lock())
            return;
        configRepeats_ = 0;
        RequestServerConfig(callback, errorCallback);
    };
    // The two dialogs differ in their text alone; both offer the same retry.
    if (UtilTool::netWorkReachable()) {
        Views().PopPromptBoxViewAndCloseAction(
            "Connection failed", "Cannot connect to the server, please try again later.", "Retry", retry);
    } else {
        Views().PopPromptBoxViewAndCloseAction(
            "Network Unavailable!", "Cannot connect to the Internet. Please check your network settings.",
            "Retry", retry);
    }
}

// Applies a configuration reply in a fixed order: clock, configuration values, languages, version
// check, language pack. The values are stored before the later steps because those read settings
// through AppConfig.
void FSMManager::OnConfigReply(const std::string& text, std::function<void()> callback,
                               ErrorCallback errorCallback) {
    ConfigReply reply = ReadConfigReply(text);
    if (!reply.conf) {
        // Without a configuration the start-up cannot go on: tell the caller,
        // then let the user ask again.
        if (errorCallback)
            errorCallback(kConfigApi, 404, "Failed to get system configuration information");
        ShowConfigFailure(callback, errorCallback);
        return;
    }
    const int64_t timestamp = reply.timestamp;
    TimeTool::SetServerConnectTicks(timestamp);
    AppConfig::SystemConfResult values = AppConfig::ReadSystemConf(reply.conf->sys_conf);
    TimeTool::SetResponseTime(timestamp);
    AppConfig::system_configs() = std::move(values.values);
    AppConfig::GetCDNHost();
    // Cleared first, as are the open languages below: this runs again after a retry, and a list
    // left from the last reply would be added to.
    languageList.clear();
    if (values.languageListJson)
        languageList = ReadLanguageList(*values.languageListJson);
    // The languages the server opens, then the built-in texts of the chosen one.
    LanguageManager& languages = *LanguageManager::Instance();
    languages.openLanguages.clear();
    languages.isRequired = false;
    for (const LanguageSetData& entry : languageList)
        if (entry.enable == 1)
            languages.OpenLanguage(entry.key);
    // Comes after the languages are opened, because the texts loaded here belong to the language
    // chosen among them.
    languages.InitLags();
    Engine::Logger::Instance().Info("start-up: system configuration received (" +
                                    std::to_string(AppConfig::system_configs()->size()) + " values)");

    // The version record is present whenever "data" carried "version_info".
    std::optional<VersionInfo> version;
    if (reply.hasVersion)
        version = reply.conf->version_info;
    std::weak_ptr<bool> alive = alive_;
    // Reports the failure, then asks for the whole configuration again until the limit is passed.
    // With a limit of 3, failures one to three repeat the request and the fourth shows the dialog.
    FailCallback fail = [this, alive, callback, errorCallback](int32_t code, const std::string& message) {
        if (alive.expired() || !*alive.lock())
            return;
        if (errorCallback)
            errorCallback(kConfigApi, code, message);
        if (++configRepeats_ > kMaxConfigRepeats) {
            ShowConfigFailure(callback, errorCallback);
            return;
        }
        RequestServerConfig(callback, errorCallback);
    };
    // A successful check clears the count, so a later configuration request does not inherit
    // earlier failures.
    auto proceed = [this, callback] {
        configRepeats_ = 0;
        if (callback)
            callback();
    };
    // With `showTip` false, a missing version or download link goes to `fail`, and a resource
    // update starts without asking the user.
    CheckHotUpdate(version, proceed, fail, false, 0, "", "", false);

    // The version check has been started by now, so a missing language pack does not hold up the
    // start-up.
    if (!values.languageConf) {
        Engine::Logger::Instance().Error("服务器没有下发语言包配置");
        return;
    }
    const std::string url =
        AppConfig::GetResourceServerUrl() + UtilTool::GetUnescapeStr(values.languageConf->path);
    if (ResourceServices* resources = Resources())
        resources->FetchLanguagePack(url, values.languageConf->md5);
    else
        Engine::Logger::Instance().Warning("start-up: no language manager to fetch " + url);
}

// Decides from a version record already at hand. No record leads to a dialog, an outdated app to
// StoreUpdate, and a resource version that CompareResVersion accepts over the installed one to a
// prompt or a download. In the remaining case nothing is due and the callback runs.
void FSMManager::CheckHotUpdate(const std::optional<VersionInfo>& version, std::function<void()> callback,
                                FailCallback fail, bool showTip, int32_t awardCount,
                                const std::string& appUpdateContent, const std::string& hotUpdateContent,
                                bool) {
    auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    auto failWith = [fail](int32_t code, const std::string& message) {
        if (fail)
            fail(code, message);
    };
    if (!version) {
        Views().PopPromptBoxView(
            "Request Warning", "Request Server Version Failed!", "Retry",
            [failWith] { failWith(500, "version_info is null!"); }, "Close",
            [showTip, callback, failWith] {
                if (showTip) {
                    if (callback)
                        callback();
                } else {
                    failWith(500, "version_info is null!");
                }
            });
        return;
    }
    const VersionInfo& v = *version;
    // True means the matter is settled there, including whether the callback runs, so it must not
    // be called again here.
    if (StoreUpdate(v, callback, awardCount, appUpdateContent))
        return;
    const std::string installed = AppConfig::version().value_or("");
    if (AppConfig::CompareResVersion(v.version, installed, false)) {
        // Tested ahead of the prompt and the download, so that a version unfit for this app leads
        // to neither.
        if (!v.resource_link.empty() && !AppConfig::KeepsResVersion(v.version)) {
            // Installed, it would be deleted again by the archive manager's next read.
            Engine::Logger::Instance().Warning("start-up: resources " + v.version + " do not suit app " +
                                               AppConfig::apkVersion + "; the installed resources are used");
            call(callback);
            return;
        }
        // The callback is not run on this path: confirming the prompt restarts the game, and the
        // start-up begins anew.
        if (!v.resource_link.empty() && showTip) {
            ShowHotUpdatePrompt(hotUpdateContent, false);
            return;
        }
        if (!v.resource_link.empty()) {
            StartHotUpdate(v, installed, callback, false);
            return;
        }
        // A newer version without a link cannot be fetched. With `showTip` the start-up goes on
        // with the installed resources; without it the failure is reported, and OnConfigReply's
        // handler asks again.
        if (showTip)
            call(callback);
        else
            failWith(500, "resource_link is null!");
        return;
    }
    call(callback);
}

// Returns false when the app is recent enough or no supported version is given, and the caller
// goes on to the resources. True ends the check.
bool FSMManager::StoreUpdate(const VersionInfo& v, const std::function<void()>& callback, int32_t awardCount,
                             const std::string& appUpdateContent) {
    if (v.support_version.empty() || !AppConfig::CompareApkVersion(v.support_version))
        return false;
    std::string text = appUpdateContent;
    // The caller's text goes first. Without one, an award of 0 or less takes the translated text,
    // while an award of 5 gives the built-in text ending in "X 5".
    if (text.empty()) {
        text = awardCount <= 0
                   ? Lag("lag_new_version_content",
                         "This version is out of date. Please go to your app store to download the newest "
                         "version.")
                   : "This version is out of date. Please go to your app store to download the newest "
                     "version. \n\n Update Award <sprite=1> X " +
                         std::to_string(awardCount);
    }
    Engine::Logger::Instance().Info("start-up: the app is out of date (store version " + v.support_version +
                                    ")");
    // With nowhere to send the user, the start-up goes on with this app. When there is a link the
    // callback is not run, so the start-up stops at the window.
    if (v.package_link.empty()) {
        if (callback)
            callback();
        return true;
    }
    GameCenter* root = GameCenter::Existing();
    if (!root)
        return true;
    const std::string link = v.package_link;
    // Runs later from the main loop, so text and link are captured by value. The button removes
    // the event under this same name, so the two strings must stay equal.
    root->AddDelayMainFrameEvent("HotPackageWindow", 1, false, [text, link] {
        Views().popHotPackage = true;
        Views().PopPromptBoxViewAndCloseAction(
            Lag("lag_new_version", "New Version"), text, Lag("lag_OK", "OK"),
            [link] {
                Engine::SystemServices::OpenURL(link);
                // Looked up again because the object found above may be gone by the time the user
                // presses the button.
                if (GameCenter* live = GameCenter::Existing())
                    live->RemoveMainEvent("HotPackageWindow");
            },
            {}, true);
        Views().windowFlag = true;
    });
    return true;
}

void FSMManager::ShowHotUpdatePrompt(const std::string& hotUpdateContent, bool markForced) {
    // One prompt at a time: the flag is set here and cleared when the button is pressed, so a
    // second check meanwhile adds no other window.
    if (isPopHotWindow)
        return;
    isPopHotWindow = true;
    std::string text = hotUpdateContent.empty()
                           ? UtilTool::GetLanguageOr("lag_update_content", "New resources are ready.")
                           : hotUpdateContent;
    Views().PopPromptBoxViewAndCloseAction(
        UtilTool::GetLanguageOr("lag_new_version", "New Version"), text,
        UtilTool::GetLanguageOr("lag_update", "Update"),
        [this, markForced, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired() || !*alive.lock())
                return;
            // The mark has to be set before the restart below, because it concerns the update that
            // the next start will make.
            if (markForced)
                if (ResourceServices* resources = Resources())
                    resources->MarkNextUpdateForced();
            isPopHotWindow = false;
            if (GameCenter* root = GameCenter::Existing())
                root->RestartGame();
        },
        {}, true);
}

void FSMManager::StartHotUpdate(const VersionInfo& v, const std::string& installed,
                                std::function<void()> callback, bool background) {
    // The base must end in a slash for file names to be appended: "res/12" becomes "res/12/". The
    // empty test comes first because back() needs at least one character.
    std::string base = AppConfig::GetResourceServerUrl() + UtilTool::GetUnescapeStr(v.resource_link);
    if (base.empty() || base.back() != '/')
        base += '/';
    Engine::Logger::Instance().Info("start-up: resources " + installed + " -> " + v.version + " from " +
                                    base);
    HotUpdateOrder order{callback, base, v.version, v.force_at, v.output_md5, background};
    // The callback travels inside the order, and the update service takes over from here. Without
    // a service it runs below, so the start-up goes on with the installed resources.
    if (ResourceServices* resources = Resources()) {
        resources->StartHotUpdate(std::move(order));
        return;
    }
    Engine::Logger::Instance().Error("start-up: no hot update installed; going on with resources " +
                                     installed);
    if (callback)
        callback();
}

std::optional<VersionInfo> FSMManager::ReadCheckVersionReply(std::string_view text) {
    rapidjson::Document doc;
    if (!JsonParse(doc, text) || !doc.IsObject())
        return std::nullopt;
    // Here "data" is itself the version record, while in the configuration reply the record sits
    // one level deeper, under "version_info".
    auto it = doc.FindMember("data");
    if (it == doc.MemberEnd() || !it->value.IsObject())
        return std::nullopt;
    JsonRead<VersionInfo> read = StartupRecords::ReadVersionInfo(it->value);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.record);
}

// Packs the arguments into one CheckArgs, so that a repeat can carry them along with its own
// count, which starts at 0.
void FSMManager::CheckHotUpdate(std::function<void()> callback, bool showTip, int32_t awardCount,
                                const std::string& appUpdateContent, const std::string& hotUpdateContent,
                                bool forceNewest) {
    RequestCheckVersion(CheckArgs{std::move(callback), showTip, awardCount, appUpdateContent,
                                  hotUpdateContent, forceNewest, 0});
}

void FSMManager::RequestCheckVersion(CheckArgs args) {
    NetServices* net = Net();
    if (!net) {
        Engine::Logger::Instance().Error("start-up: no network for the version check");
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    net->VersionCheckGet(
        kCheckVersionApi, AppConfig::realApkVer().value_or(""),
        [this, alive, args](const std::string& text) {
            if (alive.expired() || !*alive.lock())
                return;
            OnCheckVersionReply(text, args);
        },
        [](int32_t, const std::string&) {});
}

void FSMManager::OnCheckVersionReply(const std::string& text, CheckArgs args) {
    std::weak_ptr<bool> alive = alive_;
    // The same check again, with `showTip` as given.
    auto again = [this, alive, args](bool showTip) {
        if (alive.expired() || !*alive.lock())
            return;
        CheckArgs next = args;
        next.showTip = showTip;
        next.repeats = 0;
        RequestCheckVersion(std::move(next));
    };
    const std::optional<VersionInfo> version = ReadCheckVersionReply(text);
    if (!version) {
        Views().PopPromptBoxView(
            "Request Warning", "Request Server Version Failed!", "Retry",
            [again, args] { again(args.showTip); }, "Close",
            [again, args] {
                if (!args.showTip)
                    again(false);
                else if (args.callback)
                    args.callback();
            });
        return;
    }
    const VersionInfo& v = *version;
    if (StoreUpdate(v, args.callback, args.awardCount, args.appUpdateContent))
        return;
    const std::string installed = AppConfig::version().value_or("");
    if (!AppConfig::CompareResVersion(v.version, installed, false)) {
        if (args.callback)
            args.callback();
        return;
    }
    if (v.resource_link.empty()) {
        if (args.showTip) {
            if (args.callback)
                args.callback();
            return;
        }
        // Asked again a bounded number of times, then the user decides.
        if (args.repeats >= kMaxConfigRepeats) {
            Views().PopPromptBoxViewAndCloseAction("Connection failed",
                                                   "Cannot connect to the server, please try again later.",
                                                   "Retry", [again] { again(false); });
            return;
        }
        CheckArgs next = args;
        next.showTip = false;
        ++next.repeats;
        RequestCheckVersion(std::move(next));
        return;
    }
    ResourceServices* resources = Resources();
    // Without a resource service the update counts as forced. The prompt needs `showTip` as well;
    // a forced update without it is downloaded in the background like an optional one.
    const bool forced = resources ? resources->NeedForcedUpdate(v.force_at) : true;
    if (forced && args.showTip) {
        ShowHotUpdatePrompt(args.hotUpdateContent, true);
        return;
    }
    StartHotUpdate(v, installed, args.callback, true);
}

void FSMManager::Update() {
    if (!fSM || !fSM->o_node)
        return;
    // The copies of the pointers keep node and state alive if their own update switches or
    // releases them. The state is read after the node's update, so a state entered there is
    // updated in this same call.
    const std::shared_ptr<NodeState> node = fSM->o_node;
    node->OnUpdate(node->f_speed);
    if (const std::shared_ptr<State> state = node->state)
        state->OnUpdate(state->f_speed);
}

void FSMManager::ReStartFSM() {
    if (fSM)
        fSM->Restart();
}

// The starting node must exist, while a missing target is created. Returns the target, or null
// when nothing was connected.
std::shared_ptr<NodeState> FSMManager::ConnectNode(const std::string& from, const std::string& to,
                                                   const TransCondition& condition) {
    if (!fSM)
        return nullptr;
    std::shared_ptr<NodeState> source = fSM->GetNodeState(from);
    if (!source)
        return nullptr;
    std::shared_ptr<NodeState> target = fSM->GetNodeState(to);
    if (!target)
        target = fSM->AddNodeState(to);
    if (!target)
        return nullptr;
    // The condition is attached to the transition made here, so the transition has to be added
    // first.
    Transition<NodeState> transition = source->AddTransition(source, target, 0);
    source->AddTransCondition(transition, condition);
    return target;
}

// Connects on the tag that TransNode binds: after ConnectNode("A", "B"), TransNode("B") meets the
// condition.
std::shared_ptr<NodeState> FSMManager::ConnectNode(const std::string& from, const std::string& to) {
    TransCondition condition;
    condition.s_keyName = "nodeTag";
    condition.o_value = to;
    condition.e_operation = EumOperation::Equals;
    return ConnectNode(from, to, condition);
}

// Like ConnectNode, but within one node: both states belong to `node`, which must exist together
// with the starting state, and a missing target state is added to it.
std::shared_ptr<State> FSMManager::ConnectState(const std::string& from, const std::string& to,
                                                const std::string& node, const TransCondition& condition) {
    if (!fSM)
        return nullptr;
    std::shared_ptr<NodeState> owner = fSM->GetNodeState(node);
    if (!owner)
        return nullptr;
    std::shared_ptr<State> source = owner->GetState(from);
    if (!source)
        return nullptr;
    std::shared_ptr<State> target = owner->GetState(to);
    if (!target)
        target = owner->AddState(to);
    if (!target)
        return nullptr;
    Transition<State> transition = source->AddTransition(source, target, 0);
    source->AddTransCondition(transition, condition);
    return target;
}

}  // namespace TesselFrameWork
