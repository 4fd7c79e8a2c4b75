// The size of every item of a list and their running sums. Sizes live in a
// binary indexed tree over the items, so setting one size and reading the sum
// of the sizes up to an item both take O(log n); finding the item at an
// offset takes O(log n) by descending the tree. Inserting or removing items
// rebuilds the tree in O(n) (as the models' own list does). Items never set
// have the default size. Main thread only.
#pragma once

#include <vector>

namespace Com::Carrowin::Vexa::Core {

class ItemsDescriptor {
  public:
    explicit ItemsDescriptor(double defaultSize) : defaultSize_(defaultSize) {}

    int itemsCount() const { return static_cast<int>(sizes_.size()); }
    double defaultSize() const { return defaultSize_; }

    void Reset(int count);
    void Insert(int index, int count);
    void Remove(int index, int count);

    double SizeOf(int index) const;
    bool HasOwnSize(int index) const;
    void SetSize(int index, double size);

    // The total size of the items from the first through `indexInView`
    // (0 for a negative index). Every sum is known here, so the inferring
    // flag changes nothing.
    double GetItemSizeCumulative(int indexInView, bool allowInferringFromNeighborAfter = true) const;
    double SumBefore(int index) const { return GetItemSizeCumulative(index - 1); }
    double Total() const { return GetItemSizeCumulative(itemsCount() - 1); }
    // The first item whose end, with `spacing` after every item, lies beyond
    // `offset` from the first item's start (itemsCount() when none).
    int IndexAtOffset(double offset, double spacing) const;

  private:
    void Rebuild();

    double defaultSize_;
    std::vector<double> sizes_;
    std::vector<bool> own_;
    std::vector<double> tree_;  // 1-based binary indexed tree of sizes_ (+ spacing in IndexAtOffset)
};

}  // namespace Com::Carrowin::Vexa::Core
