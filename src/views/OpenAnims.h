// The one-shot open animations a script arms on the view manager
// (AddBookAnim, AddRankingAnim, AddLoadingAnim) and the next view fade plays
// (ViewManager::PlayAnim): a view growing out of a book cover or a ranking
// entry (scale 0.3 -> 1 and a move from the source's world position to the
// origin, both 0.2 s), or sliding in from a start position (a move of 0.3 s,
// no scale). All input is locked from the start until the move completes
// (the scale is not waited for); the move's tween delivers its callback once,
// from its completion or, when the view died and its tween never completes,
// from its guarantee timer, so input is unlocked once. Main thread.
#pragma once

#include <functional>
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "views/ViewTypes.h"

namespace TesselFrameWork::View {

// The common run of the three: lock, onBeforePlay, the optional scale, the
// move, and on the move's completion unlock and complete.
class OpenAnim : public IAnim {
  public:
    void DoAnim(Engine::GameObject* view, std::function<void()> completion) override;

  protected:
    static constexpr float kFromScale = 0.3f;
    // The start point of the move (z is dropped).
    virtual Engine::Vector3 StartPoint() const = 0;
    // Empty: no scale.
    virtual std::string ScaleId() const = 0;
    virtual std::string MoveId() const = 0;
    virtual float Duration() const = 0;
};

// Grows the view out of a book cover.
class BookOpenAnim : public OpenAnim {
  public:
    explicit BookOpenAnim(Engine::Transform* book = nullptr) : bookTrans(book) {}
    Engine::Ref<Engine::Transform> bookTrans;

  protected:
    Engine::Vector3 StartPoint() const override;
    std::string ScaleId() const override { return "bookScaleAnim"; }
    std::string MoveId() const override { return "bookMoveXAnim"; }
    float Duration() const override { return 0.2f; }
};

namespace Anim {

// Grows the view out of a ranking entry.
class RankingOpenAnim : public OpenAnim {
  public:
    explicit RankingOpenAnim(Engine::Transform* entry = nullptr) : begin(entry) {}
    Engine::Ref<Engine::Transform> begin;

  protected:
    Engine::Vector3 StartPoint() const override;
    std::string ScaleId() const override { return "RankingScaleAnim"; }
    std::string MoveId() const override { return "RankingMoveXAnim"; }
    float Duration() const override { return 0.2f; }
};

// Slides the view in from a start position.
class SlideLoadAnim : public OpenAnim {
  public:
    explicit SlideLoadAnim(Engine::Vector3 start = {}) : targetPos(start) {}
    Engine::Vector3 targetPos;

  protected:
    Engine::Vector3 StartPoint() const override { return targetPos; }
    std::string ScaleId() const override { return {}; }
    std::string MoveId() const override { return "ViewSliderXAnim"; }
    float Duration() const override { return 0.3f; }
};

}  // namespace Anim

}  // namespace TesselFrameWork::View
