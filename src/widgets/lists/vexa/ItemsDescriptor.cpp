#include "widgets/lists/vexa/ItemsDescriptor.h"

#include <algorithm>

namespace Com::Carrowin::Vexa::Core {

void ItemsDescriptor::Rebuild() {
    const size_t n = sizes_.size();
    tree_.assign(n + 1, 0.0);
    for (size_t i = 1; i <= n; ++i) {
        tree_[i] += sizes_[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            tree_[parent] += tree_[i];
    }
}

void ItemsDescriptor::Reset(int count) {
    count = std::max(0, count);
    sizes_.assign(static_cast<size_t>(count), defaultSize_);
    own_.assign(static_cast<size_t>(count), false);
    Rebuild();
}

void ItemsDescriptor::Insert(int index, int count) {
    if (count <= 0)
        return;
    index = std::clamp(index, 0, itemsCount());
    sizes_.insert(sizes_.begin() + index, static_cast<size_t>(count), defaultSize_);
    own_.insert(own_.begin() + index, static_cast<size_t>(count), false);
    Rebuild();
}

void ItemsDescriptor::Remove(int index, int count) {
    if (count <= 0 || index < 0 || index >= itemsCount())
        return;
    const int end = std::min(itemsCount(), index + count);
    sizes_.erase(sizes_.begin() + index, sizes_.begin() + end);
    own_.erase(own_.begin() + index, own_.begin() + end);
    Rebuild();
}

double ItemsDescriptor::SizeOf(int index) const {
    return index >= 0 && index < itemsCount() ? sizes_[static_cast<size_t>(index)] : defaultSize_;
}

bool ItemsDescriptor::HasOwnSize(int index) const {
    return index >= 0 && index < itemsCount() && own_[static_cast<size_t>(index)];
}

void ItemsDescriptor::SetSize(int index, double size) {
    if (index < 0 || index >= itemsCount())
        return;
    const double change = size - sizes_[static_cast<size_t>(index)];
    sizes_[static_cast<size_t>(index)] = size;
    own_[static_cast<size_t>(index)] = true;
    for (size_t i = static_cast<size_t>(index) + 1; i < tree_.size(); i += i & (~i + 1))
        tree_[i] += change;
}

double ItemsDescriptor::GetItemSizeCumulative(int indexInView, bool) const {
    double sum = 0;
    for (size_t i = static_cast<size_t>(std::min(indexInView, itemsCount() - 1) + 1); i > 0;
         i -= i & (~i + 1))
        sum += tree_[i];
    return indexInView < 0 ? 0.0 : sum;
}

int ItemsDescriptor::IndexAtOffset(double offset, double spacing) const {
    const size_t n = sizes_.size();
    if (n == 0 || offset < 0)
        return 0;
    size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    // The largest count of leading items whose size and spacing fit in `offset`.
    size_t pos = 0;
    double rest = offset;
    for (; step > 0; step /= 2) {
        const size_t next = pos + step;
        if (next <= n) {
            const double block = tree_[next] + spacing * static_cast<double>(step);
            if (block <= rest) {
                pos = next;
                rest -= block;
            }
        }
    }
    return static_cast<int>(pos);
}

}  // namespace Com::Carrowin::Vexa::Core
