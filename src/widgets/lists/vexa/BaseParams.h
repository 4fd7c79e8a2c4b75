// The parameters of one list adapter: where its content and viewport are, its
// orientation, paddings, spacing and default item size, its movement effects,
// and the lock, pull and coasting settings the framework's lists rely on
// (lock state, pull threshold and callbacks, direction lock, speed-end
// callback, rows placed with their own size). Set in the list object's layout
// or by code before the adapter initialises. Main thread only.
#pragma once

#include <functional>

#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Engine::UI {
class Scrollbar;
}

namespace Com::Carrowin::Vexa::Core {

class IVexa;
class Snapper8;

enum class EVexaState { Normal = 0, Lock = 1, ForbidLock = 2 };
enum class EOutSideType { None = 0, Up = 1, Down = 2, Both = 3 };
enum class ELockDir { None = 0, Up = 1, Down = 2 };
enum class OrientationEnum { VERTICAL = 0, HORIZONTAL = 1 };
enum class ContentGravity { FROM_PIVOT = 0, START = 1, CENTER = 2, END = 3 };
enum class ItemCountChangeMode { RESET = 0, INSERT = 1, REMOVE = -1 };
enum class AllowContentOutsideBoundsMode { DO_NOT_ALLOW = 0, ALLOW_IF_OUTSIDE_AMOUNT_SHRINKS = 1, ALLOW = 2 };

struct Padding {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

struct Effects {
    bool elasticMovement = true;
    float pullElasticity = 0.3f;
    float releaseTime = 0.1f;  // seconds of the spring-back
    bool inertia = true;
    float inertiaDecelerationRate = 0.98f;
    float maxSpeed = 10000;
    bool loopItems = false;
    float galleryEffectAmount = 0;
    float galleryEffectViewportPivot = 0.5f;
    float contentVisualParallax = -0.85f;
};

struct Optimization {
    int recycleBinCapacity = -1;  // -1: as many as the viewport needs
};

class BaseParams {
  public:
    virtual ~BaseParams() = default;

    Engine::Ref<Engine::RectTransform> Content;
    Engine::Ref<Engine::RectTransform> Viewport;  // null: the adapter's own rectangle
    OrientationEnum Orientation = OrientationEnum::VERTICAL;
    Engine::Ref<Engine::UI::Scrollbar> Scrollbar;
    float ScrollSensivity = 100;
    Padding ContentPadding;
    ContentGravity Gravity = ContentGravity::START;
    float ContentSpacing = 0;
    float DefaultItemSize = 60;
    bool ForwardDragToParents = false;
    bool ForwardDragSameDirectionAtBoundary = false;
    bool ForwrdDragPriorityParent = false;
    bool DragEnabled = true;
    bool ScrollEnabled = true;
    bool TransientSpeedBetweenDrags = true;
    Effects effects;
    Optimization optimization;
    Engine::Ref<Snapper8> Snapper;

    EVexaState lockVexaState = EVexaState::Normal;
    float outsideArea = 200;
    std::function<void(bool, double)> outsideBoundsCallback;
    std::function<void()> updateCallback;
    EOutSideType outSideType = EOutSideType::None;
    std::function<void(bool, double)> speedEndCallback;
    bool isHandleChangeSize = false;
    ELockDir lockDir = ELockDir::None;

    bool IsHorizontal() const { return Orientation == OrientationEnum::HORIZONTAL; }
    void SetDragAndScrollEnabled(bool active) { DragEnabled = ScrollEnabled = active; }
    // Prepares the parameters for `adapter` (the viewport defaults to the adapter's rectangle).
    virtual void InitIfNeeded(IVexa& adapter);
};

// Parameters with one row template: `itemPrefab` and its size along the list's axis.
class BaseParamsWithPrefab : public BaseParams {
  public:
    Engine::Ref<Engine::RectTransform> itemPrefab;
    float ItemPrefabSize = 0;
    // Also prepares the template: hidden, its size the default item size.
    void InitIfNeeded(IVexa& adapter) override;
};

}  // namespace Com::Carrowin::Vexa::Core
