/*
 * Chooses which view manager answers the framework: the one held by the root, or a shared fallback
 * that turns requests for views into log warnings. Callers go through Current(), which looks the
 * root up again on each call and puts the fallback's fields back to their start values before
 * returning it. Code that waits for a callback from the fallback gets one only from
 * LoadLoadingView.
 */
#include "core/script/ViewManagerFace.h"

#include "core/root/GameCenter.h"
#include "core/root/NetServices.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

// The views of a root without a view manager: nothing is drawn, every request
// leaves one log line.
class AbsentViews final : public ViewManagerFace {
  public:
    // The labels and both callbacks are ignored; the kind only selects the log level and prefix,
    // and NONE falls to the default branch.
    void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type, CrashType, bool,
                                     const std::string&, const std::function<void()>&, const std::string&,
                                     const std::function<void()>&) override {
        Engine::Logger& log = Engine::Logger::Instance();
        switch (type) {
            case ClientExceptionType::CODE_EXCEPTION:
                log.Error("CODE_EXCEPTION:" + content);
                break;
            case ClientExceptionType::NETWORK_ERROR:
                log.Warning("NETWORK_ERROR:" + content);
                break;
            case ClientExceptionType::NETWORK_TIMEOUT:
                log.Warning("NETWORK_TIMEOUT:" + content);
                break;
            default:
                log.Error(content);
                break;
        }
    }
    void OffViewEvent() override {}
    void OnViewEvent() override {}
    // Neither callback is called, so steps placed in the opening callback do not run without a
    // view manager.
    void PopCircleView(const std::function<void()>&, float, const std::function<void()>&) override {
        Dropped("the busy circle", "");
    }
    // Nothing was opened, so there is nothing to close; the callback is not run and nothing is
    // logged.
    void CloseCircleView(const std::function<void()>&) override {}
    void PopTipView(const std::string& content, float) override {
        // An empty tip would show nothing anyway, so it is not reported as dropped.
        if (!content.empty())
            Dropped("a tip", content);
    }
    void PopPromptBoxView(const std::string& title, const std::string& content, const std::string&,
                          const std::function<void()>&, const std::string&, const std::function<void()>&,
                          bool) override {
        Dropped("a prompt", title + " / " + content);
    }
    void PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                        const std::string&, const std::function<void()>&,
                                        const std::function<void()>&, bool) override {
        Dropped("a prompt", title + " / " + content);
    }
    void PopGeneralNetWorkErrorView(const std::string& content, const std::string&,
                                    const std::function<void()>&, const std::string&,
                                    const std::function<void()>&) override {
        Dropped("the network prompt", content);
    }
    void PopSmallPromptBoxView(const std::string& title, const std::string& content, const std::string&,
                               const std::function<void()>&, bool) override {
        Dropped("a prompt", title + " / " + content);
    }
    void PopWindow(const std::string& key, const std::string& viewName, const std::function<void()>&, bool,
                   bool, bool) override {
        Dropped("the window", viewName + " (" + key + ")");
    }
    // The start-up goes on without a loading screen.
    void LoadLoadingView(const std::function<void()>& callback) override {
        // Run at once, before this method returns, so the caller must be ready for its
        // continuation on the same stack.
        if (callback)
            callback();
    }
    // Callers must check for null before reporting story progress.
    StoryLoadingFace* mStoryLoading() override { return nullptr; }
    // Overrides the base version, which would store the view; here loadingView stays null after
    // the call.
    void InitLoadingView(LoadingViewFace*) override {}

    // Back to the start values: what a caller wrote is not kept.
    void Clear() {
        // Each public data field of the base class must be reset here; one added there and left
        // out would carry a caller's value into later Current() calls.
        viewStateName.reset();
        isTransView = false;
        viewEventOn = true;
        hallCanvas = nullptr;
        viewCamera = nullptr;
        viewCanvasUpper = nullptr;
        loadingView = nullptr;
        popHotPackage = false;
        windowFlag = false;
    }

  private:
    static void Dropped(const std::string& what, const std::string& detail) {
        // With a detail the line ends like "a tip is not shown: Hello"; an empty detail, as for
        // the busy circle, also drops the colon.
        Engine::Logger::Instance().Warning("views: no view manager, " + what + " is not shown" +
                                           (detail.empty() ? "" : ": " + detail));
    }
};

}  // namespace

ViewManagerFace& ViewManagerFace::Current() {
    // Because the root is checked every time, callers get the real manager as soon as the root
    // holds one; a reference kept from earlier would still point to the fallback.
    if (GameCenter* root = GameCenter::Existing(); root && root->mViewManager)
        return *root->mViewManager;
    static AbsentViews absent;
    // The instance is shared, so this also resets the fields seen through references from earlier
    // calls: a viewStateName written through one is gone after the next Current().
    absent.Clear();
    return absent;
}

float ViewManagerFace::DefaultCircleDuration() {
    // Asked anew on each call, so the 15-second fallback applies only while no network services
    // are installed.
    NetServices* net = NetServices::Installed();
    return net ? net->CircleDuration() : 15.0f;
}

}  // namespace TesselFrameWork
