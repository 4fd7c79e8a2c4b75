/*
 * Arms and plays the open animations: the view manager's Add methods each put one object into the
 * single slot `anim`, and DoAnim plays it through the virtual start point, tween ids and duration.
 * Arming again replaces what was armed before, so at most one animation waits at a time.
 */
#include "views/OpenAnims.h"

#include <memory>

#include "platform/scene/GameObject.h"
#include "views/ViewManager.h"
#include "views/tween/MavrelTool.h"

namespace TesselFrameWork {

namespace View {

namespace {

// A source destroyed since arming gives the origin; the view then moves from the origin to the
// origin, and the move still completes and unlocks input.
Engine::Vector3 WorldPointOf(const Engine::Ref<Engine::Transform>& source) {
    const Engine::Transform* live = source.Get();
    return live ? live->Position() : Engine::Vector3::Zero();
}

}  // namespace

void OpenAnim::DoAnim(Engine::GameObject* view, std::function<void()> completion) {
    if (ViewManager* views = ViewManager::Current())
        views->OffAllEvent();
    if (onBeforePlay)
        onBeforePlay(view);
    // Read after onBeforePlay, so a source that the hook moves is taken at its new place.
    const Engine::Vector3 start = StartPoint();
    Engine::Transform* target = view ? view->transform() : nullptr;
    if (const std::string scaleId = ScaleId(); !scaleId.empty())
        MavrelTool::GetTweenAnim(scaleId, false, true)
            ->DOScale(target, Engine::Vector3(kFromScale, kFromScale, kFromScale), Engine::Vector3::One(),
                      Duration());
    MavrelTool::GetTweenAnim(MoveId(), false, true)
        ->DOMove(target, Engine::Vector3(start.x, start.y, 0), Engine::Vector3::Zero(), Duration(), false,
                 [completion = std::move(completion)] {
                     // Input comes back before the completion runs, so a completion that locks it
                     // again is not undone here.
                     if (ViewManager* views = ViewManager::Current())
                         views->OnAllEvent();
                     if (completion)
                         completion();
                 });
}

Engine::Vector3 BookOpenAnim::StartPoint() const {
    return WorldPointOf(bookTrans);
}

Engine::Vector3 Anim::RankingOpenAnim::StartPoint() const {
    return WorldPointOf(begin);
}

}  // namespace View

// ---- arming on the view manager ------------------------------------------------

void ViewManager::AddBookAnim(Engine::Transform* book,
                              std::function<void(Engine::GameObject*)> onBeforePlay) {
    auto armed = std::make_shared<View::BookOpenAnim>(book);
    armed->onBeforePlay = std::move(onBeforePlay);
    anim = armed;
}

void ViewManager::AddRankingAnim(Engine::Transform* ranking,
                                 std::function<void(Engine::GameObject*)> onBeforePlay) {
    auto armed = std::make_shared<View::Anim::RankingOpenAnim>(ranking);
    armed->onBeforePlay = std::move(onBeforePlay);
    anim = armed;
}

void ViewManager::AddLoadingAnim(Engine::Vector3 startPos,
                                 std::function<void(Engine::GameObject*)> onBeforePlay) {
    auto armed = std::make_shared<View::Anim::SlideLoadAnim>(startPos);
    armed->onBeforePlay = std::move(onBeforePlay);
    anim = armed;
}

// Clears the shared slot whichever kind is armed, a ranking or loading animation included.
void ViewManager::RemoveBookAni() {
    anim = nullptr;
}

}  // namespace TesselFrameWork
