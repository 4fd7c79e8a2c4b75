/*
 * Shows a long table with a small set of cells that move as the user scrolls. Awake builds the
 * cells from the template, and SetCount sizes the content, places the cells and fills them.
 * OnScrolled then takes the cells that left the view to the other end and fills just those.
 * Between calls m_CellItems[i] stands for item m_FirstIndex + i, and the refresh methods rely on
 * this to find an item's cell. Listeners get the item index and the cell through OnItemUpdate.
 */
#include "widgets/lists/ReuseTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/extensions/EngineExtensions.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Layout.h"

namespace TesselFrameWork {

using Engine::RectTransform;
using Engine::Vector2;

namespace {

// Truncates towards zero into int; false when the value is not a number or out of range.
bool ToInt(double value, int& out) {
    // Casting a value outside the int range is undefined, so both bounds are refused before the
    // cast. 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(value) || value >= 2147483647.0 || value <= -2147483648.0)
        return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

int ReuseTable::AddItemUpdateListener(UpdateItemDelegate listener) {
    if (!listener)
        return 0;
    return OnItemUpdate.AddListener(std::move(listener));
}

RectTransform* ReuseTable::Content() const {
    Engine::UI::ScrollRect* view = m_ScrollView.Get();
    return view ? view->content() : nullptr;
}

RectTransform* ReuseTable::Viewport() const {
    Engine::UI::ScrollRect* view = m_ScrollView.Get();
    if (!view)
        return nullptr;
    if (RectTransform* v = view->viewport())
        return v;
    return dynamic_cast<RectTransform*>(view->transform());
}

bool ReuseTable::Usable() const {
    const char* problem = nullptr;
    const float cell = CellLength();
    if (!m_ScrollView.Get())
        problem = "ReuseTable: no scroll view";
    else if (!Content() || !Viewport())
        problem = "ReuseTable: the scroll view has no content";
    else if (!m_ItemPrefab.Get())
        problem = "ReuseTable: no cell template";
    else if (m_BasicNumber <= 0)
        problem = "ReuseTable: m_BasicNumber must be above 0";
    else if (!(cell > 0) || !std::isfinite(cell) || !std::isfinite(m_Space))
        problem = "ReuseTable: the cell length must be a positive number";
    if (!problem)
        return true;
    if (!warned_) {
        warned_ = true;
        Engine::Logger::Instance().Error(problem);
    }
    return false;
}

void ReuseTable::Awake() {
    if (!Usable())
        return;
    Engine::UI::ScrollRect* view = m_ScrollView.Get();
    view->horizontal = !Vertical();
    view->vertical = Vertical();
    // A reference, so a scroll event after the table is gone finds null instead of a dead object.
    Engine::Ref<ReuseTable> self(this);
    scrollListener_ = view->onValueChanged().AddListener([self](Vector2) {
        if (ReuseTable* table = self.Get())
            table->OnScrolled();
    });
    TransformExtension::ClearChild(Content(), true);
    m_CellItems.clear();
    BuildCache();
    if (m_Count > 0)
        SetCount(m_Count, false);
    // The layout group would move the cells away from the positions Place gives them.
    if (auto* grid = Content()->gameObject()->GetComponent<Engine::UI::GridLayoutGroup>())
        grid->SetEnabled(false);
}

void ReuseTable::Start() {
    OnSizeChanged();
}

void ReuseTable::OnDestroy() {
    if (Engine::UI::ScrollRect* view = m_ScrollView.Get())
        view->onValueChanged().RemoveListener(scrollListener_);
}

void ReuseTable::BuildCache() {
    RectTransform* viewport = Viewport();
    RectTransform* content = Content();
    const Engine::Rect r = viewport->rect();
    m_CurViewSize = {r.width, r.height};
    const float viewLength = Vertical() ? r.height : r.width;
    int rows = 0;
    // First the whole rows that fit, then the cells for them plus two rows for those cut at the
    // edges. A view of 300 with space 10 and cell length 50 gives (300 - 20) / 50 = 5.6, so 5
    // rows; with 3 per row that makes 3 x (5 + 2) = 21 cells.
    if (!ToInt((viewLength - 2 * m_Space) / CellLength(), rows) ||
        !ToInt(static_cast<double>(m_BasicNumber) * (static_cast<double>(rows) + 2), rows)) {
        if (!warned_) {
            warned_ = true;
            Engine::Logger::Instance().Error("ReuseTable: the cache size is out of range");
        }
        return;
    }
    const size_t needed = static_cast<size_t>(std::max(rows, 0));
    while (m_CellItems.size() < needed) {
        Engine::GameObject* copy = Engine::Object::Instantiate(m_ItemPrefab.Get());
        if (!copy)
            return;
        copy->SetActive(false);
        TransformExtension::AddChild(content, copy->transform());
        m_CellItems.emplace_back(dynamic_cast<RectTransform*>(copy->transform()));
    }
    while (m_CellItems.size() > needed) {
        if (RectTransform* last = m_CellItems.back().Get())
            Engine::Object::Destroy(last->gameObject());
        m_CellItems.pop_back();
    }
}

void ReuseTable::OnSizeChanged() {
    if (!Usable())
        return;
    const Engine::Rect r = Viewport()->rect();
    // Compares whole units, so a change from 300.2 to 300.8 doesn't rebuild the cells.
    if (static_cast<int>(r.width) == static_cast<int>(m_CurViewSize.x) &&
        static_cast<int>(r.height) == static_cast<int>(m_CurViewSize.y))
        return;
    BuildCache();
    SetCount(m_Count, false);
}

int ReuseTable::GetCurStartIndex() const {
    if (m_Count <= 0 || !Usable())
        return 0;
    const Vector2 at = Content()->anchoredPosition();
    // Content moves up to positive y but left to negative x, hence the sign. At y 170 with space
    // 10, cell length 50 and 3 per row: 160 / 50 = 3.2, so row 3 and first item 9.
    const float along = Vertical() ? at.y - m_Space : -at.x - m_Space;
    int row = 0;
    // A position past the int range counts as the far end.
    if (!ToInt(along / CellLength(), row))
        row = along > 0 ? std::numeric_limits<int>::max() : 0;
    const double index = static_cast<double>(std::max(row, 0)) * m_BasicNumber;
    return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(m_Count - 1)));
}

Vector2 ReuseTable::GetPosition(int index) const {
    const int basic = std::max(m_BasicNumber, 1);
    const float across = static_cast<float>(index % basic);
    const float along = static_cast<float>(index / basic);
    // Rows grow downwards, so y is negative. Item 7 with 3 per row, cells of 80 x 50 and space 10
    // is in column 1, row 2: x is 80 and y is -(10 + 50 x 2) = -110.
    if (Vertical())
        return {m_CellSize.x * across, -(m_Space + m_CellSize.y * along)};
    return {m_Space + m_CellSize.x * along, -m_CellSize.y * across};
}

void ReuseTable::Place(RectTransform* cell, int item, bool fill) {
    if (!cell)
        return;
    cell->SetAnchoredPosition(GetPosition(item));
    const bool exists = item >= 0 && item < m_Count;
    if (cell->gameObject()->ActiveSelf() != exists)
        cell->gameObject()->SetActive(exists);
    if (fill && exists)
        UpdateItem(item, cell);
}

void ReuseTable::SetCount(int n, bool resetpos) {
    if (!Usable())
        return;
    RectTransform* content = Content();
    const Engine::Rect view = Viewport()->rect();
    const double rows = n > 0 ? std::ceil(static_cast<double>(n) / m_BasicNumber) : 0;
    Vector2 at = content->anchoredPosition();
    if (Vertical()) {
        // At least as long as the view, so the limit on at.y below can't go under 0. Ten items, 3
        // per row, make 4 rows: 4 x 50 + 2 x 10 = 220, raised to 300 in a view of 300.
        const float height = std::max(static_cast<float>(m_CellSize.y * rows + 2 * m_Space), view.height);
        content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
        at.y = resetpos ? 0 : std::min(height - view.height, at.y);
    } else {
        const float width = std::max(static_cast<float>(m_CellSize.x * rows + 2 * m_Space), view.width);
        content->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
        at.x = resetpos ? 0 : -std::min(width - view.width, -at.x);
    }
    content->SetAnchoredPosition(at);
    // GetCurStartIndex and Place both read m_Count, so it is set first; the placing loop then uses
    // the new m_FirstIndex.
    m_Count = n;
    m_FirstIndex = GetCurStartIndex();
    for (size_t i = 0; i < m_CellItems.size(); ++i)
        Place(m_CellItems[i].Get(), m_FirstIndex + static_cast<int>(i), false);
    RefreshAllItem();
}

void ReuseTable::OnScrolled() {
    if (m_Count <= 0 || m_CellItems.empty() || !Usable())
        return;
    const int start = GetCurStartIndex();
    const int size = static_cast<int>(m_CellItems.size());
    if (start > m_FirstIndex) {
        // A jump longer than the cache refills each cell once. From first item 0 to 3 with 21
        // cells, k is 3: the first three cells go to the back and get items 21, 22 and 23.
        const int k =
            static_cast<int>(std::min<long long>(size, static_cast<long long>(start) - m_FirstIndex));
        std::rotate(m_CellItems.begin(), m_CellItems.begin() + k, m_CellItems.end());
        for (int j = 0; j < k; ++j)
            Place(m_CellItems[size - k + j].Get(), start + size - k + j, true);
    } else if (start < m_FirstIndex) {
        const int k =
            static_cast<int>(std::min<long long>(size, static_cast<long long>(m_FirstIndex) - start));
        std::rotate(m_CellItems.begin(), m_CellItems.end() - k, m_CellItems.end());
        for (int j = 0; j < k; ++j)
            Place(m_CellItems[j].Get(), start + j, true);
    }
    m_FirstIndex = start;
}

void ReuseTable::SetNormalized(float value) {
    Engine::UI::ScrollRect* view = m_ScrollView.Get();
    if (!view)
        return;
    if (Vertical())
        view->SetVerticalNormalizedPosition(value);
    else
        view->SetHorizontalNormalizedPosition(value);
}

void ReuseTable::ResetPosition() {
    // The start is 1 on the vertical axis, which counts from the bottom, and 0 on the horizontal.
    SetNormalized(Vertical() ? 1.0f : 0.0f);
}

void ReuseTable::FoucsOnItem(int index) {
    if (index < 0 || index >= m_Count || !Usable())
        return;
    const float viewLength = Vertical() ? m_CurViewSize.y : m_CurViewSize.x;
    int visible = 0;
    if (!ToInt((viewLength - 2 * m_Space) / CellLength(), visible))
        return;
    const int rows = (m_Count + m_BasicNumber - 1) / m_BasicNumber;
    // Everything fits, so there is nothing to scroll; this also keeps the divisor below above 0.
    if (rows <= visible)
        return;
    // With 10 rows, 5 visible and 3 per row, item 6 is in row 2: 2 / (10 - 5) = 0.4, which becomes
    // 0.6 on the vertical axis.
    const float t = Engine::Mathf::Clamp01(static_cast<float>(index / m_BasicNumber) /
                                           static_cast<float>(rows - visible));
    SetNormalized(Vertical() ? 1 - t : t);
}

void ReuseTable::RefreshAllItem() {
    for (size_t i = 0; i < m_CellItems.size(); ++i) {
        const long long item = static_cast<long long>(m_FirstIndex) + static_cast<long long>(i);
        if (item < m_Count)
            UpdateItem(static_cast<int>(item), m_CellItems[i].Get());
    }
}

void ReuseTable::RefreshPartItem(int index) {
    // An index before the first cell starts at cell 0. With first item 9, index 12 starts at cell
    // 3 and index 4 refreshes them all.
    const long long from = std::max(0LL, static_cast<long long>(index) - m_FirstIndex);
    for (long long i = from; i < static_cast<long long>(m_CellItems.size()); ++i) {
        const long long item = m_FirstIndex + i;
        if (item < m_Count)
            UpdateItem(static_cast<int>(item), m_CellItems[static_cast<size_t>(i)].Get());
    }
}

void ReuseTable::RefreshItem(int index) {
    const long long i = static_cast<long long>(index) - m_FirstIndex;
    if (i >= 0 && i < static_cast<long long>(m_CellItems.size()) && index < m_Count)
        UpdateItem(index, m_CellItems[static_cast<size_t>(i)].Get());
}

void ReuseTable::UpdateItem(int index, RectTransform* item) {
    if (index < m_Count)
        OnItemUpdate.Invoke(index, item);
}

void RegisterReuseTable() {
    // The strings, not the C++ names, identify the fields to the registry, so a member can be
    // renamed as long as its string stays.
    Engine::ComponentType<ReuseTable>("ReuseTable")
        .Link("m_ItemPrefab", &ReuseTable::m_ItemPrefab)
        .Link("m_ScrollView", &ReuseTable::m_ScrollView)
        .Field("m_Direction", &ReuseTable::m_Direction)
        .Field("m_Space", &ReuseTable::m_Space)
        .Field("m_BasicNumber", &ReuseTable::m_BasicNumber)
        .Field("m_CellSize", &ReuseTable::m_CellSize);
}

}  // namespace TesselFrameWork
