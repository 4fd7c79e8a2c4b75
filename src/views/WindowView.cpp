/*
 * Loads one reusable message window on demand and runs the download and update dialogs through it.
 * ViewManager creates the view and calls Init, which finds the child objects and ties each button
 * to an action slot. ShowBoxMessage then picks a panel by mode number, fills the slots that mode
 * needs and, in most modes, appends the caller's function to pending_. A click goes through Press
 * to its slot, which may end in Continue, Quit or the store page. Init has to run before
 * ShowBoxMessage, because the panel and button references are empty until then.
 */
#include "views/WindowView.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "native/SdkSingleton.h"
#include "platform/app/SystemServices.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CanvasText.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "views/ViewManager.h"

namespace TesselFrameWork {

namespace {

// Null when the root, its resource manager or the bundle manager is absent; callers then skip the
// usage bookkeeping and carry on.
AssetBundleMgr* Bundles() {
    GameCenter* root = GameCenter::Existing();
    return root && root->mResManager ? root->mResManager->bundleMgr.Get() : nullptr;
}

// A null owner gives null, so lookups can be chained: without a "FlowCheck" child, the lookups of
// its buttons also give null and Bind leaves them without a click.
Engine::GameObject* Child(Engine::GameObject* owner, std::string_view path) {
    if (!owner)
        return nullptr;
    Engine::Transform* found = owner->transform()->Find(path);
    return found ? found->gameObject() : nullptr;
}

// The parts of a version text, or none when a part is not a plain number.
std::optional<std::vector<std::string_view>> VersionParts(std::string_view text) {
    // The parts are views into `text`, so the result must not outlive it.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty part rejects the whole text: "", "1..2" and "1." all give none.
        if (part.empty())
            return std::nullopt;
        for (const char c : part)
            if (c < '0' || c > '9')
                return std::nullopt;
        // CompareNumbers ranks by length first, so leading zeros have to go: "007" becomes "7",
        // while "000" keeps one digit and becomes "0".
        while (part.size() > 1 && part.front() == '0')
            part.remove_prefix(1);
        parts.push_back(part);
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// Compares two numbers written without leading zeros, of any length.
int CompareNumbers(std::string_view a, std::string_view b) {
    // Without leading zeros the longer number is the larger, so "10" beats "9" although it sorts
    // lower as text. At equal length, text order is number order, and no conversion means no
    // overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

// ---- the view manager's holder ---------------------------------------------------

void ViewManager::LoadWindowView(const std::function<void()>& callback) {
    if (!windowView) {
        GameCenter* root = GameCenter::Existing();
        Engine::GameObject* object = root && root->mResManager ? root->mResManager->LoadGameObject(
                                                                     WindowView::kResKey, viewHideRoot.Get())
                                                               : nullptr;
        if (object) {
            WindowView* view = object->GetComponent<WindowView>();
            if (!view)
                view = object->AddComponent<WindowView>();
            if (view) {
                // Stored before the start and Init, so a request for the window made from inside
                // them finds this one instead of loading another.
                windowView = view;
                // The qualified call runs ViewComponent's own OnStart, bypassing any override.
                view->ViewComponent::OnStart();
                view->Init();
            }
        } else {
            Engine::Logger::Instance().Warning(std::string("views: the message window ") +
                                               WindowView::kResKey + " cannot be made");
        }
    }
    // Runs on each call, also when the window already existed or could not be made, so a callback
    // cannot take the window for granted.
    if (callback)
        callback();
}

void ViewManager::DestroyWindowView() {
    WindowView* view = windowView.Get();
    if (!view)
        return;
    // The bundle manager needs the view's object, so it is told before the object is destroyed.
    // Clearing windowView last lets the next mWindowView load a fresh window.
    if (AssetBundleMgr* bundles = Bundles())
        bundles->SetNoUse(WindowView::kResKey, view->gameObject());
    Engine::Object::Destroy(view->gameObject());
    windowView = nullptr;
}

// Loads the window on first use; the result is null when loading failed.
WindowView* ViewManager::mWindowView() {
    LoadWindowView();
    return windowView.Get();
}

IWindowView* ViewManager::MessageWindow() {
    return mWindowView();
}

// ---- the window ------------------------------------------------------------------

void WindowView::Init() {
    Engine::GameObject* own = gameObject();
    LogoPanel = own;
    FlowCheck = Child(own, "FlowCheck");
    NotReachable = Child(own, "NotReachable");
    VersionNoNew = Child(own, "VersionNoNew");
    UpdateChoice = Child(own, "UpdateChoice");
    listener1 = Child(FlowCheck.Get(), "Btn_Comfirm");
    listener2 = Child(FlowCheck.Get(), "Btn_Cancel");
    listener3 = Child(NotReachable.Get(), "Btn_Comfirm");
    listener4 = Child(NotReachable.Get(), "Btn_Refresh");
    listener5 = Child(VersionNoNew.Get(), "Btn_Comfirm");
    listener6 = Child(VersionNoNew.Get(), "Btn_DownLoad");
    // A repeated Init looks the children up again but does not attach another click to the
    // buttons.
    if (!bound_) {
        bound_ = true;
        Bind(listener1.Get(), Listener1, "listener1Click");
        Bind(listener2.Get(), Listener2, "listener2Click");
        Bind(listener3.Get(), Listener3, "listener3Click");
        Bind(listener4.Get(), Listener4, "listener4Click");
        Bind(listener5.Get(), Listener5, "listener5Click");
        Bind(listener6.Get(), Listener6, "listener6Click");
        Bind(Child(UpdateChoice.Get(), "Btn_Cancel"), UpdateCancel, "Btn_CancelClick");
        Bind(Child(UpdateChoice.Get(), "Btn_Update"), UpdateConfirm, "Btn_UpdateClick");
    }
    transform()->SetLocalPosition(Engine::Vector3::Zero());
    OnStart("");
}

void WindowView::Bind(Engine::GameObject* button, Button which, const std::string& methodName) {
    buttons_[which] = button;
    if (!button)
        return;
    // The click carries a slot number rather than an action, so it runs whatever the slot holds at
    // the time of the press. The Ref turns it into a no-op once the window is destroyed.
    Engine::Ref<WindowView> self(this);
    OnScaleUI_Click(button, methodName, [self, which](ViewInput::EventData*) {
        if (WindowView* view = self.Get())
            view->Press(which);
    });
}

void WindowView::Press(Button which) {
    // A copy: the action may show the window again and set new actions.
    const std::function<void()> action = actions_[which];
    // An empty slot is normal: ShowBoxMessage clears all slots and fills only those its mode uses.
    if (action)
        action();
}

void WindowView::OnEnable() {
    OnRefresh("");
}

void WindowView::OnRefresh(const std::string& luaScriptName) {
    ViewMono::OnRefresh(luaScriptName);
}

void WindowView::OnReset(const std::string& luaScriptName) {
    ViewMono::OnReset(luaScriptName);
    // LogoPanel is left out because it is the view's own object; switching it off would take the
    // whole window with it.
    for (const auto* panel : {&NotReachable, &VersionNoNew, &FlowCheck, &UpdateChoice})
        ShowPanel(*panel, false);
}

void WindowView::Hide() {
    // Counterpart of the SetInUse call in ShowBoxMessage.
    if (AssetBundleMgr* bundles = Bundles())
        bundles->SetNoUse(kResKey, gameObject());
    isRender = false;
    // Continuations still listed here are lost, which is why Continue takes them out before it
    // hides.
    pending_.clear();
    ViewMono::Hide();
}

void WindowView::ShowPanel(const Engine::Ref<Engine::GameObject>& panel, bool on) {
    if (Engine::GameObject* object = panel.Get())
        object->SetActive(on);
}

// A missing child or a child without a text component is skipped silently.
void WindowView::SetText(Engine::GameObject* owner, const char* child, const std::string& text) {
    if (Engine::GameObject* holder = Child(owner, child))
        if (auto* label = holder->GetComponent<Engine::UI::Text>())
            label->SetText(text);
}

void WindowView::Place(Engine::GameObject* button, float x) {
    if (button)
        button->transform()->SetLocalPosition(Engine::Vector3(x, kButtonY, 0));
}

// With two unanswered showings that kept A and then B, one click runs A, then B, and leaves the
// list empty.
void WindowView::Continue(bool hide) {
    std::vector<std::function<void()>> due;
    // The swap must precede Hide, which clears pending_. It also lets a continuation show the
    // window again and append to pending_ without disturbing the loop, which reads only the local
    // list.
    due.swap(pending_);
    // Hiding comes before the continuations, so a window that one of them shows again stays
    // visible.
    if (hide)
        Hide();
    for (const auto& run : due)
        run();
}

void WindowView::Quit() {
    pending_.clear();
    if (GameCenter* root = GameCenter::Existing())
        root->QuitGame();
}

// The package's own market address is the default for the store setting. A failure is logged
// instead of escaping into the click handler; the window stays up and pending_ is untouched.
void WindowView::OpenStorePage() {
    const std::string fallback = "market://details?id=" + AppConfig::PackageName();
    try {
        Engine::SystemServices::OpenURL(Engine::Settings::Shared().GetString(kStoreUrlKey, fallback));
    } catch (const std::exception& error) {
        Engine::Logger::Instance().Warning(std::string("views: the store page did not open: ") +
                                           error.what());
    }
}

// The mode number `showNotNet` selects the panel; `size` and `diskSize` matter only to mode 4,
// `contentTxt` and `buttonNames` only to mode 121, `version` only to mode 3. Continuations of
// earlier showings survive this call, except when mode 3 finds no newer version and hides the
// window.
void WindowView::ShowBoxMessage(const std::string& version, std::function<void()> downLoadFunc,
                                uint8_t showNotNet, const std::string& size, const std::string& contentTxt,
                                const std::vector<std::string>& buttonNames, const std::string& diskSize) {
    if (AssetBundleMgr* bundles = Bundles())
        bundles->SetInUse(kResKey, gameObject());
    isRender = true;
    // Switches off the panel of an earlier showing, so at most the one chosen below is visible.
    OnReset("");
    SetHighestDepth(LayerType::Upper);
    if (Engine::GameObject* logo = LogoPanel.Get())
        logo->transform()->SetLocalScale(Engine::Vector3::One());
    // Drops the earlier showing's actions; a button this mode does not set then does nothing.
    actions_ = {};
    Engine::Ref<WindowView> self(this);
    // An action of this showing; nothing once the window is gone.
    auto act = [self](void (*step)(WindowView&)) {
        // `step` is a plain function pointer, so the lambdas given to `act` cannot capture and
        // must reach everything through their WindowView argument.
        return [self, step] {
            if (WindowView* view = self.Get())
                step(*view);
        };
    };
    const auto quit = act([](WindowView& v) { v.Quit(); });
    const auto hideAndContinue = act([](WindowView& v) { v.Continue(true); });
    const auto continueHere = act([](WindowView& v) { v.Continue(false); });
    // Captures the parameter by reference, which is valid only because `keep` is called before
    // this method returns; pending_ receives a copy. An empty function is not listed.
    const auto keep = [this, &downLoadFunc] {
        if (downLoadFunc)
            pending_.push_back(downLoadFunc);
    };
    // Undoes the one-button layout of mode 121, which hides listener4 and centres listener3. The
    // buttons go to x = -89 and x = 89.
    const auto twoButtons = [this] {
        if (Engine::GameObject* refresh = listener4.Get())
            refresh->SetActive(true);
        Place(listener3.Get(), -kButtonX);
        Place(listener4.Get(), kButtonX);
    };
    const auto mobilePanel = [this, quit, hideAndContinue] {
        ShowPanel(FlowCheck, true);
        On(Listener1, hideAndContinue);
        On(Listener2, quit);
    };

    // An equal, older or unreadable version needs no notice. Hide undoes the in-use mark set above
    // and drops earlier continuations; 0xFF matches no case, so the default branch runs
    // `downLoadFunc` at once.
    if (showNotNet == 3 && !CheckVersion(version)) {
        Hide();
        showNotNet = 0xFF;  // goes on as a mode without a panel
    }
    switch (showNotNet) {
        case 0:
            keep();
            ShowPanel(NotReachable, true);
            SetText(NotReachable.Get(), "Text_Content", kTimeOutText);
            SetText(listener3.Get(), "Text", kQuitLabel);
            SetText(listener4.Get(), "Text", kRetryLabel);
            twoButtons();
            On(Listener3, quit);
            On(Listener4, hideAndContinue);
            break;
        case 1:
            keep();
            ShowPanel(NotReachable, true);
            twoButtons();
            On(Listener3, quit);
            // The network state is read at the click, not when the window is shown. Without a
            // network the same panel returns and can be tried again; on mobile data FlowCheck asks
            // first; any other state hides the window and continues.
            On(Listener4, act([](WindowView& v) {
                   v.ShowPanel(v.NotReachable, false);
                   const int32_t state = SdkSingleton::Instance()->GetNetWorkState();
                   if (state == kNoNetwork) {
                       v.ShowPanel(v.NotReachable, true);
                   } else if (state == kMobileData) {
                       v.ShowPanel(v.FlowCheck, true);
                       // This action runs on a later click, when `v` may be gone, so it holds a
                       // Ref instead of the reference.
                       v.On(Listener1, [self = Engine::Ref<WindowView>(&v)] {
                           if (WindowView* live = self.Get())
                               live->Continue(true);
                       });
                       v.On(Listener2, [self = Engine::Ref<WindowView>(&v)] {
                           if (WindowView* live = self.Get())
                               live->Quit();
                       });
                   } else {
                       v.Continue(true);
                   }
               }));
            break;
        case 2:
            keep();
            mobilePanel();
            break;
        case 3:
            // `downLoadFunc` is not kept here: one button quits, the other opens the store page
            // and leaves the window up.
            ShowPanel(VersionNoNew, true);
            On(Listener5, quit);
            On(Listener6, act([](WindowView& v) { v.OpenStorePage(); }));
            break;
        case 4:
            keep();
            ShowPanel(UpdateChoice, true);
            SetText(UpdateChoice.Get(), "Text_Content", UpdateSizeMessage(size, diskSize));
            On(UpdateCancel, quit);
            On(UpdateConfirm, act([](WindowView& v) {
                   v.ShowPanel(v.UpdateChoice, false);
                   v.Continue(true);
               }));
            break;
        case 121:
            keep();
            ShowPanel(NotReachable, true);
            SetText(NotReachable.Get(), "Text_Content", contentTxt);
            // A single name gives one centred button that continues. Otherwise the left button
            // quits and the right one continues; names after the second are ignored, and with no
            // names the labels stay as they were. Continuing does not hide the window in this
            // mode.
            if (buttonNames.size() == 1) {
                Place(listener3.Get(), 0);
                SetText(listener3.Get(), "Text", buttonNames[0]);
                if (Engine::GameObject* refresh = listener4.Get())
                    refresh->SetActive(false);
                On(Listener3, continueHere);
            } else {
                twoButtons();
                if (buttonNames.size() >= 2) {
                    SetText(listener3.Get(), "Text", buttonNames[0]);
                    SetText(listener4.Get(), "Text", buttonNames[1]);
                }
                On(Listener3, quit);
                On(Listener4, continueHere);
            }
            break;
        default:
            // There is no button to wait for, so the function runs immediately and is not added to
            // pending_.
            if (downLoadFunc)
                downLoadFunc();
            break;
    }
}

// ---- texts -----------------------------------------------------------------------

bool WindowView::CheckVersion(const std::string& version) const {
    return IsNewerVersion(version, AppConfig::apkVersion);
}

bool WindowView::IsNewerVersion(std::string_view version, std::string_view current) {
    const auto given = VersionParts(version);
    const auto own = VersionParts(current);
    // An unreadable text on either side counts as not newer.
    if (!given || !own)
        return false;
    // The shorter version is padded with "0", so "1.2" equals "1.2.0". For "1.10" against "1.9.5"
    // the first parts tie, then "10" beats "9" and the result is true without reading the 5.
    const std::size_t count = std::max(given->size(), own->size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view a = i < given->size() ? (*given)[i] : "0";
        const std::string_view b = i < own->size() ? (*own)[i] : "0";
        if (const int order = CompareNumbers(a, b); order != 0)
            return order > 0;
    }
    return false;
}

std::optional<double> WindowView::ReadDecimal(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars does not accept a leading plus, so one is removed here; the check after it keeps
    // "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12MB" gives none, while "1e3" reads as 1000. from_chars
    // also accepts "inf" and "nan", which the finite test rejects.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string WindowView::UpdateSizeMessage(const std::string& size, const std::string& diskSize) {
    std::string message = "当前存在游戏更新内容(共" + size + "MB)";
    // The unpacked size line appears only for a readable positive number; the default "0" leaves
    // it out. `size` is inserted as given, but this number is rewritten, so "1536.50" shows as
    // 1536.5.
    if (const std::optional<double> unpacked = ReadDecimal(diskSize); unpacked && *unpacked > 0) {
        char digits[400];  // the longest finite double in fixed form
        const auto written =
            std::to_chars(digits, digits + sizeof digits, *unpacked, std::chars_format::fixed);
        message += "\n解压后约新增" + std::string(digits, written.ptr) + "MB，请预留足够空间";
    }
    message += "\n<color=#999999ff>(建议在WiFi环境下更新)</color>";
    return message;
}

}  // namespace TesselFrameWork
