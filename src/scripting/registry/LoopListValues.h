// The loop list's row handle passes to and from scripts by value (a copy per
// pass); every file that converts it sees this.
#pragma once

#include <type_traits>

#include "platform/binding/Convert.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"

namespace Engine::Binding {

template <>
struct IsValueType<Quillmere::VexaItemViewHolderProxy> : std::true_type {};

}  // namespace Engine::Binding
