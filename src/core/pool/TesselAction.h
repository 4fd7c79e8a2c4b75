// The framework's callback types for factories, asynchronous factories and
// predicates. TesselAction and TesselOutAction are global names by design; the
// scripting registry turns script functions into these.
#pragma once

#include <functional>

// Factory (pools), clone action (Regenerant) and condition (TesselAction<bool>).
template <typename K>
using TesselAction = std::function<K()>;

// Forms with arguments; nothing in the framework uses them.
template <typename T1, typename K>
using TesselAction1 = std::function<K(T1)>;
template <typename T1, typename T2, typename K>
using TesselAction2 = std::function<K(T1, T2)>;
template <typename T1, typename T2, typename T3, typename K>
using TesselAction3 = std::function<K(T1, T2, T3)>;
template <typename T1, typename T2, typename T3, typename T4, typename K>
using TesselAction4 = std::function<K(T1, T2, T3, T4)>;

// Asynchronous factory: makes an object now or later and hands it on with the
// web flag (true when it was made from downloaded content).
template <typename K>
using TesselOutAction = std::function<void(std::function<void(K, bool)>)>;

// The form whose callback takes three values; nothing uses it.
template <typename K, typename V2, typename V3>
using TesselOutAction3 = std::function<void(std::function<void(K, V2, V3)>)>;

namespace TesselFrameWork {

// Predicate over idle instances.
template <typename T>
using IsMatch = std::function<bool(T)>;

}  // namespace TesselFrameWork
