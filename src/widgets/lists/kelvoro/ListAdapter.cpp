/*
 * Start creates the data helper if there is none, starts the base and schedules the first twelve
 * items; later edits go straight to the helper. Each row is built from the template at its item's
 * own index, or as an empty row when there is none.
 */
#include "widgets/lists/kelvoro/ListAdapter.h"

#include <string>

#include "platform/log/Logger.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"

namespace Kelvoro {

void ListAdapter::Start() {
    if (!Data)
        Data = std::make_shared<Com::Carrowin::Vexa::Util::SimpleDataHelper<MyListItemModel>>(this, true);
    Vexa::Start();
    RetrieveDataAndUpdate(12);
}

void ListAdapter::RetrieveDataAndUpdate(int count) {
    // The Ref and the count are parameters, not captures: a coroutine copies its parameters into
    // its frame, whereas the lambda object is gone by the time the wait ends.
    StartRoutine([](Engine::Ref<ListAdapter> self, int count) -> Engine::Routine {
        co_await Engine::WaitForSeconds{0.5f};
        ListAdapter* adapter = self.Get();
        // The adapter may have been destroyed during the half second. A count of 0 or less stops
        // here, before the cast could turn a negative into a huge size.
        if (!adapter || !adapter->Data || count <= 0)
            co_return;
        adapter->Data->InsertItemsAtEnd(Models(static_cast<size_t>(count)), false);
    }(Engine::Ref<ListAdapter>(this), count));
}

void ListAdapter::AddItemsAt(int index, Models models) {
    // Without a helper an edit is dropped, not queued; the same holds for removing and setting.
    if (Data)
        Data->InsertItems(index, std::move(models), false);
}

void ListAdapter::RemoveItemsFrom(int index, int count) {
    if (Data)
        Data->RemoveItems(index, count, false);
}

void ListAdapter::SetItems(Models models) {
    if (Data)
        Data->ResetItems(std::move(models), false);
}

std::shared_ptr<MyListItemViewsHolder> ListAdapter::CreateTypedViewsHolder(int itemIndex) {
    auto vh = std::make_shared<MyListItemViewsHolder>();
    const auto& templates = _Params.MultiplePrefabs;
    Engine::RectTransform* prefab = itemIndex >= 0 && itemIndex < static_cast<int>(templates.size())
                                        ? templates[static_cast<size_t>(itemIndex)].Get()
                                        : nullptr;
    if (prefab) {
        vh->Init(prefab->gameObject(), itemIndex, true, true);
        return vh;
    }
    // One flag covers both messages, so an adapter logs a missing template only once however many
    // rows lack one.
    if (!reportedMissing_) {
        reportedMissing_ = true;
        if (templates.empty())
            Engine::Logger::Instance().Error("_Params MultiplePrefabs Length Is: " +
                                             std::to_string(templates.size()));
        else
            Engine::Logger::Instance().Error("ListAdapter: item " + std::to_string(itemIndex) +
                                             " has no template (" + std::to_string(templates.size()) +
                                             " templates); an empty row stands in");
    }
    Engine::RectTransform* row = Engine::RectTransform::CreateObject("EmptyRow", Content());
    const float size = _Params.DefaultItemSize;
    // The default size applies along the scroll axis only: 60 gives (60, 0) in a horizontal list
    // and (0, 60) in a vertical one.
    row->SetSizeDelta(_Params.IsHorizontal() ? Engine::Vector2{size, 0} : Engine::Vector2{0, size});
    // This row bypasses Init, so its root and index are set by hand.
    vh->root = row;
    vh->SetItemIndex(itemIndex);
    return vh;
}

}  // namespace Kelvoro
