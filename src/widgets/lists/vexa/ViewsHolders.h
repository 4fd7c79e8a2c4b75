// Views holders: one row's objects. A holder is made from a template (a copy
// of it becomes the row's `root`), bound to an item index by the adapter, and
// recycled when its row leaves the viewport. Held by shared pointer (scripts
// keep holders they are handed). Main thread only.
#pragma once

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Com::Carrowin::Vexa::Core {

class AbstractViewsHolder {
  public:
    virtual ~AbstractViewsHolder() = default;

    Engine::Ref<Engine::RectTransform> root;

    virtual int ItemIndex() const { return itemIndex_; }
    virtual void SetItemIndex(int index) { itemIndex_ = index; }
    // Makes a copy of `rootTemplate` (under the template's parent), takes its
    // rectangle as `root`, activates it when asked, sets the item index and
    // collects the views when asked.
    virtual void Init(Engine::GameObject* rootTemplate, int itemIndex, bool activateRootGameObject = true,
                      bool callCollectViews = true);
    void Init(Engine::RectTransform* rootTemplate, int itemIndex, bool activateRootGameObject = true,
              bool callCollectViews = true);
    virtual void CollectViews() {}
    // Marks the root's layout for rebuild.
    virtual void MarkForRebuild();
    virtual void ShiftIndex(int shift, int modulo);

  protected:
    AbstractViewsHolder() = default;
    int itemIndex_ = -1;
};

class VexaCore;

class BaseItemViewsHolder : public AbstractViewsHolder {
  public:
    BaseItemViewsHolder() = default;
    int itemIndexInView = -1;
    virtual void ShiftIndexInView(int shift, int modulo);
    virtual std::string ToString() const;

  private:
    friend class VexaCore;
    // False from its making by the adapter until its create callback ran.
    bool announced_ = true;
};

}  // namespace Com::Carrowin::Vexa::Core
