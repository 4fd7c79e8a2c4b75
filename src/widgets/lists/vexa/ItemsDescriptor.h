// The size of every item of a list and their running sums. Only the sizes
// set for particular items are kept (by index, with their running sums, in a
// SparseIndexMap); every other item has the default size. Setting a size,
// reading the sum of the sizes up to an item and finding the item at an
// offset each take O(log k) for k sizes set; a count change costs only the
// sizes it drops or moves, so a list of two billion items costs what one of
// a thousand does. A size below kMinItemSize (a row not yet laid out, a
// template of no length) counts as that minimum, with one warning per list,
// so a viewport always holds a bounded number of rows. Main thread only.
#pragma once

#include "widgets/lists/vexa/SparseIndexMap.h"

namespace Com::Carrowin::Vexa::Core {

class ItemsDescriptor {
  public:
    static constexpr double kMinItemSize = 1;

    explicit ItemsDescriptor(double defaultSize);

    int itemsCount() const { return count_; }
    double defaultSize() const { return defaultSize_; }

    void Reset(int count);
    void Insert(int index, int count);
    void Remove(int index, int count);

    double SizeOf(int index) const;
    bool HasOwnSize(int index) const;
    // A size that is not finite is ignored; one below the minimum counts as the minimum.
    void SetSize(int index, double size);

    // The total size of the items from the first through `indexInView`: 0
    // for an index before the first item, the total for one past the last.
    // Every sum is known here, so the inferring flag changes nothing.
    double GetItemSizeCumulative(int indexInView, bool allowInferringFromNeighborAfter = true) const;
    double SumBefore(int index) const { return GetItemSizeCumulative(index - 1); }
    double Total() const;
    // The first item whose end, with `spacing` after every item, lies beyond
    // `offset` from the first item's start (itemsCount() when none).
    int IndexAtOffset(double offset, double spacing) const;

    // The length a row of `size` counts as: at least kMinItemSize (the first
    // size below it is warned of, once per list).
    double AtLeastMinimum(double size);

  private:
    struct NoValue {};

    double defaultSize_;
    int count_ = 0;
    bool warned_ = false;
    SparseIndexMap<NoValue> sizes_;  // weight: the item's size minus the default
};

}  // namespace Com::Carrowin::Vexa::Core
