// Row models kept in step with an adapter's item count. Every change of the
// models is followed by the matching count change of the adapter, unless the
// next notification was suppressed. `LazyDataHelper` makes a model on first
// access through its factory and keeps only the models made (by index, in a
// SparseIndexMap), so a count change costs the models it drops or moves, not
// the count; `SimpleDataHelper` holds an explicit list. Models are held by
// shared pointer (scripts keep the models they are handed). Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "widgets/lists/vexa/SparseIndexMap.h"
#include "widgets/lists/vexa/Vexa.h"

namespace Com::Carrowin::Vexa::Util {

template <typename T>
class LazyDataHelper {
  public:
    using Factory = std::function<std::shared_ptr<T>(int)>;
    LazyDataHelper(Core::IVexa* adapter, Factory factory, bool keepVelocityOnCountChange = true)
        : adapter_(adapter), factory_(std::move(factory)), keepVelocity_(keepVelocityOnCountChange) {}

    int Count() const { return count_; }
    // The model at `index`, made on first access; an index outside 0..Count-1 throws.
    std::shared_ptr<T> GetOrCreate(int index) {
        if (index < 0 || index >= Count())
            throw std::out_of_range("index " + std::to_string(index) + " must be less than Count=" +
                                    std::to_string(Count()) + " and not negative");
        if (const auto* model = models_.Find(index); model && *model)
            return *model;
        auto made = factory_ ? factory_(index) : std::make_shared<T>();
        // The factory may have changed the models: the slot is looked up again.
        if (index < Count())
            models_.Put(index, 0) = made;
        return made;
    }
    // The models made so far, in index order.
    std::vector<std::shared_ptr<T>> GetEnumerableExistingItems() const {
        std::vector<std::shared_ptr<T>> out;
        models_.ForEach([&](int64_t, const std::shared_ptr<T>& m) {
            if (m)
                out.push_back(m);
        });
        return out;
    }
    void SuppressNextNotification() { suppress_ = true; }

    void InsertItems(int index, int count, bool freezeEndEdge = false) {
        if (index < 0 || index > Count() || count <= 0)
            return;
        count = std::min(count, std::numeric_limits<int>::max() - count_);
        models_.Shift(index, count);
        count_ += count;
        if (Notify())
            adapter_->InsertItems(index, count, freezeEndEdge, keepVelocity_);
    }
    void RemoveItems(int index, int count, bool freezeEndEdge = false) {
        if (index < 0 || index >= Count() || count <= 0)
            return;
        count = std::min(count, Count() - index);
        const int64_t end = static_cast<int64_t>(index) + count;
        models_.EraseRange(index, end);
        models_.Shift(end, -count);
        count_ -= count;
        if (Notify())
            adapter_->RemoveItems(index, count, freezeEndEdge, keepVelocity_);
    }
    void ResetItems(int count, bool freezeEndEdge = false) {
        models_.Clear();
        count_ = std::max(0, count);
        if (Notify())
            adapter_->ResetItems(Count(), freezeEndEdge, keepVelocity_);
    }

  private:
    bool Notify() {
        const bool notify = !suppress_ && adapter_;
        suppress_ = false;
        return notify;
    }
    Core::IVexa* adapter_;
    Factory factory_;
    bool keepVelocity_;
    bool suppress_ = false;
    int count_ = 0;
    Core::SparseIndexMap<std::shared_ptr<T>> models_;
};

template <typename T>
class SimpleDataHelper {
  public:
    explicit SimpleDataHelper(Core::IVexa* adapter, bool keepVelocityOnCountChange = true)
        : adapter_(adapter), keepVelocity_(keepVelocityOnCountChange) {}

    int Count() const { return static_cast<int>(List.size()); }
    // The model at `index`; an index outside 0..Count-1 throws.
    const std::shared_ptr<T>& operator[](int index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range("index " + std::to_string(index) + " must be less than Count=" +
                                    std::to_string(Count()) + " and not negative");
        return List[static_cast<size_t>(index)];
    }
    void SuppressNextNotification() { suppress_ = true; }

    void InsertOne(int index, std::shared_ptr<T> model, bool freezeEndEdge = false) {
        InsertItems(index, {std::move(model)}, freezeEndEdge);
    }
    void InsertItems(int index, std::vector<std::shared_ptr<T>> models, bool freezeEndEdge = false) {
        if (index < 0 || index > Count() || models.empty())
            return;
        const int count = static_cast<int>(models.size());
        List.insert(List.begin() + index, models.begin(), models.end());
        if (Notify())
            adapter_->InsertItems(index, count, freezeEndEdge, keepVelocity_);
    }
    void InsertItemsAtEnd(std::vector<std::shared_ptr<T>> models, bool freezeEndEdge = false) {
        InsertItems(Count(), std::move(models), freezeEndEdge);
    }
    void RemoveOne(int index, bool freezeEndEdge = false) { RemoveItems(index, 1, freezeEndEdge); }
    void RemoveItems(int index, int count, bool freezeEndEdge = false) {
        if (index < 0 || index >= Count() || count <= 0)
            return;
        count = std::min(count, Count() - index);
        List.erase(List.begin() + index, List.begin() + index + count);
        if (Notify())
            adapter_->RemoveItems(index, count, freezeEndEdge, keepVelocity_);
    }
    void ResetItems(std::vector<std::shared_ptr<T>> models, bool freezeEndEdge = false) {
        List = std::move(models);
        if (Notify())
            adapter_->ResetItems(Count(), freezeEndEdge, keepVelocity_);
    }
    // The adapter resets to the list's current count.
    void NotifyListChangedExternally(bool freezeEndEdge = false) {
        if (adapter_)
            adapter_->ResetItems(Count(), freezeEndEdge, keepVelocity_);
    }

    std::vector<std::shared_ptr<T>> List;

  private:
    bool Notify() {
        const bool notify = !suppress_ && adapter_;
        suppress_ = false;
        return notify;
    }
    Core::IVexa* adapter_;
    bool keepVelocity_;
    bool suppress_ = false;
};

}  // namespace Com::Carrowin::Vexa::Util
