// The download message window: one reused window of the download and update
// phase (network time-out, no network, mobile data, version notice, update
// size, or a custom text with one or two buttons), loaded by the view manager
// from "Art.WindowView.UI-GamePreorder" (ViewManager::mWindowView). Each
// button either quits the app or continues with the caller's download
// action; the texts are built in.
//
// The template's children: the panels "FlowCheck" (buttons "Btn_Comfirm",
// "Btn_Cancel"), "NotReachable" ("Btn_Comfirm", "Btn_Refresh"),
// "VersionNoNew" ("Btn_Comfirm", "Btn_DownLoad") and "UpdateChoice"
// ("Btn_Cancel", "Btn_Update"); a panel's message is the plain text of its
// child "Text_Content", a button's label the plain text of its child "Text".
//
// Every button is bound once, as a press-and-scale click with the click
// sound; what a click does is the current showing's: a showing never runs a
// handler an earlier showing set for another action. The continuations of
// the showings not yet answered are kept in order and a continue click runs
// each of them once; Hide drops them (the showings it dismisses are
// answered). Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/ViewManagerFace.h"
#include "platform/scene/Ref.h"
#include "views/ViewMono.h"

namespace Engine {
class GameObject;
}

namespace TesselFrameWork {

class WindowView : public ViewMono, public IWindowView {
  public:
    static constexpr const char* kResKey = "Art.WindowView.UI-GamePreorder";
    static constexpr const char* kTimeOutText = "网络超时！\n请检查网络之后重试！";
    static constexpr const char* kQuitLabel = "退出";
    static constexpr const char* kRetryLabel = "重试";
    // The setting that holds the app store page listener6 opens.
    static constexpr const char* kStoreUrlKey = "store_url";
    // Network states (SdkSingleton::GetNetWorkState): none and carrier data.
    static constexpr int32_t kNoNetwork = 0;
    static constexpr int32_t kMobileData = 204;
    static constexpr float kButtonY = -85.7f;
    static constexpr float kButtonX = 89.0f;

    // The panels (the view's own object holds them) and the buttons as bound:
    // listener1, 2 are FlowCheck's confirm and cancel, listener3, 4
    // NotReachable's confirm and refresh, listener5, 6 VersionNoNew's confirm
    // and download.
    Engine::Ref<Engine::GameObject> LogoPanel;
    Engine::Ref<Engine::GameObject> FlowCheck;
    Engine::Ref<Engine::GameObject> NotReachable;
    Engine::Ref<Engine::GameObject> VersionNoNew;
    Engine::Ref<Engine::GameObject> UpdateChoice;
    Engine::Ref<Engine::GameObject> listener1, listener2, listener3, listener4, listener5, listener6;
    // The window is in use: set while shown, cleared by Hide.
    bool isRender = false;

    // Finds the panels and buttons, binds the buttons once, places the window
    // at local position zero, then runs its start with an empty script name.
    void Init();
    void OnRefresh(const std::string& luaScriptName) override;
    // The base reset, then every panel off.
    void OnReset(const std::string& luaScriptName) override;
    using ViewMono::OnReset;
    using ViewMono::OnStart;
    // No longer used by this object, not in use, parked under the hidden root.
    void Hide() override;
    void ShowBoxMessage(const std::string& version = "1.1.1.0", std::function<void()> downLoadFunc = {},
                        uint8_t showNotNet = 1, const std::string& size = "0",
                        const std::string& contentTxt = "", const std::vector<std::string>& buttonNames = {},
                        const std::string& diskSize = "0") override;
    bool IsRender() const override { return isRender; }

    // Mode 3's test: whether `version` is newer than the app's version.
    bool CheckVersion(const std::string& version) const;
    // Both texts as numbers per dot-separated part, compared part by part (a
    // missing part counts 0); a text that does not read so is not newer.
    static bool IsNewerVersion(std::string_view version, std::string_view current);
    // A disk size text read as a decimal number (surrounding blanks allowed);
    // none for anything else or a number that is not finite.
    static std::optional<double> ReadDecimal(std::string_view text);
    // Mode 4's message for the download size and the unpacked size.
    static std::string UpdateSizeMessage(const std::string& size, const std::string& diskSize);

  protected:
    // Each time the object becomes active its refresh runs with an empty name.
    void OnEnable() override;

  private:
    enum Button : std::size_t {
        Listener1,
        Listener2,
        Listener3,
        Listener4,
        Listener5,
        Listener6,
        UpdateCancel,
        UpdateConfirm,
        kButtons
    };
    void Bind(Engine::GameObject* button, Button which, const std::string& methodName);
    void Press(Button which);
    void On(Button which, std::function<void()> action) { actions_[which] = std::move(action); }
    // Runs every pending continuation once, in order (after hiding when asked).
    void Continue(bool hide);
    void Quit();
    void OpenStorePage();
    void ShowPanel(const Engine::Ref<Engine::GameObject>& panel, bool on);
    static void SetText(Engine::GameObject* owner, const char* child, const std::string& text);
    static void Place(Engine::GameObject* button, float x);

    std::array<std::function<void()>, kButtons> actions_;
    std::array<Engine::Ref<Engine::GameObject>, kButtons> buttons_;
    std::vector<std::function<void()>> pending_;
    bool bound_ = false;
};

}  // namespace TesselFrameWork
