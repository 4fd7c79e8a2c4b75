// Try-style insert and look-up on maps, and a list splitter.
// Works on std::map and std::unordered_map alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace TesselFrameWork {

namespace DataExtensionDetail {

template <class V>
struct Nullable : std::false_type {};
template <class T>
struct Nullable<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct Nullable<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct Nullable<std::weak_ptr<T>> : std::true_type {};
template <class T>
struct Nullable<std::optional<T>> : std::true_type {};
template <class F>
struct Nullable<std::function<F>> : std::true_type {};

// Only pointer-like values can be null; texts, numbers and records never are.
template <class V>
bool IsNull(const V& value) {
    if constexpr (std::is_pointer_v<V>) {
        return value == nullptr;
    } else if constexpr (Nullable<V>::value) {
        if constexpr (requires { value.expired(); }) {
            return value.expired();
        } else {
            return !static_cast<bool>(value);
        }
    } else {
        return false;
    }
}

}  // namespace DataExtensionDetail

class DataExtension {
  public:
    // Adds when absent (true); a present key keeps its value (false).
    template <class Map, class K, class V>
    static bool TryAdd(Map& map, K&& key, V&& value) {
        return map.try_emplace(std::forward<K>(key), std::forward<V>(value)).second;
    }

    // Adds when absent (true); a present key takes the new value and still gives false.
    template <class Map, class K, class V>
    static bool TryAddVal(Map& map, K&& key, V&& value) {
        auto [it, added] = map.try_emplace(std::forward<K>(key), std::forward<V>(value));
        if (!added) {
            it->second = std::forward<V>(value);
        }
        return added;
    }

    // True when the key is present and its value is not null.
    template <class Map, class K>
    static bool TryExsit(const Map& map, const K& key) {
        auto it = map.find(key);
        return it != map.end() && !DataExtensionDetail::IsNull(it->second);
    }

    // The key's value; when absent, one made by the factory (or default-made) is added first.
    template <class Map, class K>
    static typename Map::mapped_type& GetOrAdd(Map& map, const K& key) {
        auto it = map.find(key);
        if (it == map.end()) {
            it = map.emplace(key, typename Map::mapped_type{}).first;
        }
        return it->second;
    }
    template <class Map, class K, class Factory>
    static typename Map::mapped_type& GetOrAdd(Map& map, const K& key, Factory&& factory) {
        auto it = map.find(key);
        if (it == map.end()) {
            it = map.emplace(key, std::forward<Factory>(factory)()).first;
        }
        return it->second;
    }

    // Consecutive chunks of n elements (of 1 when n is below 2); the last holds the rest.
    template <class T>
    static std::vector<std::vector<T>> Split(const std::vector<T>& list, int n) {
        const size_t size = n < 2 ? 1 : static_cast<size_t>(n);
        std::vector<std::vector<T>> chunks;
        for (size_t start = 0; start < list.size(); start += size) {
            const size_t end = std::min(list.size(), start + size);
            chunks.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(start),
                                list.begin() + static_cast<std::ptrdiff_t>(end));
        }
        return chunks;
    }
};

}  // namespace TesselFrameWork
