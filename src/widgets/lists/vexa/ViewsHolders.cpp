#include "widgets/lists/vexa/ViewsHolders.h"

#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Layout.h"

namespace Com::Carrowin::Vexa::Core {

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
    SetItemIndex(itemIndex);
    if (callCollectViews)
        CollectViews();
}

void AbstractViewsHolder::Init(Engine::RectTransform* rootTemplate, int itemIndex,
                               bool activateRootGameObject, bool callCollectViews) {
    Init(rootTemplate ? rootTemplate->gameObject() : nullptr, itemIndex, activateRootGameObject,
         callCollectViews);
}

void AbstractViewsHolder::MarkForRebuild() {
    if (Engine::RectTransform* r = root.Get())
        Engine::UI::LayoutRebuilder::MarkLayoutForRebuild(r);
}

void AbstractViewsHolder::ShiftIndex(int shift, int modulo) {
    int next = ItemIndex() + shift;
    if (modulo > 0)
        next = ((next % modulo) + modulo) % modulo;
    SetItemIndex(next);
}

void BaseItemViewsHolder::ShiftIndexInView(int shift, int modulo) {
    itemIndexInView += shift;
    if (modulo > 0)
        itemIndexInView = ((itemIndexInView % modulo) + modulo) % modulo;
}

std::string BaseItemViewsHolder::ToString() const {
    return "BaseItemViewsHolder(item " + std::to_string(ItemIndex()) + ", in view " +
           std::to_string(itemIndexInView) + ")";
}

}  // namespace Com::Carrowin::Vexa::Core
