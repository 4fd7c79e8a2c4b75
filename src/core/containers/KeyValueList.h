// A key mapped to a list of distinct values, with a line-based text form:
//
//   key
//   -value
//   -value
//   (empty line)
//
// Keys are kept in key order (std::map), which is also the order Serialize
// writes them in. Lists filled through AddValue or Deserialize hold each value
// at most once. Not synchronised: one thread per list.
#pragma once

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/strings/TextBuilder.h"

namespace TesselFrameWork {

namespace KeyValueListDetail {

// A key's or value's text: texts as they are, numbers in their shortest form,
// booleans as "True" / "False", anything else through operator<<.
template <typename T>
void AppendText(TextBuilder& sb, const T& item) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        sb.Append(std::string_view(item));
    } else if constexpr (std::is_same_v<T, bool>) {
        sb.Append(item ? "True" : "False");
    } else if constexpr (std::is_arithmetic_v<T>) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, item);
        sb.Append(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    } else {
        std::ostringstream out;
        out << item;
        sb.Append(out.str());
    }
}

}  // namespace KeyValueListDetail

template <typename K, typename V>
class KeyValueList {
  public:
    using Map = std::map<K, std::vector<V>>;

    KeyValueList() = default;

    // Creates the key when missing; appends the value unless the list holds an equal one.
    void AddValue(const K& key, const V& value) {
        std::vector<V>& values = m_Data[key];
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(value);
    }

    // Removes the first equal value; the key stays, even with an empty list.
    void RemoveValue(const K& key, const V& value) {
        auto found = m_Data.find(key);
        if (found == m_Data.end())
            return;
        auto& values = found->second;
        auto position = std::find(values.begin(), values.end(), value);
        if (position != values.end())
            values.erase(position);
    }

    bool CheckValue(const K& key, const V& value) const {
        auto found = m_Data.find(key);
        return found != m_Data.end() &&
               std::find(found->second.begin(), found->second.end(), value) != found->second.end();
    }

    // With keep_key the list is emptied and the key stays; without it the key
    // goes. A missing key is left missing either way.
    void ClearValue(const K& key, bool keep_key) {
        auto found = m_Data.find(key);
        if (found == m_Data.end())
            return;
        if (keep_key) {
            found->second.clear();
        } else {
            m_Data.erase(found);
        }
    }

    void ClearAll(bool keep_key) {
        if (!keep_key) {
            m_Data.clear();
            return;
        }
        for (auto& entry : m_Data)
            entry.second.clear();
    }

    // The stored list itself (changes to it change the container), or null.
    std::vector<V>* GetValues(const K& key) {
        auto found = m_Data.find(key);
        return found == m_Data.end() ? nullptr : &found->second;
    }
    const std::vector<V>* GetValues(const K& key) const {
        auto found = m_Data.find(key);
        return found == m_Data.end() ? nullptr : &found->second;
    }

    Map& Data() { return m_Data; }
    const Map& Data() const { return m_Data; }

    // Keys with an empty list are written only with keep_empty.
    std::string Serialize(bool keep_empty) const {
        TextBuilder& sb = CacheSB;
        sb.Clear();
        for (const auto& [key, values] : m_Data) {
            if (values.empty() && !keep_empty)
                continue;
            KeyValueListDetail::AppendText(sb, key);
            sb.Append('\n');
            for (const V& value : values) {
                sb.Append('-');
                KeyValueListDetail::AppendText(sb, value);
                sb.Append('\n');
            }
            sb.Append('\n');
        }
        return sb.ToString();
    }

    // "\r\n" counts as "\n"; empty lines are passed over; a line not starting
    // with "-" is a key (untrimmed) whose list a repeat continues; a "-" line
    // adds a value to the current key unless already there, and is ignored
    // before the first key. A key text starting with "-" thus reads back as a value.
    template <typename ToKey, typename ToValue>
    static KeyValueList Deserialize(std::string_view text, ToKey&& to_key, ToValue&& to_value) {
        KeyValueList result;
        std::vector<V>* current = nullptr;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r' && end < text.size())
                line.remove_suffix(1);
            start = end + 1;
            if (line.empty())
                continue;
            if (line.front() != '-') {
                current = &result.m_Data[to_key(std::string(line))];
                continue;
            }
            if (current == nullptr)
                continue;
            V value = to_value(std::string(line.substr(1)));
            if (std::find(current->begin(), current->end(), value) == current->end()) {
                current->push_back(std::move(value));
            }
        }
        return result;
    }

    static KeyValueList<std::string, std::string> DeserializeForString(std::string_view text) {
        auto same = [](std::string item) { return item; };
        return KeyValueList<std::string, std::string>::Deserialize(text, same, same);
    }

  private:
    Map m_Data;
    // One builder per key and value types, per thread.
    static inline thread_local TextBuilder CacheSB{256};
};

}  // namespace TesselFrameWork
