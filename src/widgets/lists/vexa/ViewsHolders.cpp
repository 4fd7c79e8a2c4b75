/*
 * Turns a row template into a live row and keeps its indices current. Init copies the template,
 * then stores root, then the item index, then lets CollectViews look up the views. Later shifts
 * renumber the existing row in place, and both index kinds share one wrapping helper.
 */
#include "widgets/lists/vexa/ViewsHolders.h"

#include <cstdint>

#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Layout.h"

namespace Com::Carrowin::Vexa::Core {

namespace {

// index + shift as 32-bit arithmetic wraps it (the sum taken in 64 bits, so
// nothing overflows), then brought into 0..modulo-1 when modulo is positive.
int Shifted(int index, int shift, int modulo) {
    const int64_t sum = static_cast<int64_t>(index) + shift;
    int64_t next = static_cast<int32_t>(static_cast<uint32_t>(sum));
    // C++ remainders keep the dividend's sign, hence the second step: index 0, shift -1, modulo 5
    // gives -1, then 4. With modulo zero or below, the result may stay negative.
    if (modulo > 0)
        next = ((next % modulo) + modulo) % modulo;
    return static_cast<int>(next);
}

}  // namespace

void AbstractViewsHolder::Init(Engine::GameObject* rootTemplate, int itemIndex, bool activateRootGameObject,
                               bool callCollectViews) {
    if (!rootTemplate)
        throw std::invalid_argument("AbstractViewsHolder.Init: the row template is null");
    Engine::GameObject* copy = Engine::Object::Instantiate(rootTemplate, rootTemplate->transform()->Parent());
    if (!copy)
        throw std::runtime_error("AbstractViewsHolder.Init: the row template could not be copied");
    root = Engine::RectTransform::Ensure(*copy);
    if (activateRootGameObject)
        copy->SetActive(true);
    // Root and index are set before CollectViews, so an override can use both.
    SetItemIndex(itemIndex);
    if (callCollectViews)
        CollectViews();
}

void AbstractViewsHolder::Init(Engine::RectTransform* rootTemplate, int itemIndex,
                               bool activateRootGameObject, bool callCollectViews) {
    // A null template is passed on as null, so the other overload throws instead of this one
    // dereferencing it.
    Init(rootTemplate ? rootTemplate->gameObject() : nullptr, itemIndex, activateRootGameObject,
         callCollectViews);
}

void AbstractViewsHolder::MarkForRebuild() {
    if (Engine::RectTransform* r = root.Get())
        Engine::UI::LayoutRebuilder::MarkLayoutForRebuild(r);
}

void AbstractViewsHolder::ShiftIndex(int shift, int modulo) {
    // Uses the virtual accessors, so an override of either takes part in the shift.
    SetItemIndex(Shifted(ItemIndex(), shift, modulo));
}

void BaseItemViewsHolder::ShiftIndexInView(int shift, int modulo) {
    itemIndexInView = Shifted(itemIndexInView, shift, modulo);
}

std::string BaseItemViewsHolder::ToString() const {
    return "BaseItemViewsHolder(item " + std::to_string(ItemIndex()) + ", in view " +
           std::to_string(itemIndexInView) + ")";
}

}  // namespace Com::Carrowin::Vexa::Core
