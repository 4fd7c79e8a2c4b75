// A recycling grid of equal cells on one of the engine's scroll views: only
// enough cells to cover the viewport plus two spare rows (columns) are kept,
// and they move to the rows that come into view while the view scrolls; the
// listeners fill each cell with the item it now shows.
//
// Cells lie in rows of `m_BasicNumber` that scroll vertically, or in columns
// that scroll horizontally; a row (column) is one cell length long along the
// axis (`m_CellSize.y` vertical, `.x` horizontal), with `m_Space` before the
// first and after the last. Cell i of the cache shows item `m_FirstIndex` + i;
// cells past the last item are inactive and never filled.
//
// Set up by layouts (the links and values below, then the object activated):
// a table without its scroll view, content or cell template, or with a cell
// count per row ≤ 0 or a cell length that is not a positive number, logs one
// error and does nothing. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIEvent.h"

namespace TesselFrameWork {

class ReuseTable : public Engine::Component {
  public:
    enum class ScrollDirection { Horizontal = 0, Vertical = 1 };
    using UpdateItemDelegate = std::function<void(int index, Engine::RectTransform* item)>;

    Engine::UI::UIEvent<int, Engine::RectTransform*> OnItemUpdate;
    Engine::Ref<Engine::GameObject> m_ItemPrefab;
    Engine::Ref<Engine::UI::ScrollRect> m_ScrollView;
    ScrollDirection m_Direction = ScrollDirection::Horizontal;
    float m_Space = 0;
    int m_BasicNumber = 1;
    Engine::Vector2 m_CellSize{50, 50};

    // Returns the id RemoveItemUpdateListener takes.
    int AddItemUpdateListener(UpdateItemDelegate listener);
    void RemoveItemUpdateListener(int id) { OnItemUpdate.RemoveListener(id); }

    // Sets the item count, sizes the content and re-places the cells; without
    // `resetpos` the position is kept unless that would leave the content past its end.
    void SetCount(int n, bool resetpos);
    int Count() const { return m_Count; }
    // The view's normalized position along the table's axis.
    void SetNormalized(float value);
    // The top (vertical) or the left (horizontal).
    void ResetPosition();
    // Scrolls so that the item's row comes into view; nothing when all rows fit.
    void FoucsOnItem(int index);
    void RefreshAllItem();
    // From the cell showing `index` (the first cell when it lies before the cache) to the cache's end.
    void RefreshPartItem(int index);
    void RefreshItem(int index);
    // OnItemUpdate(index, item) when index is below the count.
    void UpdateItem(int index, Engine::RectTransform* item);
    // The first item index in view.
    int GetCurStartIndex() const;
    // Item `index`'s anchored position in the content.
    Engine::Vector2 GetPosition(int index) const;
    // Rebuilds the cache (then SetCount keeping the position) when the
    // viewport's integer width or height changed since the last build.
    void OnSizeChanged();

    const std::vector<Engine::Ref<Engine::RectTransform>>& cells() const { return m_CellItems; }
    int firstIndex() const { return m_FirstIndex; }
    Engine::Vector2 curViewSize() const { return m_CurViewSize; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    bool Vertical() const { return m_Direction == ScrollDirection::Vertical; }
    float CellLength() const { return Vertical() ? m_CellSize.y : m_CellSize.x; }
    // The links and sizes are usable; logs once otherwise.
    bool Usable() const;
    Engine::RectTransform* Content() const;
    Engine::RectTransform* Viewport() const;
    void BuildCache();
    void Place(Engine::RectTransform* cell, int item, bool fill);
    void OnScrolled();

    Engine::Vector2 m_CurViewSize;
    int m_Count = 0;
    int m_FirstIndex = 0;
    std::vector<Engine::Ref<Engine::RectTransform>> m_CellItems;
    int scrollListener_ = 0;
    mutable bool warned_ = false;
};

void RegisterReuseTable();

}  // namespace TesselFrameWork
