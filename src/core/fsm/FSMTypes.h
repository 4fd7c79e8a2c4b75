// Value records of the state machine: bound values, transition conditions and
// transitions, plus the insertion-ordered tables that hold elements.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace TesselFrameWork {

enum class EumFSMConditionType : int32_t { Int = 0, Float = 1, Bool = 2, String = 3 };
enum class EumOperation : int32_t { Greater = 0, Less = 1, Equals = 2, NotEquals = 3 };

// A bound or compared value. Two values are equal only when they are of the
// same kind with the same content (text compared exactly).
using FSMValue = std::variant<int32_t, float, bool, std::string>;

// Raised by construction with a missing machine or node and by MakeTransition.
class FSMError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One bound value.
struct FSMCondition {
    FSMCondition() = default;
    FSMCondition(std::string name, EumFSMConditionType type, FSMValue value)
        : s_name(std::move(name)), e_valueType(type), o_defalVal(std::move(value)) {}
    // "New Int", "New Float", "New Bool", "New String" with 0, 0.0, false or "";
    // any other kind number gets false.
    explicit FSMCondition(EumFSMConditionType type);

    std::string s_name;
    EumFSMConditionType e_valueType = EumFSMConditionType::Bool;
    FSMValue o_defalVal = false;
};

// One condition of a transition: the bound value `s_keyName` compared with `o_value`.
struct TransCondition {
    std::string s_keyName;
    FSMValue o_value = false;
    EumOperation e_operation = EumOperation::Equals;

    bool operator==(const TransCondition& other) const = default;
};

using ConditionList = std::vector<TransCondition>;

// A transition between two elements of one level. The condition list is shared
// by every copy; other fields of a copy reach the table only when written back.
// Elements are referred to, not owned.
template <typename T>
struct Transition {
    std::string s_name;
    std::weak_ptr<T> o_from;
    std::weak_ptr<T> o_to;
    std::shared_ptr<ConditionList> d_keyValue;  // absent: no conditions
    float f_exsitTime = 0;                      // seconds; 0 means none
    bool b_lock = false;                        // a locked transition never holds

    // The empty transition: what operations give when they have none.
    bool IsEmpty() const { return s_name.empty() && o_from.expired() && o_to.expired(); }
};

// A table iterated in insertion order; keys are unique. Small by nature.
template <typename V>
class OrderedTable {
  public:
    V* Find(const std::string& key) {
        for (auto& entry : entries_) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
    const V* Find(const std::string& key) const { return const_cast<OrderedTable*>(this)->Find(key); }
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    // Adds under a free key; false when the key is taken.
    bool Add(const std::string& key, V value) {
        if (Contains(key))
            return false;
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    void Set(const std::string& key, V value) {
        if (V* found = Find(key)) {
            *found = std::move(value);
        } else {
            entries_.emplace_back(key, std::move(value));
        }
    }
    bool Erase(const std::string& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(entries_.size());
        for (const auto& entry : entries_)
            keys.push_back(entry.first);
        return keys;
    }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<std::pair<std::string, V>> entries_;
};

}  // namespace TesselFrameWork
