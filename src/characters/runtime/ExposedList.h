// The runtime's growable list and its insertion-ordered map.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Spine {

// A vector with the list operations the runtime and the framework call by
// name. Items() is the storage itself; Count() its size.
template <class T>
class ExposedList : public std::vector<T> {
  public:
    using std::vector<T>::vector;

    // The narrowing to int lets callers compare counts and indexes with signed values such as the
    // -1 from IndexOf.
    int Count() const { return static_cast<int>(this->size()); }
    std::vector<T>& Items() { return *this; }
    const std::vector<T>& Items() const { return *this; }
    void Add(T item) { this->push_back(std::move(item)); }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    // Linear scan with ==, giving the first match or -1; Contains relies on that sign.
    int IndexOf(const T& item) const {
        auto it = std::find(this->begin(), this->end(), item);
        return it == this->end() ? -1 : static_cast<int>(it - this->begin());
    }
    // Takes out the first equal element and shifts the later ones down; further duplicates stay.
    // False means nothing matched.
    bool Remove(const T& item) {
        auto it = std::find(this->begin(), this->end(), item);
        if (it == this->end())
            return false;
        this->erase(it);
        return true;
    }
    // A negative count is treated as 0, since the cast to size_t would otherwise turn it into a
    // huge size. Growing fills with value-initialised elements.
    void Resize(int count) { this->resize(static_cast<size_t>(std::max(count, 0))); }
    void TrimExcess() { this->shrink_to_fit(); }
    void Clear() { this->clear(); }
};

// Keys in insertion order, with lookup by key. Replacing a value keeps the
// key's place; removal keeps the order of the rest.
template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
  public:
    using Entry = std::pair<K, V>;

    bool ContainsKey(const K& key) const { return index_.count(key) != 0; }
    int Count() const { return static_cast<int>(entries_.size()); }

    // Adds or replaces.
    void Set(const K& key, V value) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return;
        }
        // The current size is the slot the new entry is about to take, so it must be read before
        // the append.
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
    }
    // The pointer aims into the entry vector, so adding a new key or removing one can invalidate
    // it.
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Remove(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end())
            return false;
        const size_t at = it->second;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        index_.erase(it);
        // Every entry behind the gap moved down one, so its stored position must follow. With a,
        // b, c at 0, 1, 2, removing b leaves a at 0 and moves c to 1. This makes removal linear in
        // the map's size.
        for (auto& [k, i] : index_) {
            if (i > at)
                --i;
        }
        return true;
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }

    std::vector<K> Keys() const {
        std::vector<K> keys;
        keys.reserve(entries_.size());
        for (const auto& e : entries_)
            keys.push_back(e.first);
        return keys;
    }
    std::vector<V> Values() const {
        std::vector<V> values;
        values.reserve(entries_.size());
        for (const auto& e : entries_)
            values.push_back(e.second);
        return values;
    }
    // Iteration is const, so a key can't be changed behind the index's back.
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    // Holds the order; index_ maps each key to its position here, and both must change together.
    std::vector<Entry> entries_;
    std::unordered_map<K, size_t, Hash> index_;
};

}  // namespace Spine
