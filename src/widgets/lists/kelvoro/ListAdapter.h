// The Kelvoro fixed-template list: item index i is always built from the i-th
// template of `MultiplePrefabs`; its models have no fields, and it fills
// itself with 12 items half a second after it starts. An item without a
// template (or a list without templates, reported with "_Params
// MultiplePrefabs Length Is: " and the count) gets an empty row of the
// default size, logged once, so the list stays consistent. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/vexa/DataHelpers.h"
#include "widgets/lists/vexa/Vexa.h"

namespace Kelvoro {

class MyListParams : public Com::Carrowin::Vexa::Core::BaseParams {
  public:
    std::vector<Engine::Ref<Engine::RectTransform>> MultiplePrefabs;
};

class MyListItemViewsHolder : public Com::Carrowin::Vexa::Core::BaseItemViewsHolder {};

class MyListItemModel {};

class ListAdapter : public Com::Carrowin::Vexa::Core::Vexa<MyListParams, MyListItemViewsHolder> {
  public:
    using Models = std::vector<std::shared_ptr<MyListItemModel>>;

    std::shared_ptr<Com::Carrowin::Vexa::Util::SimpleDataHelper<MyListItemModel>> Data;

    void AddItemsAt(int index, Models models);
    void RemoveItemsFrom(int index, int count);
    void SetItems(Models models);
    // After 0.5 s appends `count` empty entries at the end.
    void RetrieveDataAndUpdate(int count);

    void Start() override;

  protected:
    std::shared_ptr<MyListItemViewsHolder> CreateTypedViewsHolder(int itemIndex) override;
    void UpdateTypedViewsHolder(MyListItemViewsHolder&) override {}

  private:
    bool reportedMissing_ = false;
};

}  // namespace Kelvoro
