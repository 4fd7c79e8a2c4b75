// A map of maps addressed by two keys. Reading the inner map of a first key
// always succeeds and stores an empty inner map when the key was missing;
// ContainsKey with both keys adds nothing. Everything else is the plain map's.
#pragma once

#include <unordered_map>

namespace TesselFrameWork {

template <typename T1, typename T2, typename T3>
class MultiKeyDictionary : public std::unordered_map<T1, std::unordered_map<T2, T3>> {
  public:
    using Base = std::unordered_map<T1, std::unordered_map<T2, T3>>;
    using Base::Base;

    // Inherited: operator[](key1) creates the empty inner map on first use.
    using Base::operator[];

    bool ContainsKey(const T1& key1) const { return this->find(key1) != this->end(); }
    bool ContainsKey(const T1& key1, const T2& key2) const {
        auto found = this->find(key1);
        return found != this->end() && found->second.find(key2) != found->second.end();
    }
};

}  // namespace TesselFrameWork
