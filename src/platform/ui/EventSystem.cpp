/*
 * Turns injected pointer input and key presses into events on game objects. EventSystem queues the
 * input and, once per Update of the current system, replays it in order: each item is raycast
 * through the enabled raycasters, the front hit becomes the object under the pointer, and hover,
 * press, click, drag, drop and scroll events follow from it and from the state kept per pointer
 * id. ExecuteEvents finds the handlers on an object or its ancestors and calls them. Raycasters
 * and event systems enter shared lists in OnEnable and leave them in OnDisable. Handlers may
 * destroy objects at any moment, so targets are held as Ref and checked again between calls.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Engine::EventSystems {

namespace {

// Both lists are in the order of enabling, which EventSystem::current relies on.
struct EventState {
    std::vector<Ref<BaseRaycaster>> raycasters;
    std::vector<Ref<EventSystem>> systems;
};

EventState& S() {
    static EventState state;
    return state;
}

// Calls the method on the target's handlers and tells whether one ran. Handlers that are disabled
// components are skipped. The cast of `data` is unchecked here, so callers must have passed
// DataFits first.
template <typename Handler, typename Data>
bool Each(GameObject& target, BaseEventData& data, void (Handler::*method)(Data&)) {
    bool any = false;
    Ref<GameObject> alive(&target);
    for (Handler* h : target.GetComponents<Handler>()) {
        auto* component = dynamic_cast<Component*>(h);
        if (component && !component->IsActiveAndEnabled())
            continue;
        (h->*method)(static_cast<Data&>(data));
        any = true;
        // Once a handler has destroyed the target, the remaining handler pointers must not be
        // used.
        if (!alive)
            break;
    }
    return any;
}

// Applies the same enabled test as Each, so an object counts as a handler exactly when Each would
// find something to call.
template <typename Handler>
bool Has(const GameObject& target) {
    for (Handler* h : target.GetComponents<Handler>()) {
        auto* component = dynamic_cast<Component*>(h);
        if (!component || component->IsActiveAndEnabled())
            return true;
    }
    return false;
}

// Maps a runtime kind to a typed member pointer and hands it to `visit`, so one generic lambda
// serves every handler interface. The return type is deduced, so `visit` must return the same type
// for each interface. Values outside the enum end up with Cancel.
template <typename Visit>
auto ForKind(EventTriggerType kind, Visit&& visit) {
    switch (kind) {
        case EventTriggerType::PointerEnter:
            return visit(&IPointerEnterHandler::OnPointerEnter);
        case EventTriggerType::PointerExit:
            return visit(&IPointerExitHandler::OnPointerExit);
        case EventTriggerType::PointerDown:
            return visit(&IPointerDownHandler::OnPointerDown);
        case EventTriggerType::PointerUp:
            return visit(&IPointerUpHandler::OnPointerUp);
        case EventTriggerType::PointerClick:
            return visit(&IPointerClickHandler::OnPointerClick);
        case EventTriggerType::Drag:
            return visit(&IDragHandler::OnDrag);
        case EventTriggerType::Drop:
            return visit(&IDropHandler::OnDrop);
        case EventTriggerType::Scroll:
            return visit(&IScrollHandler::OnScroll);
        case EventTriggerType::UpdateSelected:
            return visit(&IUpdateSelectedHandler::OnUpdateSelected);
        case EventTriggerType::Select:
            return visit(&ISelectHandler::OnSelect);
        case EventTriggerType::Deselect:
            return visit(&IDeselectHandler::OnDeselect);
        case EventTriggerType::Move:
            return visit(&IMoveHandler::OnMove);
        case EventTriggerType::InitializePotentialDrag:
            return visit(&IInitializePotentialDragHandler::OnInitializePotentialDrag);
        case EventTriggerType::BeginDrag:
            return visit(&IBeginDragHandler::OnBeginDrag);
        case EventTriggerType::EndDrag:
            return visit(&IEndDragHandler::OnEndDrag);
        case EventTriggerType::Submit:
            return visit(&ISubmitHandler::OnSubmit);
        case EventTriggerType::Cancel:
        default:
            return visit(&ICancelHandler::OnCancel);
    }
}

// Used only inside decltype, to recover the handler interface from a member pointer.
template <typename H, typename D>
constexpr H* HandlerOf(void (H::*)(D&)) {
    return nullptr;
}

// Guards the static_cast in Each: Move needs axis data, the selection and submit kinds take the
// base type, and the remaining kinds need pointer data. A mismatch makes Execute return false
// instead of calling a handler with the wrong type.
bool DataFits(EventTriggerType kind, BaseEventData& data) {
    switch (kind) {
        case EventTriggerType::UpdateSelected:
        case EventTriggerType::Select:
        case EventTriggerType::Deselect:
        case EventTriggerType::Submit:
        case EventTriggerType::Cancel:
            return true;
        case EventTriggerType::Move:
            return dynamic_cast<AxisEventData*>(&data) != nullptr;
        default:
            return dynamic_cast<PointerEventData*>(&data) != nullptr;
    }
}

// Climbs from `a` until an ancestor also holds `b`. For two buttons in one panel that is the
// panel. Null when either is null or they share no ancestor, and Hover then walks the whole chain.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b)
        return nullptr;
    for (Transform* t = a->transform(); t; t = t->Parent()) {
        if (b->transform()->IsChildOf(t))
            return t->gameObject();
    }
    return nullptr;
}

// True when `l` lies in front of `r`. Hits of different raycasters are first ranked by camera
// depth, if both have a camera, then by the raycasters' priorities; after that the hits' own
// sorting values decide. An overlay canvas with order 30000 thus beats one with order 0 before
// layers or distances are looked at.
bool RaycastFirst(const RaycastResult& l, const RaycastResult& r) {
    BaseRaycaster* lm = l.module.Get();
    BaseRaycaster* rm = r.module.Get();
    if (lm != rm && lm && rm) {
        const Camera* lc = lm->eventCamera();
        const Camera* rc = rm->eventCamera();
        if (lc && rc && lc->depth() != rc->depth())
            return lc->depth() > rc->depth();
        if (lm->sortOrderPriority() != rm->sortOrderPriority())
            return lm->sortOrderPriority() > rm->sortOrderPriority();
        if (lm->renderOrderPriority() != rm->renderOrderPriority())
            return lm->renderOrderPriority() > rm->renderOrderPriority();
    }
    if (l.sortingLayer != r.sortingLayer)
        return l.sortingLayer > r.sortingLayer;
    if (l.sortingOrder != r.sortingOrder)
        return l.sortingOrder > r.sortingOrder;
    // Depths are compared only between hits of the same raycaster.
    if (l.depth != r.depth && lm == rm)
        return l.depth > r.depth;
    if (l.distance != r.distance)
        return l.distance < r.distance;
    // The last resort is the order in which the hits were collected.
    return l.index < r.index;
}

}  // namespace

// The names are indexed by the enum's value, so the table must keep the enum's order. A value out
// of range gives an empty string, not null.
const char* EventKindName(EventTriggerType kind) {
    static const char* const names[kEventKindCount] = {"PointerEnter",
                                                       "PointerExit",
                                                       "PointerDown",
                                                       "PointerUp",
                                                       "PointerClick",
                                                       "Drag",
                                                       "Drop",
                                                       "Scroll",
                                                       "UpdateSelected",
                                                       "Select",
                                                       "Deselect",
                                                       "Move",
                                                       "InitializePotentialDrag",
                                                       "BeginDrag",
                                                       "EndDrag",
                                                       "Submit",
                                                       "Cancel"};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kEventKindCount ? names[i] : "";
}

// --- data

BaseEventData::BaseEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}

GameObject* BaseEventData::selectedObject() const {
    EventSystem* es = eventSystem();
    return es ? es->currentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(GameObject* object) {
    if (EventSystem* es = eventSystem())
        es->SetSelectedGameObject(object);
}

Camera* PointerEventData::enterEventCamera() const {
    BaseRaycaster* m = pointerCurrentRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

Camera* PointerEventData::pressEventCamera() const {
    // Taken from the raycast of the press, so it stays the same while a drag passes over objects
    // seen by another camera.
    BaseRaycaster* m = pointerPressRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

// --- dispatch

bool ExecuteEvents::Execute(GameObject* target, BaseEventData& data, EventTriggerType kind) {
    // Null, dead targets and unfitting data all give false, so callers can pass the result of
    // Ref::Get unchecked.
    if (!target || !target->IsAlive() || !DataFits(kind, data))
        return false;
    return ForKind(kind, [&](auto method) { return Each(*target, data, method); });
}

bool ExecuteEvents::CanHandleEvent(const GameObject* object, EventTriggerType kind) {
    if (!object || !object->IsAlive())
        return false;
    // The lambda never calls the method; it needs only the interface type that the kind stands
    // for.
    return ForKind(kind, [&](auto method) {
        using H = std::remove_pointer_t<decltype(HandlerOf(method))>;
        return Has<H>(*object);
    });
}

// Finds the nearest object, starting with `object` itself, that is active and has a usable
// handler. A hit on a label inside a button thus resolves to the button when the label handles
// nothing.
GameObject* ExecuteEvents::GetEventHandler(EventTriggerType kind, GameObject* object) {
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->Parent()) {
        GameObject* candidate = t->gameObject();
        if (candidate && candidate->ActiveInHierarchy() && CanHandleEvent(candidate, kind))
            return candidate;
    }
    return nullptr;
}

// Sends the event to the nearest handler only and does not climb past it. Returns that handler, or
// null when there is none; Handle uses this to remember what was pressed.
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, BaseEventData& data, EventTriggerType kind) {
    GameObject* handler = GetEventHandler(kind, root);
    if (handler)
        Execute(handler, data, kind);
    return handler;
}

// --- raycasters

int BaseRaycaster::sortOrderPriority() const {
    // The lowest rank, so a raycaster that does not override this lies behind those that report an
    // order.
    return INT_MIN;
}

int BaseRaycaster::renderOrderPriority() const {
    return INT_MIN;
}

void BaseRaycaster::OnEnable() {
    auto& list = S().raycasters;
    // Removing any earlier entry first prevents duplicates and moves this raycaster to the end;
    // dead entries are swept out on the way.
    std::erase_if(list, [this](const Ref<BaseRaycaster>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
}

void BaseRaycaster::OnDisable() {
    std::erase_if(S().raycasters, [this](const Ref<BaseRaycaster>& r) { return !r || r.Get() == this; });
}

// Returns a separate list, so a raycaster may be enabled or disabled while the caller iterates.
std::vector<BaseRaycaster*> BaseRaycaster::All() {
    std::vector<BaseRaycaster*> out;
    for (auto& r : S().raycasters) {
        if (BaseRaycaster* live = r.Get(); live && live->IsActiveAndEnabled())
            out.push_back(live);
    }
    return out;
}

Canvas* GraphicRaycaster::canvas() const {
    return GetComponent<Canvas>();
}

Camera* GraphicRaycaster::eventCamera() const {
    const Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    const Canvas* c = canvas();
    // Only canvases under an overlay root report their order here. Others tie at INT_MIN and are
    // told apart by the later tests of RaycastFirst.
    if (c && c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay)
        return c->EffectiveSortingOrder();
    return INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const {
    return sortOrderPriority();
}

namespace {
// Gathers graphics depth first, an object's own before its children's, and passes over inactive
// branches.
void CollectGraphics(Transform& t, const Canvas* canvas, std::vector<UI::Graphic*>& out) {
    GameObject* object = t.gameObject();
    if (!object || !object->ActiveInHierarchy())
        return;
    // Marks where this object's graphics begin. A nested canvas may come after a graphic in the
    // component order, and cutting back to the mark removes what was already added for this
    // object.
    const size_t mark = out.size();
    for (int i = 0, n = object->ComponentCount(); i < n; ++i) {
        Component* c = object->GetComponentAt(i);
        if (!c || !c->IsAlive())
            continue;
        // The starting object carries `canvas` itself, which must not end the walk. A disabled
        // nested canvas does not end it either, so its graphics are collected here.
        if (auto* nested = dynamic_cast<Canvas*>(c); nested && nested != canvas && nested->Enabled()) {
            out.resize(mark);
            return;  // a nested canvas's graphics are its own raycaster's
        }
        if (auto* g = dynamic_cast<UI::Graphic*>(c))
            out.push_back(g);
    }
    for (int i = 0; i < t.ChildCount(); ++i) {
        if (Transform* child = t.GetChild(i))
            CollectGraphics(*child, canvas, out);
    }
}
}  // namespace

void GraphicRaycaster::Raycast(PointerEventData& data, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->IsActiveAndEnabled())
        return;
    Camera* camera = eventCamera();
    std::vector<UI::Graphic*> graphics;
    CollectGraphics(*c->transform(), c, graphics);
    struct Candidate {
        UI::Graphic* graphic;
        int depth;
    };
    std::vector<Candidate> hits;
    for (UI::Graphic* g : graphics) {
        const CanvasRenderer* renderer = g->canvasRenderer();
        if (!g->raycastTarget() || !g->IsActive() || g->depth() < 0 || (renderer && renderer->cull()))
            continue;
        // The rectangle test comes first; only graphics that pass it are asked through their own
        // Raycast.
        const RectTransform* rt = g->rectTransform();
        if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(*rt, data.position, camera))
            continue;
        if (!g->Raycast(data.position, camera))
            continue;
        hits.push_back({g, g->depth()});
    }
    // Higher depth first; equal depths keep the order of collection.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Candidate& a, const Candidate& b) { return a.depth > b.depth; });
    for (const Candidate& h : hits) {
        const Transform* gt = h.graphic->transform();
        float distance = 0;
        Vector3 world;
        if (camera) {
            const Vector3 forward = camera->transform()->Rotation() * Vector3{0, 0, 1};
            const Vector3 facing = gt->Rotation() * Vector3{0, 0, 1};
            // The dot product is positive when the graphic faces the same way as the camera looks.
            // Zero or less means it is seen edge on or from behind.
            if (ignoreReversedGraphics && Vector3::Dot(forward, facing) <= 0)
                continue;
            const Ray ray = camera->ScreenPointToRay({data.position.x, data.position.y, 0});
            const Vector3 normal = facing;
            const float denom = Vector3::Dot(normal, ray.direction);
            // Intersects the ray with the graphic's plane: the offset to the plane along the
            // normal, divided by the ray's progress along it. From z -10 looking along +z, a
            // graphic at z 5 gives 15 / 1 = 15. A ray parallel to the plane counts as distance 0,
            // and a plane behind the origin is dropped.
            distance = denom != 0 ? Vector3::Dot(gt->Position() - ray.origin, normal) / denom : 0;
            if (distance < 0)
                continue;
            world = ray.origin + ray.direction * distance;
        } else {
            world = {data.position.x, data.position.y, gt->Position().z};
        }
        RaycastResult r;
        r.gameObject = Ref<GameObject>(h.graphic->gameObject());
        r.module = Ref<BaseRaycaster>(this);
        r.distance = distance;
        // `results` is shared by all raycasters of one RaycastAll, so the index keeps counting
        // across them and is a unique tie-breaker.
        r.index = static_cast<int>(results.size());
        r.depth = h.depth;
        r.sortingLayer = c->sortingLayerID();
        r.sortingOrder = c->EffectiveSortingOrder();
        r.worldPosition = world;
        r.worldNormal = gt->Rotation() * Vector3{0, 0, -1};
        r.screenPosition = data.position;
        results.push_back(r);
    }
}

Camera* Physics2DRaycaster::eventCamera() const {
    return GetComponent<Camera>();
}

// Treats each collider as lying in the plane of its z position, finds where the pointer's ray
// crosses that plane and tests the collider at that x and y. Hits are added nearest first.
void Physics2DRaycaster::Raycast(PointerEventData& data, std::vector<RaycastResult>& results) {
    Camera* camera = eventCamera();
    if (!camera)
        return;
    const Ray ray = camera->ScreenPointToRay({data.position.x, data.position.y, 0});
    if (ray.direction.z == 0)
        return;  // the ray runs along the colliders' planes
    const float range = camera->farClipPlane() - camera->nearClipPlane();
    // A layer must be in both masks. Layer 5, for instance, is tested with 1u << 5, which is 32;
    // the `& 31` below keeps the shift within the 32 bits.
    const uint32_t mask = static_cast<uint32_t>(eventMask) & static_cast<uint32_t>(camera->cullingMask());
    struct Hit {
        Collider2D* collider;
        float distance;
        Vector3 world;
    };
    std::vector<Hit> hits;
    for (Collider2D* collider : Collider2D::All()) {
        GameObject* object = collider->gameObject();
        if (!object || (mask & (1u << (object->Layer() & 31))) == 0)
            continue;
        // With the ray starting at z -10 and a direction z of 1, a collider at z 0 is 10 away. The
        // zero check above protects this division.
        const float distance = (collider->transform()->Position().z - ray.origin.z) / ray.direction.z;
        // Written as a negation so that a NaN distance is rejected as well.
        if (!(distance >= 0 && distance <= range))
            continue;
        const Vector3 world = ray.origin + ray.direction * distance;
        if (collider->OverlapPoint({world.x, world.y}))
            hits.push_back({collider, distance, world});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    for (const Hit& hit : hits) {
        RaycastResult r;
        r.gameObject = Ref<GameObject>(hit.collider->gameObject());
        r.module = Ref<BaseRaycaster>(this);
        r.distance = hit.distance;
        r.index = static_cast<int>(results.size());
        // Sorting values come from a renderer on the collider's object; without one the result
        // keeps its defaults.
        if (const Renderer* renderer = hit.collider->GetComponent<Renderer>()) {
            r.sortingLayer = renderer->sortingLayerID();
            r.sortingOrder = renderer->sortingOrder();
        }
        r.worldPosition = hit.world;
        r.worldNormal = -ray.direction;
        r.screenPosition = data.position;
        results.push_back(r);
    }
}

// Entries run in list order, and several may share a kind. The callback gets a pointer to the
// caller's data, to be used during the call only.
void EventTrigger::Fire(EventTriggerType kind, BaseEventData& data) {
    for (const Entry& e : triggers) {
        if (e.eventID == kind)
            e.callback.Invoke(&data);
    }
}

// --- the event system

EventSystem* EventSystem::current() {
    auto& list = S().systems;
    // Searched from the back, so the system enabled last wins, and disabling it hands control to
    // the one before.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (EventSystem* live = it->Get(); live && live->IsActiveAndEnabled())
            return live;
    }
    return nullptr;
}

void EventSystem::OnEnable() {
    auto& list = S().systems;
    std::erase_if(list, [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
}

void EventSystem::OnDisable() {
    std::erase_if(S().systems, [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
}

void EventSystem::Update() {
    // Only the current system works through its input; events injected into another one stay
    // queued until it becomes current.
    if (current() == this)
        Process();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    // A nested request is dropped, not postponed, which keeps two handlers from passing the
    // selection back and forth without end.
    if (selecting_)
        return;  // a select or deselect handler changing the selection again
    if (object == selected_.Get())
        return;
    selecting_ = true;
    BaseEventData data(this);
    GameObject* old = selected_.Get();
    // Deselect is sent while selected_ still names the old object, and Select after it names the
    // new one. Null just clears the selection.
    if (old)
        ExecuteEvents::Execute(old, data, EventTriggerType::Deselect);
    selected_ = Ref<GameObject>(object);
    if (object)
        ExecuteEvents::Execute(object, data, EventTriggerType::Select);
    selecting_ = false;
}

void EventSystem::RaycastAll(PointerEventData& data, std::vector<RaycastResult>& results) {
    results.clear();
    for (BaseRaycaster* r : BaseRaycaster::All())
        r->Raycast(data, results);
    // Sorts across all raycasters, so the first result is the one in front. The caller's vector is
    // emptied at the start, not appended to.
    std::stable_sort(results.begin(), results.end(), RaycastFirst);
}

// Answers from the last processed input: a move injected just now counts only after the next
// Process. Unknown pointer ids give false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second->pointerEnter;
}

// Like the other injecting calls, this only queues; handlers run later, from Process.
void EventSystem::PointerDown(int pointerId, Vector2 position, PointerEventData::InputButton button) {
    queue_.push_back({Injected::Kind::Down, pointerId, position, button, {}});
}

void EventSystem::PointerMove(int pointerId, Vector2 position) {
    // Left is a filler here and in PointerUp, since Handle reads the button only for Down and
    // Scroll.
    queue_.push_back({Injected::Kind::Move, pointerId, position, PointerEventData::InputButton::Left, {}});
}

void EventSystem::PointerUp(int pointerId, Vector2 position) {
    queue_.push_back({Injected::Kind::Up, pointerId, position, PointerEventData::InputButton::Left, {}});
}

void EventSystem::Scroll(int pointerId, Vector2 position, Vector2 delta) {
    queue_.push_back(
        {Injected::Kind::Scroll, pointerId, position, PointerEventData::InputButton::Left, delta});
}

PointerEventData* EventSystem::GetPointerData(int pointerId) {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

// Creates the state on a pointer's first event and reuses it later, which is how a release knows
// what was pressed. The data is held by pointer, so its address stays put when the container
// grows.
PointerEventData& EventSystem::Data(int pointerId) {
    auto& slot = pointers_[pointerId];
    if (!slot) {
        slot = std::make_unique<PointerEventData>(this);
        slot->pointerId = pointerId;
    }
    return *slot;
}

// Runs one frame of events: UpdateSelected for the selection, the queued input in order, then the
// keys. A handler may destroy this system, so `self` is tested before each further step.
void EventSystem::Process() {
    Ref<EventSystem> self(this);
    if (GameObject* selected = selected_.Get()) {
        BaseEventData data(this);
        ExecuteEvents::Execute(selected, data, EventTriggerType::UpdateSelected);
    }
    // The queue is taken out before the loop, so input injected by a handler waits for the next
    // call. The clear puts the moved-from container into a known empty state.
    auto queue = std::move(queue_);
    queue_.clear();
    for (const Injected& input : queue) {
        if (!self)
            return;
        Handle(input);
    }
    if (self)
        SendKeys();
}

void EventSystem::SendKeys() {
    GameObject* selected = selected_.Get();
    if (!selected)
        return;
    AxisEventData axis(this);
    // One direction per call: with several arrows pressed in the same frame, left wins over right,
    // up and down.
    if (Input::GetKeyDown(KeyCode::LeftArrow))
        axis.moveVector = {-1, 0}, axis.moveDir = MoveDirection::Left;
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        axis.moveVector = {1, 0}, axis.moveDir = MoveDirection::Right;
    else if (Input::GetKeyDown(KeyCode::UpArrow))
        axis.moveVector = {0, 1}, axis.moveDir = MoveDirection::Up;
    else if (Input::GetKeyDown(KeyCode::DownArrow))
        axis.moveVector = {0, -1}, axis.moveDir = MoveDirection::Down;
    if (axis.moveDir != MoveDirection::None)
        ExecuteEvents::Execute(selected, axis, EventTriggerType::Move);
    BaseEventData data(this);
    // The selection is read again, because a Move handler may have shifted it. Submit and Cancel
    // then go to the newly selected object.
    if (Input::GetKeyDown(KeyCode::Return) && selected_.Get())
        ExecuteEvents::Execute(selected_.Get(), data, EventTriggerType::Submit);
    if (Input::GetKeyDown(KeyCode::Escape) && selected_.Get())
        ExecuteEvents::Execute(selected_.Get(), data, EventTriggerType::Cancel);
}

// Moves the hover from the old object to `enter`. Exit goes up from the old one and Enter up from
// the new one, both stopping below their common ancestor: going from one button to its neighbour
// in a panel sends Exit to the first and Enter to the second, and the panel hears nothing.
void EventSystem::Hover(PointerEventData& data, GameObject* enter) {
    // With nothing under the pointer, or no live previous target, the whole recorded chain gets
    // Exit. That covers a hovered object that was destroyed: its ancestors are still in `hovered`.
    if (!enter || !data.pointerEnter) {
        // A copy, because the handlers receive `data` and may change the list.
        auto hovered = data.hovered;
        for (auto& h : hovered)
            ExecuteEvents::Execute(h.Get(), data, EventTriggerType::PointerExit);
        data.hovered.clear();
        if (!enter) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.Get() == enter && enter)
        return;
    GameObject* root = CommonRoot(data.pointerEnter.Get(), enter);
    if (GameObject* old = data.pointerEnter.Get()) {
        for (Transform* t = old->transform(); t; t = t->Parent()) {
            // When `enter` is a child of the old object, the old object is itself the root, so the
            // loop ends at once and only the objects below it get Enter.
            GameObject* o = t->gameObject();
            if (o == root)
                break;
            ExecuteEvents::Execute(o, data, EventTriggerType::PointerExit);
            std::erase_if(data.hovered, [o](const Ref<GameObject>& h) { return !h || h.Get() == o; });
        }
    }
    data.pointerEnter = Ref<GameObject>(enter);
    for (Transform* t = enter->transform(); t; t = t->Parent()) {
        GameObject* o = t->gameObject();
        if (o == root)
            break;
        ExecuteEvents::Execute(o, data, EventTriggerType::PointerEnter);
        data.hovered.emplace_back(o);
    }
}

// Starts the drag once the pointer is far enough from the press, then sends Drag for each
// movement. BeginDrag and the first Drag come from the same input event.
void EventSystem::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.Get();
    if (!drag || !data.IsPointerMoving())
        return;
    if (!data.dragging) {
        const Vector2 d = data.pressPosition - data.position;
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares, which avoids a root. With a threshold of 10, an offset of (6, 8) gives
        // 36 + 64 = 100 and just starts the drag.
        if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= threshold * threshold) {
            ExecuteEvents::Execute(drag, data, EventTriggerType::BeginDrag);
            data.dragging = true;
            // A press that turned into a drag never clicks.
            data.eligibleForClick = false;
        }
    }
    if (data.dragging) {
        // When press and drag belong to different objects, such as a button inside a scrolling
        // area, the pressed one gets its PointerUp now. Clearing pointerPress keeps the release
        // from sending it a second one.
        if (data.pointerPress && data.pointerPress.Get() != data.pointerDrag.Get()) {
            ExecuteEvents::Execute(data.pointerPress.Get(), data, EventTriggerType::PointerUp);
            data.pointerPress = nullptr;
            data.rawPointerPress = nullptr;
        }
        // Read again from `data`, since a handler above may have destroyed or replaced the target;
        // Execute ignores null.
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventTriggerType::Drag);
    }
}

// Brings the pointer's state up to date, raycasts at the new position, and then sends the events
// of the input's kind.
void EventSystem::Handle(const Injected& input) {
    PointerEventData& data = Data(input.pointerId);
    // The pointer position follows the injected touch, as on a device.
    Input::SetMousePosition({input.position.x, input.position.y, 0});
    data.Reset();
    // Has to be taken before the position is overwritten: from (100, 50) to (110, 45) the delta is
    // (10, -5).
    data.delta = input.position - data.position;
    data.position = input.position;
    // Moves and the release belong to the press: they keep its button.
    if (input.kind == Injected::Kind::Down || input.kind == Injected::Kind::Scroll)
        data.button = input.button;
    data.scrollDelta = input.kind == Injected::Kind::Scroll ? input.scroll : Vector2{};
    std::vector<RaycastResult> results;
    RaycastAll(data, results);
    // An empty result replaces the old raycast too, so `over` is null and the hover can end.
    data.pointerCurrentRaycast = results.empty() ? RaycastResult{} : results.front();
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();

    switch (input.kind) {
        case Injected::Kind::Down: {
            // Hover comes first, so an object gets PointerEnter before PointerDown, even for a
            // touch that never moved there.
            Hover(data, over);
            data.eligibleForClick = true;
            // The jump from the pointer's previous position is not a movement of this press.
            data.delta = {};
            data.dragging = false;
            data.useDragThreshold = true;
            data.pressPosition = data.position;
            data.pointerPressRaycast = data.pointerCurrentRaycast;
            GameObject* selectable = ExecuteEvents::GetEventHandler(EventTriggerType::Select, over);
            // Pressing anything that does not resolve to the selected object clears the selection.
            // A press on a child of the selected object keeps it, as long as the child takes no
            // Select itself.
            if (selectable != selected_.Get())
                SetSelectedGameObject(nullptr);
            GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, data, EventTriggerType::PointerDown);
            // An object that handles only clicks still has to be remembered as pressed, or the
            // release could not match it.
            if (!pressed)
                pressed = ExecuteEvents::GetEventHandler(EventTriggerType::PointerClick, over);
            const float now = static_cast<float>(Time::RealtimeSinceStartup());
            // Counts quick repeats on one object, measured from press to press. Presses at 2.0 and
            // 2.2 seconds give counts 1 and 2; the next at 2.6 is 0.4 later and starts again at 1.
            if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < 0.3f)
                ++data.clickCount;
            else
                data.clickCount = 1;
            data.clickTime = now;
            data.pointerPress = Ref<GameObject>(pressed);
            data.rawPointerPress = Ref<GameObject>(over);
            data.lastPress = Ref<GameObject>(pressed);
            // The drag target is fixed at the press, so it keeps receiving Drag wherever the
            // pointer goes.
            data.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler(EventTriggerType::Drag, over));
            // Sent after useDragThreshold was set above, so the handler can turn the threshold off
            // for this press.
            if (GameObject* drag = data.pointerDrag.Get())
                ExecuteEvents::Execute(drag, data, EventTriggerType::InitializePotentialDrag);
            break;
        }
        case Injected::Kind::Move:
            Hover(data, over);
            ProcessDrag(data);
            break;
        case Injected::Kind::Up: {
            // The release may itself carry movement. Handling it first can still start a drag,
            // which then rules out the click.
            ProcessDrag(data);
            GameObject* pressed = data.pointerPress.Get();
            if (pressed)
                ExecuteEvents::Execute(pressed, data, EventTriggerType::PointerUp);
            GameObject* clickHandler = ExecuteEvents::GetEventHandler(EventTriggerType::PointerClick, over);
            // A click needs press and release to resolve to the same object, with no drag in
            // between. Otherwise a running drag is dropped on whatever handler lies under the
            // pointer.
            if (pressed && pressed == clickHandler && data.eligibleForClick)
                ExecuteEvents::Execute(pressed, data, EventTriggerType::PointerClick);
            else if (data.pointerDrag && data.dragging)
                ExecuteEvents::ExecuteHierarchy(over, data, EventTriggerType::Drop);
            // EndDrag follows Drop, so the dragged object hears last, when the drop target has
            // already reacted.
            if (data.pointerDrag && data.dragging)
                ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventTriggerType::EndDrag);
            data.eligibleForClick = false;
            data.pointerPress = nullptr;
            data.rawPointerPress = nullptr;
            data.dragging = false;
            data.pointerDrag = nullptr;
            // This case has not updated the hover yet. Passing null first makes the whole old
            // chain leave and the whole new one enter, shared ancestors included.
            if (over != data.pointerEnter.Get()) {
                Hover(data, nullptr);
                Hover(data, over);
            }
            break;
        }
        case Injected::Kind::Scroll:
            Hover(data, over);
            // The scroll goes to the nearest ancestor that handles it, so a wheel turn over a row
            // reaches the list around it.
            ExecuteEvents::ExecuteHierarchy(over, data, EventTriggerType::Scroll);
            break;
    }
}

void ResetEventSystems() {
    // Empties both lists; a raycaster or system that is still enabled comes back only with its
    // next OnEnable.
    S() = EventState{};
}

}  // namespace Engine::EventSystems
