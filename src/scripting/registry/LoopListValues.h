// The loop lists' small records pass to and from scripts by value (a copy per
// pass): the proxy's row handle, the template configurations, a grid's row
// and column and a staggered item's place (a grid's padding, an engine
// rectangle offset, is the binding runtime's own value). Every file that
// converts them sees this (declarations suffice: the files that convert them
// include their classes).
#pragma once

#include <type_traits>

#include "platform/binding/Convert.h"

namespace Quillmere {
class LoopGridView;
class LoopGridViewItem;
class LoopListView2;
class LoopListViewItem2;
class LoopStaggeredGridView;
class LoopStaggeredGridViewItem;
struct GridViewItemPrefabConfData;
struct ItemIndexData;
struct ItemPrefabConfData;
struct RowColumnPair;
struct StaggeredGridItemPrefabConfData;
struct VexaItemViewHolderProxy;
}  // namespace Quillmere

namespace Engine::Binding {

template <>
struct IsValueType<Quillmere::VexaItemViewHolderProxy> : std::true_type {};
template <>
struct IsValueType<Quillmere::ItemPrefabConfData> : std::true_type {};
template <>
struct IsValueType<Quillmere::GridViewItemPrefabConfData> : std::true_type {};
template <>
struct IsValueType<Quillmere::StaggeredGridItemPrefabConfData> : std::true_type {};
template <>
struct IsValueType<Quillmere::RowColumnPair> : std::true_type {};
template <>
struct IsValueType<Quillmere::ItemIndexData> : std::true_type {};

}  // namespace Engine::Binding
