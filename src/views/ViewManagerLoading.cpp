// The view manager's loading-screen holders: the start screen found in the
// start scene, the story screen made from its template on first use.
#include "core/root/GameCenter.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/loading/MapManager.h"
#include "views/AnimComponent.h"
#include "views/LoadingView.h"
#include "views/StartLoadingViews.h"
#include "views/StoryLoading.h"
#include "views/ViewManager.h"

namespace TesselFrameWork {

namespace {

// The component start of the view base, then the screen's own Init.
void StartAndInit(LoadingView* view) {
    // The qualified call runs the ViewComponent version itself, even for a screen that overrides
    // OnStart.
    view->ViewComponent::OnStart();
    view->Init();
}

// Holds the fields that the three start screens have in common. The caller chains its own links
// onto the returned type, so a screen without extra links, such as LoadingView, needs no more than
// this call.
template <typename T>
Engine::ComponentType<T> LoadingType(const char* name) {
    Engine::ComponentType<T> type(name);
    type.template Field<LayerType>("layer", &T::layer)
        .template Field<int32_t>("depth", &T::depth)
        .template Link<Engine::Ref<AnimComponent>>("animComponent", &T::animComponent)
        .template Link<Engine::Ref<Engine::Animator>>("feedbackBtnAni", &T::feedbackBtnAni);
    return type;
}

}  // namespace

void RegisterLoadingComponents() {
    LoadingType<LoadingView>("LoadingView");
    LoadingType<LoadingControl>("LoadingControl")
        .Link("loadDotAni", &LoadingControl::loadDotAni)
        .Link("bgImage", &LoadingControl::bgImage);
    LoadingType<SteadyLoadingView>("SteadyLoadingView")
        .Link("bgImage", &SteadyLoadingView::bgImage)
        .Link("content", &SteadyLoadingView::content);
    // Registered directly because it takes only the layer, the depth and its slider, without the
    // two animation links that LoadingType adds.
    Engine::ComponentType<StoryLoading>("StoryLoading")
        .Field<LayerType>("layer", &StoryLoading::layer)
        .Field<int32_t>("depth", &StoryLoading::depth)
        .Link("targetSlider", &StoryLoading::targetSlider);
}

// Null has two meanings: no screen is held, or the one held is a face of another kind. Test
// loadingView itself to tell them apart.
LoadingView* ViewManager::LoadingScreen() const {
    return dynamic_cast<LoadingView*>(loadingView);
}

// The callback also runs when the root or the panel is missing; loadingView then stays null and
// the next call searches again.
void ViewManager::LoadLoadingView(const std::function<void()>& callback) {
    if (!loadingView) {
        GameCenter* root = GameCenter::Existing();
        Engine::Transform* panel = root ? root->transform()->Find(GameCenter::kStartLoadingPanel) : nullptr;
        if (panel) {
            LoadingView* view = panel->gameObject()->GetComponent<LoadingView>();
            if (!view)
                view = panel->gameObject()->AddComponent<LoadingView>();
            // Stored before the start, so code run by StartAndInit already finds the screen and a
            // nested load does not start it twice.
            loadingView = view;
            StartAndInit(view);
        }
    }
    if (callback)
        callback();
}

void ViewManager::InitLoadingView(LoadingViewFace* view) {
    if (!view)
        return;
    // Replaces the held screen without destroying it. Passing the same view again starts and
    // initialises it again, as nothing here checks for that.
    loadingView = view;
    if (auto* screen = dynamic_cast<LoadingView*>(view))
        StartAndInit(screen);
}

void ViewManager::DestroyLoadingView() {
    LoadingView* screen = LoadingScreen();
    // A face that is no LoadingView is only let go; its object is not destroyed here.
    if (!screen) {
        loadingView = nullptr;
        return;
    }
    GameCenter* root = GameCenter::Existing();
    // Must come before the destroy, as it passes the screen's live object. Without a bundle
    // manager the step is skipped and the screen still goes.
    if (root && root->mResManager && root->mResManager->bundleMgr)
        root->mResManager->bundleMgr->SetNoUse(LoadingView::kStartEffect, screen->gameObject());
    Engine::Object::Destroy(screen->gameObject());
    // Lets a later LoadLoadingView search for the panel again.
    loadingView = nullptr;
}

void ViewManager::LoadStoryLoadingView(const std::function<void()>& callback) {
    if (!storyLoading) {
        GameCenter* root = GameCenter::Existing();
        // A missing root, a missing resource manager and a failed load all give null and end in
        // the same warning.
        Engine::GameObject* made = root && root->mResManager ? root->mResManager->LoadGameObject(
                                                                   StoryLoading::kResKey, viewHideRoot.Get())
                                                             : nullptr;
        if (made) {
            StoryLoading* view = made->GetComponent<StoryLoading>();
            if (!view)
                view = made->AddComponent<StoryLoading>();
            storyLoading = view;
            view->Init();
            view->ViewComponent::OnStart();
        } else {
            Engine::Logger::Instance().Warning(std::string("ViewManager: no story loading screen (") +
                                               StoryLoading::kResKey + ")");
        }
    }
    // Runs after a failure too, so a callback that needs the screen must check storyLoading.
    if (callback)
        callback();
}

// More than a getter: while there is no screen, each call tries the load again and may log the
// warning again.
StoryLoadingFace* ViewManager::mStoryLoading() {
    LoadStoryLoadingView();
    return storyLoading.Get();
}

void ViewManager::StartStoryLoading(const std::function<void()>& callback) {
    LoadStoryLoadingView();
    StoryLoading* story = storyLoading.Get();
    // Without a screen the callback is dropped, unlike in LoadStoryLoadingView, and the loading
    // flag is left as it was.
    if (!story)
        return;
    if (callback)
        callback();
    // Captures nothing: the root and its MapManager are looked up when the bar ends, and the step
    // does nothing if either is gone by then.
    story->StartLoading([] {
        GameCenter* root = GameCenter::Existing();
        if (MapManager* maps = root ? root->gameObject()->GetComponent<MapManager>() : nullptr)
            maps->isLoading = false;
    });
    story->Show();
}

}  // namespace TesselFrameWork
