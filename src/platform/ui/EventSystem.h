// The event system: pointer, scroll, selection and key events for UI objects.
//
// Input is injected (the headless engine has no touch screen): PointerDown,
// PointerMove, PointerUp and Scroll queue events for a pointer id; the event
// system's Update (or Process) handles them in order, then sends Move /
// Submit / Cancel from the keys down this frame (arrows, Return, Escape) and
// UpdateSelected to the selected object.
//
// Per pointer event: the raycasters (GraphicRaycaster per canvas, and the 2D
// physics hook) find what lies under the pointer, topmost first; hover
// enter/exit run along the hierarchy up to the common parent; a press goes to
// the nearest PointerDown handler upwards (else the nearest click handler),
// InitializePotentialDrag to the nearest drag handler; moving past
// pixelDragThreshold begins the drag (BeginDrag, then Drag per move); a
// release sends PointerUp to the pressed object, PointerClick when released
// over it and no drag began, Drop to what lies under the pointer and EndDrag
// after a drag. The 17 kinds and their numbers are fixed (EventTriggerType).
// Event data reaches scripts only for the call that received it.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/binding/Lifetime.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UIEvent.h"

namespace Engine {

class Camera;
class Canvas;

namespace EventSystems {

class EventSystem;
class BaseRaycaster;

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};
constexpr int kEventKindCount = 17;
// "PointerEnter", ... "Cancel".
const char* EventKindName(EventTriggerType kind);

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class BaseEventData {
  public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr);
    virtual ~BaseEventData() = default;
    EventSystem* eventSystem() const { return eventSystem_.Get(); }
    GameObject* selectedObject() const;
    void SetSelectedObject(GameObject* object);
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

  private:
    Ref<EventSystem> eventSystem_;
    bool used_ = false;
};

class AxisEventData : public BaseEventData {
  public:
    using BaseEventData::BaseEventData;
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0;
    int index = 0;
    int depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    bool isValid() const { return gameObject && module; }
};

class PointerEventData : public BaseEventData {
  public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    using BaseEventData::BaseEventData;

    int pointerId = -1;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    InputButton button = InputButton::Left;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    Ref<GameObject> lastPress;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;

    // The cameras of the raycasters that found the entered and pressed objects (null: overlay).
    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

// The handler interfaces, one per kind.
class IEventSystemHandler {
  public:
    virtual ~IEventSystemHandler() = default;
};
#define TESSEL_UI_HANDLER(Name, Method, Data)         \
    class Name : public virtual IEventSystemHandler { \
      public:                                         \
        virtual void Method(Data& eventData) = 0;     \
    };
TESSEL_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
TESSEL_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
TESSEL_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
TESSEL_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
TESSEL_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
TESSEL_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
TESSEL_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
TESSEL_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
TESSEL_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
TESSEL_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
TESSEL_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
TESSEL_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
TESSEL_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
TESSEL_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
TESSEL_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
TESSEL_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
TESSEL_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)
#undef TESSEL_UI_HANDLER

class ExecuteEvents {
  public:
    // Calls the handler of `kind` on every enabled component of `target` that
    // has one; true when at least one was called. The data must be of the
    // kind's type (PointerEventData for pointer kinds, AxisEventData for Move).
    static bool Execute(GameObject* target, BaseEventData& data, EventTriggerType kind);
    // Execute to another object (hand-over from one handler to another).
    static bool Dispatch(GameObject* target, EventTriggerType kind, BaseEventData& data) {
        return Execute(target, data, kind);
    }
    // Executes on the nearest handler of `kind` at or above `root`; returns it (null: none).
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EventTriggerType kind);
    static bool CanHandleEvent(const GameObject* object, EventTriggerType kind);
    // The nearest object at or above `object` with an enabled handler of `kind`.
    static GameObject* GetEventHandler(EventTriggerType kind, GameObject* object);
};

// Finds what lies under a pointer.
class BaseRaycaster : public Component {
  public:
    virtual void Raycast(PointerEventData& data, std::vector<RaycastResult>& results) = 0;
    virtual Camera* eventCamera() const = 0;
    virtual int sortOrderPriority() const;
    virtual int renderOrderPriority() const;
    // Enabled raycasters, oldest first.
    static std::vector<BaseRaycaster*> All();

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The graphics of one canvas (the canvas on its object): those with
// raycastTarget, drawn at the last canvas draw, whose rectangle holds the
// point through the canvas's event camera and whose raycast filters accept
// it; topmost (highest depth) first. Its `enabled` is the view framework's
// input lock for that canvas.
class GraphicRaycaster : public BaseRaycaster {
  public:
    bool ignoreReversedGraphics = true;
    void Raycast(PointerEventData& data, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    Canvas* canvas() const;
};

// The 2D physics raycaster of a camera (on the camera's object): the 2D
// colliders on the layers of eventMask and of the camera's culling mask
// whose shape holds the point where the pointer's ray meets their object's
// z plane, within the camera's clip range; nearest first. Each hit takes the
// sorting layer and order of the renderer on the collider's object (0 and 0
// without one).
class Physics2DRaycaster : public BaseRaycaster {
  public:
    int eventMask = -1;
    void Raycast(PointerEventData& data, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
};

// Entries of a kind and a callback; handles every kind.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IEndDragHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
  public:
    using TriggerEvent = UI::UIEvent<BaseEventData*>;
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        TriggerEvent callback;
    };
    std::vector<Entry> triggers;

    void OnPointerEnter(PointerEventData& d) override { Fire(EventTriggerType::PointerEnter, d); }
    void OnPointerExit(PointerEventData& d) override { Fire(EventTriggerType::PointerExit, d); }
    void OnPointerDown(PointerEventData& d) override { Fire(EventTriggerType::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Fire(EventTriggerType::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Fire(EventTriggerType::PointerClick, d); }
    void OnDrag(PointerEventData& d) override { Fire(EventTriggerType::Drag, d); }
    void OnDrop(PointerEventData& d) override { Fire(EventTriggerType::Drop, d); }
    void OnScroll(PointerEventData& d) override { Fire(EventTriggerType::Scroll, d); }
    void OnUpdateSelected(BaseEventData& d) override { Fire(EventTriggerType::UpdateSelected, d); }
    void OnSelect(BaseEventData& d) override { Fire(EventTriggerType::Select, d); }
    void OnDeselect(BaseEventData& d) override { Fire(EventTriggerType::Deselect, d); }
    void OnMove(AxisEventData& d) override { Fire(EventTriggerType::Move, d); }
    void OnInitializePotentialDrag(PointerEventData& d) override {
        Fire(EventTriggerType::InitializePotentialDrag, d);
    }
    void OnBeginDrag(PointerEventData& d) override { Fire(EventTriggerType::BeginDrag, d); }
    void OnEndDrag(PointerEventData& d) override { Fire(EventTriggerType::EndDrag, d); }
    void OnSubmit(BaseEventData& d) override { Fire(EventTriggerType::Submit, d); }
    void OnCancel(BaseEventData& d) override { Fire(EventTriggerType::Cancel, d); }

  protected:
    virtual void Fire(EventTriggerType kind, BaseEventData& data);
};

class EventSystem : public Component {
  public:
    // The event system enabled last (null: none).
    static EventSystem* current();

    EventSystem() = default;
    // A copy keeps the settings; no selection, pointers or queued input.
    EventSystem(const EventSystem& other) : Component(other), pixelDragThreshold(other.pixelDragThreshold) {}

    int pixelDragThreshold = 10;

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    // Deselect to the old object, then Select to the new one.
    void SetSelectedGameObject(GameObject* object);
    bool alreadySelecting() const { return selecting_; }

    // Every raycaster's results, topmost first.
    void RaycastAll(PointerEventData& data, std::vector<RaycastResult>& results);
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // Injected input, handled by the next Process (the event system's Update).
    void PointerDown(int pointerId, Vector2 position,
                     PointerEventData::InputButton button = PointerEventData::InputButton::Left);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);
    void Scroll(int pointerId, Vector2 position, Vector2 delta);
    // Handles the queued input and the keys now.
    void Process();
    // The data of a pointer seen so far (null: none).
    PointerEventData* GetPointerData(int pointerId);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    struct Injected {
        enum class Kind { Down, Move, Up, Scroll } kind;
        int pointerId;
        Vector2 position;
        PointerEventData::InputButton button;
        Vector2 scroll;
    };
    PointerEventData& Data(int pointerId);
    void Handle(const Injected& input);
    void Hover(PointerEventData& data, GameObject* enter);
    void ProcessDrag(PointerEventData& data);
    void SendKeys();

    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::vector<Injected> queue_;
    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
};

// Back to a fresh process (tests): raycaster list, current event system, hit test.
void ResetEventSystems();

}  // namespace EventSystems

// Event data lives for its dispatch: scripts get it for the call that received it.
template <class T>
struct Binding::LentForOneCall<T, std::enable_if_t<std::is_base_of_v<EventSystems::BaseEventData, T>>>
    : std::true_type {};

}  // namespace Engine
