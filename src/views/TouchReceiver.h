// Touch gestures of one UI object: TouchReceiver takes the object's pointer
// down, drag and up events itself and turns them into a click (released
// within CancelClickDistance of the last press, no second pointer moved), a
// one-finger rotation, a two-finger move and a two-finger pinch, reported to
// its processor. UITouchTool is the script-facing processor: four callback
// fields. Two fingers move together when their last deltas point less than
// 90° apart (a positive dot product); a still finger (zero delta) against a
// moving one changes their distance, so it counts as a pinch. Main thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"

namespace TesselFrameWork {

class TouchReceiver : public Engine::Component,
                      public Engine::EventSystems::IPointerDownHandler,
                      public Engine::EventSystems::IDragHandler,
                      public Engine::EventSystems::IPointerUpHandler {
  public:
    class ITouchProcesser {
      public:
        virtual ~ITouchProcesser() = default;
        virtual void OnRotate(float dx, float dy) = 0;
        virtual void OnMove(float dx, float dy) = 0;
        virtual void OnScale(float d) = 0;
        virtual void OnClick(float x, float y) = 0;
    };

    // One pointer that is down. Idle records wait in one pool per process.
    class TouchInfo {
      public:
        static constexpr int MaxCache = 10;
        int32_t pointerId = 0;
        Engine::Vector2 delta;
        Engine::Vector2 position;
        bool cache = false;
        // "pid:{0} pos:{1} delta:{2}".
        std::string ToString() const;
        // A pooled record, or a new one; marked as not pooled.
        static TouchInfo* Get();
        // Pools the record unless it is pooled already or the pool is full (then it is deleted).
        static void Recycle(TouchInfo* record);
        static int PoolCount();
        // Deletes the pooled records (tests, shutdown).
        static void ClearPool();
    };

    TouchReceiver() = default;
    // A copy keeps the ratios; no pointers, no processor.
    TouchReceiver(const TouchReceiver& other);
    ~TouchReceiver() override;

    float RotateRatio = 0.25f;
    float MoveRatio = 0.05f;
    float ScaleRatio = 0.1f;
    static constexpr float CancelClickDistance = 25;

    ITouchProcesser* Processer() const { return m_Processer; }
    void SetProcesser(ITouchProcesser* processer) { m_Processer = processer; }

    void OnPointDown(Engine::EventSystems::PointerEventData* data);
    void OnDrag(Engine::EventSystems::PointerEventData* data);
    void OnPointUp(Engine::EventSystems::PointerEventData* data);

    // The event system's handlers: the entry points above.
    void OnPointerDown(Engine::EventSystems::PointerEventData& data) override { OnPointDown(&data); }
    void OnDrag(Engine::EventSystems::PointerEventData& data) override { OnDrag(&data); }
    void OnPointerUp(Engine::EventSystems::PointerEventData& data) override { OnPointUp(&data); }

    int TrackedCount() const { return static_cast<int>(m_TouchInfos.size()); }

  protected:
    void OnDestroy() override;

  private:
    void ReleaseAll();

    float m_OldDistance = 0;
    Engine::Vector2 m_TouchPosition;
    bool m_CheckClick = false;
    ITouchProcesser* m_Processer = nullptr;
    std::map<int32_t, TouchInfo*> m_TouchInfos;
};

class UITouchTool : public Engine::Component, public TouchReceiver::ITouchProcesser {
  public:
    std::function<void(float, float)> clickAction;
    std::function<void(float, float)> moveAction;
    std::function<void(float, float)> rotateAction;
    std::function<void(float)> scaleAction;
    // The receiver whose gestures this tool forwards (its own object's when not set).
    Engine::Ref<TouchReceiver> Touch;

    void OnRotate(float dx, float dy) override;
    void OnMove(float dx, float dy) override;
    void OnScale(float d) override;
    void OnClick(float x, float y) override;

  protected:
    void Start() override;
    void OnDestroy() override;
};

// "TouchReceiver" (RotateRatio, MoveRatio, ScaleRatio) and "UITouchTool" in the component registry.
void RegisterTouchComponents();

}  // namespace TesselFrameWork
