/*
 * Keeps one default size for the whole list and, per index, the difference of the sizes that were
 * set, then answers prefix sums and offset lookups from the two. Count changes renumber the stored
 * differences before count_ is updated, so an index kept in sizes_ stays below count_. Sizes pass
 * through AtLeastMinimum on the way in, which keeps them positive.
 */
#include "widgets/lists/vexa/ItemsDescriptor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/log/Logger.h"

namespace Com::Carrowin::Vexa::Core {

ItemsDescriptor::ItemsDescriptor(double defaultSize) : defaultSize_(kMinItemSize) {
    // This runs in the body because AtLeastMinimum reads and sets warned_, whose initialiser runs
    // after that of defaultSize_.
    defaultSize_ = AtLeastMinimum(std::isfinite(defaultSize) ? defaultSize : kMinItemSize);
}

double ItemsDescriptor::AtLeastMinimum(double size) {
    if (size >= kMinItemSize)
        return size;
    if (!warned_) {
        warned_ = true;
        Engine::Logger::Instance().Warning("a list row's length of " + std::to_string(size) +
                                           " is below the minimum and counts as " +
                                           std::to_string(kMinItemSize));
    }
    return kMinItemSize;
}

void ItemsDescriptor::Reset(int count) {
    sizes_.Clear();
    count_ = std::max(0, count);
}

void ItemsDescriptor::Insert(int index, int count) {
    if (count <= 0)
        return;
    index = std::clamp(index, 0, count_);
    // Trimmed so that count_ stays within int.
    count = std::min(count, std::numeric_limits<int>::max() - count_);
    sizes_.Shift(index, count);
    count_ += count;
}

void ItemsDescriptor::Remove(int index, int count) {
    if (count <= 0 || index < 0 || index >= count_)
        return;
    const int64_t end = std::min<int64_t>(count_, static_cast<int64_t>(index) + count);
    sizes_.EraseRange(index, end);
    // Of 10 items, Remove(8, 5) gives end 10, drops 8 and 9 and leaves 8. The erase comes first
    // because the shift would move later entries onto the removed ones.
    sizes_.Shift(end, index - end);
    count_ -= static_cast<int>(end - index);
}

double ItemsDescriptor::SizeOf(int index) const {
    return index >= 0 && index < count_ ? defaultSize_ + sizes_.WeightAt(index) : defaultSize_;
}

bool ItemsDescriptor::HasOwnSize(int index) const {
    return index >= 0 && index < count_ && sizes_.Find(index);
}

void ItemsDescriptor::SetSize(int index, double size) {
    if (index < 0 || index >= count_ || !std::isfinite(size))
        return;
    sizes_.Put(index, AtLeastMinimum(size) - defaultSize_);
}

double ItemsDescriptor::GetItemSizeCumulative(int indexInView, bool) const {
    if (indexInView < 0)
        return 0;
    if (indexInView >= count_)
        return Total();
    const int64_t through = static_cast<int64_t>(indexInView) + 1;
    return static_cast<double>(through) * defaultSize_ + sizes_.WeightBelow(through);
}

double ItemsDescriptor::Total() const {
    return static_cast<double>(count_) * defaultSize_ + sizes_.TotalWeight();
}

int ItemsDescriptor::IndexAtOffset(double offset, double spacing) const {
    if (count_ == 0 || !(offset >= 0))
        return 0;
    // With size 50, spacing 10 and offset 125, two items take 120 and the result is 2.
    return static_cast<int>(sizes_.LastPrefixWithin(offset, defaultSize_ + spacing, count_));
}

}  // namespace Com::Carrowin::Vexa::Core
