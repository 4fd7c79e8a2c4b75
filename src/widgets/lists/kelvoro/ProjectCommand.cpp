/*
 * Turns script calls into either request events, which handlers elsewhere apply, or direct writes
 * and calls on the adapters it holds. Init hands over the adapters and sets their back link.
 * InitOnce then completes the set-up, or passes it to the entry component while no adapters have
 * been handed over. Per-adapter operations loop over Adapters(), which drops adapters that no
 * longer exist, while the queries and the add and remove checks look only at the first slot. In
 * the other direction, adapters report cell changes here and the command passes them on to its
 * events and to the fill callback.
 */
#include "widgets/lists/kelvoro/ProjectCommand.h"

#include <cmath>
#include <sstream>

#include "platform/log/Logger.h"
#include "platform/math/Mathf.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"

namespace Vexa::Scripts::Demos::Kelvoro {

using Com::Carrowin::Vexa::Core::EVexaState;

namespace {

// The getter and the setter share this one function-local list, built on first use. It comes back
// as a non-const reference because SetSampleImageUrls assigns through it.
std::vector<std::string>& Samples() {
    // Placeholders until the app points them at its content host's sample images.
    static std::vector<std::string> urls = [] {
        std::vector<std::string> out;
        for (int i = 1; i <= 13; ++i)
            out.push_back("http://127.0.0.1/samples/kelvoro_" + std::to_string(i) + ".png");
        return out;
    }();
    return urls;
}

// Default stream formatting: six significant digits and no trailing zeros, so 3.0 prints as "3"
// and 12.3456789 as "12.3457".
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

void Debug(const std::string& line) {
    Engine::Logger::Instance().Info(line);
}

}  // namespace

// The reference stays bound to the shared list: after SetSampleImageUrls it shows the new
// contents, but iterators or elements taken from it earlier are no longer valid.
const std::vector<std::string>& ProjectCommand::SampleImageUrls() {
    return Samples();
}

void ProjectCommand::SetSampleImageUrls(std::vector<std::string> urls) {
    Samples() = std::move(urls);
}

// ---- Initialisation ------------------------------------------------------------------

void ProjectCommand::InitVexa(int count, FillCallback fill) {
    // The callback is stored first because the set-up or the count request may already lead to
    // cell updates, and CellViewsHolderUpdated reads it. On an already initialised command
    // InitAgain returns at once, yet the new callback and count still take effect.
    updateItemAction = std::move(fill);
    InitAgain();
    SetItemChangeNum(count);
}

// Passing false leaves the adapters' own bounds and update callbacks as they are;
// InitAgainCallback overwrites them, even with empty functions.
void ProjectCommand::InitAgain() {
    InitOnce(nullptr, nullptr, false);
}

void ProjectCommand::InitAgainCallback(OutsideBounds outsideBounds, Update update) {
    InitOnce(std::move(outsideBounds), std::move(update), true);
}

// With adapters present the set-up completes here and later calls do nothing. Without them it goes
// to the entry and this function leaves `initialized` false, so a later call can try again.
void ProjectCommand::InitOnce(OutsideBounds outsideBounds, Update update, bool withCallbacks) {
    if (initialized)
        return;
    if (adaptersSet_) {
        // Fired before `initialized` is set, and only when at least one adapter slot exists.
        // PickOnce relies on this moment to load its images ahead of the count request.
        if (!_Adapters.empty() && DrawerInitEvent.HasHandlers())
            DrawerInitEvent.Invoke();
        if (withCallbacks) {
            for (GridExample* adapter : Adapters()) {
                // Copied rather than moved, since several adapters may need the same callbacks.
                adapter->_Params.outsideBoundsCallback = outsideBounds;
                adapter->_Params.updateCallback = update;
            }
        }
        initialized = true;
        if (!withCallbacks)
            Debug("初始化完成");
        return;
    }
    GridViewEntry* entry = gameObject() ? gameObject()->GetComponent<GridViewEntry>() : nullptr;
    // Stored even when null, so a failed lookup also clears an entry found earlier.
    Entry = entry;
    if (!entry)
        return;
    entry->InitAgain(std::move(outsideBounds), std::move(update));
}

// Replaces the previous adapters instead of adding to them, skips null pointers and leaves the
// component disabled whatever its state was before. The adapters count as handed over even if the
// list was empty; First() then still answers null.
void ProjectCommand::Init(const std::vector<GridExample*>& adapters) {
    SetEnabled(true);
    _Adapters.clear();
    for (GridExample* adapter : adapters) {
        if (!adapter)
            continue;
        _Adapters.emplace_back(adapter);
        adapter->Cmd = this;
    }
    adaptersSet_ = true;
    SetEnabled(false);
}

// Builds a new vector, so the loops over it run on a snapshot and a callback that calls Init does
// not disturb them. The pointers are raw and last only as long as their adapters, so fetch them
// afresh instead of keeping them.
std::vector<GridExample*> ProjectCommand::Adapters() const {
    std::vector<GridExample*> live;
    for (const auto& a : _Adapters)
        if (GridExample* one = a.Get())
            live.push_back(one);
    return live;
}

// Looks at the front slot only. If that adapter is gone the answer is null even when later ones
// still live.
GridExample* ProjectCommand::First() const {
    return adaptersSet_ && !_Adapters.empty() ? _Adapters.front().Get() : nullptr;
}

// ---- Counts ---------------------------------------------------------------------------

void ProjectCommand::SetItemChangeNum(int count) {
    // Stored before the event goes out, so a handler that reads ItemChangeNum() sees the new
    // count, and RequestChangeItemCountToSpecified can repeat it later.
    _itemChangeNum = count;
    ItemCountChangeRequested.Invoke(count);
}

void ProjectCommand::RequestChangeItemCountToSpecified() {
    // The stored count is sent first, so handlers of the initialised event run after the count
    // request has been raised.
    ItemCountChangeRequested.Invoke(_itemChangeNum);
    AdaptersInitializedEvent.Invoke();
}

// Goes straight to the first adapter: no request event is raised and the stored count keeps its
// old value.
void ProjectCommand::ResetLibItems(int count) {
    if (GridExample* first = First(); first && first->IsInitialized())
        first->ResetItems(count, false, false);
}

void ProjectCommand::ItemAddNum(bool atTail, int indexItem) {
    GridExample* first = First();
    if (!first)
        return;
    const int count = first->GetItemsCount();
    // An insert position may equal the count, which means the end. With 5 items a tail add asks
    // for index 5, and an explicit index 6 is dropped. The upper limit is two below the largest
    // 32-bit int, which leaves room for the count to grow by one.
    if (atTail)
        indexItem = count;
    if (indexItem >= 0 && AddItemRequested.HasHandlers() && count >= indexItem && count <= 2147483645)
        AddItemRequested.Invoke(indexItem);
}

void ProjectCommand::ItemRemoveNum(bool fromTail, int indexItem) {
    GridExample* first = First();
    if (!first)
        return;
    const int count = first->GetItemsCount();
    // A removal needs an existing item, so the valid range is 0 to count - 1. On an empty list the
    // tail gives -1, which the check below drops.
    if (fromTail)
        indexItem = count - 1;
    if (indexItem >= 0 && RemoveItemRequested.HasHandlers() && indexItem < count)
        RemoveItemRequested.Invoke(indexItem);
}

// ---- Queries --------------------------------------------------------------------------

int ProjectCommand::AdaptersCount() const {
    // Counts slots, including those whose adapter has since been destroyed, so it can exceed the
    // size of Adapters().
    return adaptersSet_ ? static_cast<int>(_Adapters.size()) : 0;
}

double ProjectCommand::ScrollPos() const {
    GridExample* first = First();
    return first && first->IsInitialized() ? first->GetNormalizedPosition() : -1.0;
}

std::shared_ptr<BasicModel> ProjectCommand::GetGridItemWithGetOrCreate(int index) const {
    GridExample* first = First();
    // The range test comes before GetOrCreate, so an index outside the data answers null without
    // reaching the data helper.
    if (!first || !first->LazyData || index < 0 || index >= first->LazyData->Count())
        return nullptr;
    return first->LazyData->GetOrCreate(index);
}

std::vector<std::shared_ptr<CellGroup>> ProjectCommand::GetMyCellViewsHolders() const {
    GridExample* first = First();
    return first ? first->GetMyCellViewsHolders() : std::vector<std::shared_ptr<CellGroup>>{};
}

void ProjectCommand::HandRefreshItems(const std::function<void(Cell)>& callback) const {
    if (!callback)
        return;
    for (const auto& group : GetMyCellViewsHolders()) {
        for (const auto& cell : group->ContainingCellViewsHolders) {
            // Cells that are scaled to zero width or inactive in the hierarchy are passed over;
            // the callback sees only cells that are on show.
            Engine::RectTransform* views = cell->views.Get();
            if (views && views->LocalScale().x > 0 && views->gameObject()->ActiveInHierarchy())
                callback(cell);
        }
    }
}

// ---- Per adapter ------------------------------------------------------------------------

void ProjectCommand::SetRollSpeed(int speed) {
    for (GridExample* a : Adapters())
        a->_Params.effects.maxSpeed = static_cast<float>(speed);
}

void ProjectCommand::StopMove() {
    for (GridExample* a : Adapters())
        a->StopMovement();
}

void ProjectCommand::ItemEffect(float value) {
    // Limited to 0..1 once for all adapters: 1.5 becomes 1 and -0.2 becomes 0.
    const float amount = Engine::Mathf::Clamp01(value);
    for (GridExample* a : Adapters())
        a->_Params.effects.galleryEffectAmount = amount;
}

void ProjectCommand::ItemPadding(int left, int right, int top, int bottom) {
    for (GridExample* a : Adapters())
        a->_Params.groupPadding = {left, right, top, bottom};
}

void ProjectCommand::ContentPadding(int left, int right, int top, int bottom) {
    for (GridExample* a : Adapters())
        a->_Params.ContentPadding = {left, right, top, bottom};
}

void ProjectCommand::SetItemSize(Engine::RectTransform* item, float size) {
    if (!item || !adaptersSet_)
        return;
    // Compares heights only. A difference under 10 is logged and ignored: from height 100, size 95
    // changes nothing, while size 90 or 120 goes on to the adapters.
    const float difference = item->rect().height - size;
    if (std::fabs(difference) < 10) {
        Debug("SetItemSize:" + Number(difference));
        return;
    }
    for (GridExample* a : Adapters()) {
        Debug("SetItemSize:" + Number(size));
        const bool changed = a->HandleSizeChangeRequest(item, size);
        Debug(changed ? "True" : "False");
    }
}

void ProjectCommand::LockOrUnlock(bool locked) {
    for (GridExample* a : Adapters()) {
        // A reference, so the assignments below change the adapter's parameters. Unlocking depends
        // on the current state: Lock becomes Normal, anything else becomes ForbidLock, so a second
        // unlock in a row moves Normal on to ForbidLock.
        EVexaState& state = a->_Params.lockVexaState;
        if (locked)
            state = EVexaState::Lock;
        else
            state = state == EVexaState::Lock ? EVexaState::Normal : EVexaState::ForbidLock;
    }
}

void ProjectCommand::ScrollToGroup(int groupIndex, float normalizedOffsetFromViewportStart,
                                   float normalizedPositionOfItemPivotToUse) {
    for (GridExample* a : Adapters()) {
        if (a->LazyData && a->IsInitialized() && groupIndex < a->LazyData->Count())
            a->ScrollToGroup(groupIndex, normalizedOffsetFromViewportStart,
                             normalizedPositionOfItemPivotToUse);
    }
}

void ProjectCommand::ScrollToItem(int itemIndex, float normalizedOffsetFromViewportStart,
                                  float normalizedPositionOfItemPivotToUse) {
    for (GridExample* a : Adapters()) {
        if (!a->IsInitialized() || itemIndex < 0 || itemIndex >= a->CellsCount())
            continue;
        // The adapter scrolls by group, so the item index is divided down: with 3 cells per group,
        // item 7 lies in group 2. The scroll aligns that whole group, not the single cell.
        const int group = itemIndex / a->_Params.CurrentUsedNumCellsPerGroup();
        a->SmoothScrollTo(group, 0.2f, normalizedOffsetFromViewportStart, normalizedPositionOfItemPivotToUse,
                          nullptr, false);
    }
}

void ProjectCommand::ScrollToEndGroup(float normalizedOffsetFromViewportStart,
                                      float normalizedPositionOfItemPivotToUse) {
    for (GridExample* a : Adapters()) {
        // Nothing to scroll when all groups are already visible. This also stops an empty grid,
        // whose last group index would be -1.
        if (a->IsInitialized() && a->VisibleItemsCount() < a->GroupsCount())
            a->ScrollToGroup(a->GroupsCount() - 1, normalizedOffsetFromViewportStart,
                             normalizedPositionOfItemPivotToUse);
    }
}

void ProjectCommand::DoForAllAdapters(const std::function<void(GridExample*)>& action) {
    if (!action)
        return;
    for (GridExample* a : Adapters())
        action(a);
}

void ProjectCommand::ClearImgUrl() {
    for (GridExample* a : Adapters())
        a->ImgUrl.clear();
}

void ProjectCommand::AddImgUrl(const std::optional<std::vector<std::string>>& urls) {
    // Only an absent list means the samples; a present but empty one appends nothing. Both cases
    // bind by reference, so the list is not copied before the inserts.
    const std::vector<std::string>& add = urls ? *urls : SampleImageUrls();
    for (GridExample* a : Adapters())
        a->ImgUrl.insert(a->ImgUrl.end(), add.begin(), add.end());
}

void ProjectCommand::ClearLuaTableModel() {
    for (GridExample* a : Adapters())
        a->LuaTableModelList.clear();
}

void ProjectCommand::AddLuaTableModel(const ScriptTable* table) {
    for (GridExample* a : Adapters()) {
        a->LuaTableModelList.clear();
        if (table)
            a->LuaTableModelList.push_back(*table);
    }
}

// ---- Cell notices -------------------------------------------------------------------------

void ProjectCommand::CellViewsHolderUpdated(const Cell& cell) {
    if (!cell)
        return;
    // Event handlers run before the fill callback, so the callback has the last word on the cell's
    // contents. The root it receives may be null.
    UpdateCellViewsHolderEvent.Invoke(cell);
    if (updateItemAction)
        updateItemAction(cell->ItemIndex(), cell->root.Get());
}

void ProjectCommand::CellViewHolderCreated(const Cell& cell) {
    if (cell)
        CreatedCellViewsHolderEvent.Invoke(cell);
}

void ProjectCommand::CellViewHolderHided(const Cell& cell) {
    if (cell)
        HideCellViewsHolderEvent.Invoke(cell);
}

// ---- The demonstration ------------------------------------------------------------------

void ProjectCommand::PickOnce() {
    const Engine::Ref<ProjectCommand> self(this);
    // The reference is a parameter, not a capture: parameters are copied into the coroutine's
    // frame, whereas captures live in the lambda object, which is gone once this statement ends.
    // After each wait it is tested again, because the command may have been destroyed meanwhile.
    StartRoutine([](Engine::Ref<ProjectCommand> self) -> Engine::Routine {
        co_await Engine::WaitForSeconds{1.5f};
        if (!self)
            co_return;
        // Must be registered before InitAgain, which raises the event during the call when
        // adapters are present. If the command is already initialised the event does not fire and
        // the image lists stay as they are.
        self->AddDrawerInitEvent([self] {
            if (ProjectCommand* command = self.Get()) {
                command->ClearImgUrl();
                command->AddImgUrl(std::nullopt);
            }
        });
        self->InitAgain();
        self->UpdateCellViewsHolderEvent.Clear();
        self->SetItemChangeNum(20);
        co_await Engine::WaitForSeconds{5.0f};
        if (self)
            self->ScrollToGroup(0, 0, 0);
    }(self));
}

}  // namespace Vexa::Scripts::Demos::Kelvoro
