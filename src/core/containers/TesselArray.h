// The framework's growable array: fixed-size storage with the used slots at its
// front, walked by position (no enumerator). One thread per instance, no locks.
//
// Invariants: after Add and AddRange the count is below the capacity (storage
// grows as soon as the count reaches it); slots beyond the count hold the empty
// value after Remove, RemoveAt and Clear. Out-of-range reads and writes log
// "数组越界" at error level and yield the empty value or change nothing.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace TesselFrameWork {

namespace TesselArrayDetail {
// Writes the out-of-range line through the engine's logger.
void LogOutOfRange();

template <typename T, typename = void>
struct IsNullable : std::false_type {};
template <typename T>
struct IsNullable<T, std::void_t<decltype(std::declval<const T&>() == nullptr)>> : std::true_type {};

// An empty slot (a null pointer-like element) never equals anything.
template <typename T>
bool IsEmptySlot(const T& value) {
    if constexpr (IsNullable<T>::value) {
        return value == nullptr;
    } else {
        return false;
    }
}
}  // namespace TesselArrayDetail

template <typename T>
class TesselArray {
  public:
    TesselArray(int32_t initialCapacity, int32_t growthStep)
        : array_(initialCapacity > 0 ? initialCapacity : 0),
          capacity_(initialCapacity > 0 ? initialCapacity : 0),
          addLength_(growthStep) {}

    TesselArray(T first, int32_t initialCapacity, int32_t growthStep)
        : TesselArray(initialCapacity, growthStep) {
        Add(std::move(first));
    }

    // The element at the position, or the empty value (logged) outside 0..count-1.
    const T& Item(int32_t position) const {
        if (position < 0 || position >= length_) {
            TesselArrayDetail::LogOutOfRange();
            return Empty();
        }
        return array_[position];
    }
    const T& operator[](int32_t position) const { return Item(position); }

    // Stores the element; a position at or beyond the count grows the count by
    // exactly one, whatever the position. At or beyond the capacity: logged, no change.
    void SetItem(int32_t position, T element) {
        if (position < 0 || position >= capacity_) {
            TesselArrayDetail::LogOutOfRange();
            return;
        }
        array_[position] = std::move(element);
        if (position >= length_)
            ++length_;
    }

    void Add(T element) {
        ++length_;
        if (length_ >= capacity_)
            Grow(0, length_ + 1);
        array_[length_ - 1] = std::move(element);
    }

    void AddRange(const TesselArray& other) {
        const int32_t oldLength = length_;
        const int32_t otherLength = other.length_;  // read first: other may be this array
        const int32_t newLength = oldLength + otherLength;
        if (newLength >= capacity_)
            Grow(otherLength, newLength + 1);
        for (int32_t i = 0; i < otherLength; ++i)
            array_[oldLength + i] = other.array_[i];
        length_ = newLength;
    }

    // Removes the last element.
    void Remove() {
        if (length_ <= 0)
            return;
        --length_;
        array_[length_] = T{};
    }

    // Removes every element equal to the given one; true if any was removed.
    bool Remove(const T& element) {
        if (TesselArrayDetail::IsEmptySlot(element))
            return false;
        bool removed = false;
        for (int32_t i = 0; i < length_; ++i) {
            while (i < length_ && !TesselArrayDetail::IsEmptySlot(array_[i]) && array_[i] == element) {
                RemoveAt(i);
                removed = true;
            }
        }
        return removed;
    }

    // Removes, in one pass, every element for which `remove(element)` is true
    // (asked once per element, in order); the rest keep their order. Returns the
    // number removed. `remove` must not change this array.
    template <typename Predicate>
    int32_t RemoveWhere(Predicate remove) {
        int32_t kept = 0;
        for (int32_t i = 0; i < length_; ++i) {
            if (remove(static_cast<const T&>(array_[i])))
                continue;
            if (kept != i)
                array_[kept] = std::move(array_[i]);
            ++kept;
        }
        const int32_t removed = length_ - kept;
        for (int32_t i = kept; i < length_; ++i)
            array_[i] = T{};
        length_ = kept;
        return removed;
    }

    // Makes room at the position (0..count meaningful); a position beyond the
    // count stores the element there with the count grown by one only.
    void Insert(T element, int32_t position) {
        if (position < 0) {
            TesselArrayDetail::LogOutOfRange();
            return;
        }
        const int32_t oldLength = length_;
        ++length_;
        const int32_t needed = (position >= length_ ? position + 1 : length_) + 1;
        if (!(length_ < capacity_ && position < capacity_))
            Grow(0, needed);
        for (int32_t i = oldLength; i > position; --i)
            array_[i] = std::move(array_[i - 1]);
        array_[position] = std::move(element);
    }

    void RemoveAt(int32_t position) {
        if (position < 0 || position >= length_)
            return;
        for (int32_t i = position; i < length_ - 1; ++i)
            array_[i] = std::move(array_[i + 1]);
        --length_;
        array_[length_] = T{};
    }

    // Empties the used slots; the capacity stays.
    void Clear() {
        for (int32_t i = 0; i < length_; ++i)
            array_[i] = T{};
        length_ = 0;
    }

    int32_t Length() const { return length_; }
    int32_t Count() const { return length_; }
    int32_t Capacity() const { return capacity_; }

  private:
    static const T& Empty() {
        static const T empty{};
        return empty;
    }

    // New capacity: old plus the step (or twice the old for a step of 0 or
    // less), plus `extra`; never below `atLeast`, so a zero capacity still gets room.
    void Grow(int32_t extra, int32_t atLeast) {
        int32_t next = (addLength_ > 0 ? capacity_ + addLength_ : capacity_ * 2) + extra;
        if (next < atLeast)
            next = atLeast;
        std::vector<T> storage(next);
        for (int32_t i = 0; i < capacity_; ++i)
            storage[i] = std::move(array_[i]);
        array_.swap(storage);
        capacity_ = next;
    }

    std::vector<T> array_;
    int32_t capacity_ = 0;
    int32_t length_ = 0;
    int32_t addLength_ = 0;
};

}  // namespace TesselFrameWork
