/*
 * Collects canvas elements that asked for a rebuild and runs them in two passes, layout first and
 * then graphics. Registration puts an element into a queue and a matching set that turns
 * duplicates away; PerformUpdate takes each queue over whole, walks it stage by stage and ends
 * with the completion calls. Both queues live in one function-local static, without locking.
 */
#include "platform/ui/CanvasUpdateRegistry.h"

#include <algorithm>
#include <unordered_set>

#include "platform/log/Logger.h"
#include "platform/scene/Transform.h"

namespace Engine {

namespace {

struct Queues {
    std::vector<CanvasUpdateRegistry::Entry> layout;
    std::vector<CanvasUpdateRegistry::Entry> graphic;
    std::unordered_set<const ICanvasElement*> inLayout;
    std::unordered_set<const ICanvasElement*> inGraphic;
    bool rebuildingLayout = false;
    bool rebuildingGraphics = false;
};

Queues& Q() {
    static Queues q;
    return q;
}

// Returns false for null and for an element already waiting. An engine object also gets a Ref, so
// that Valid can notice its destruction before touching the bare pointer.
bool Register(std::vector<CanvasUpdateRegistry::Entry>& queue, std::unordered_set<const ICanvasElement*>& in,
              ICanvasElement* element) {
    if (!element || !in.insert(element).second)
        return false;
    CanvasUpdateRegistry::Entry entry;
    entry.element = element;
    if (auto* object = dynamic_cast<Object*>(element)) {
        entry.object = true;
        entry.life = Ref<Object>(object);
    }
    queue.push_back(std::move(entry));
    return true;
}

int ParentCount(const CanvasUpdateRegistry::Entry& e) {
    int count = 0;
    if (Transform* t = e.element->elementTransform()) {
        for (Transform* p = t->Parent(); p; p = p->Parent())
            ++count;
    }
    return count;
}

template <typename Call>
void Guarded(CanvasUpdateRegistry::Entry& e, const Call& call) {
    if (!e.Valid())
        return;
    // An exception from one element is logged and the others still run. Letting it out would also
    // leave the rebuilding flag set, and PerformUpdate would then return at once from then on.
    try {
        call(*e.element);
    } catch (const std::exception& ex) {
        Logger::Instance().Error(std::string("Canvas update: ") + ex.what());
    }
}

}  // namespace

bool CanvasUpdateRegistry::Entry::Valid() const {
    if (!element || (object && !life))
        return false;
    return !element->IsDestroyed();
}

bool CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
    return Register(Q().layout, Q().inLayout, element);
}

bool CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element) {
    return Register(Q().graphic, Q().inGraphic, element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element) {
    Queues& q = Q();
    // Leaving the set lets the element register again with a fresh entry, while the nulled one
    // fails Valid and is passed over.
    if (q.inLayout.erase(element)) {
        for (auto& e : q.layout) {
            if (e.element == element)
                e.element = nullptr;  // removed in place
        }
    }
    if (q.inGraphic.erase(element)) {
        for (auto& e : q.graphic) {
            if (e.element == element)
                e.element = nullptr;
        }
    }
}

bool CanvasUpdateRegistry::IsRebuildingLayout() {
    return Q().rebuildingLayout;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics() {
    return Q().rebuildingGraphics;
}

void CanvasUpdateRegistry::PerformUpdate() {
    Queues& q = Q();
    if (q.rebuildingLayout || q.rebuildingGraphics)
        return;  // no nested update from a rebuild
    // Swapping the queue out and clearing its set lets elements register while the loops below
    // run.
    std::vector<Entry> layout;
    layout.swap(q.layout);
    q.inLayout.clear();
    // This has to come before the sort, because ParentCount dereferences the element.
    std::erase_if(layout, [](const Entry& e) { return !e.Valid(); });
    // Fewer ancestors go first, and equal counts keep their registration order.
    std::stable_sort(layout.begin(), layout.end(),
                     [](const Entry& a, const Entry& b) { return ParentCount(a) < ParentCount(b); });
    q.rebuildingLayout = true;
    for (int stage = 0; stage <= 2; ++stage) {
        for (auto& e : layout)
            Guarded(e, [stage](ICanvasElement& x) { x.Rebuild(static_cast<CanvasUpdate>(stage)); });
    }
    for (auto& e : layout)
        Guarded(e, [](ICanvasElement& x) { x.LayoutComplete(); });
    q.rebuildingLayout = false;

    // Taken only now, so graphics registered during the layout pass are still rebuilt in this
    // update.
    std::vector<Entry> graphic;
    graphic.swap(q.graphic);
    q.inGraphic.clear();
    q.rebuildingGraphics = true;
    for (int stage = 3; stage <= 4; ++stage) {
        for (auto& e : graphic)
            Guarded(e, [stage](ICanvasElement& x) { x.Rebuild(static_cast<CanvasUpdate>(stage)); });
    }
    for (auto& e : graphic)
        Guarded(e, [](ICanvasElement& x) { x.GraphicUpdateComplete(); });
    q.rebuildingGraphics = false;
}

void CanvasUpdateRegistry::Reset() {
    Q() = Queues{};
}

}  // namespace Engine
