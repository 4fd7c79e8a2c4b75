/*
 * Registers the loop views under their type names, so that an archive can create them by name, set
 * the listed fields and connect their item templates. Plain values go through member pointers.
 * Templates go through a link handler that turns a list of game objects into the view's own
 * configuration entries. RegisterLoopViews has to run before anything looks these names up.
 */
#include "widgets/lists/loop/LoopComponents.h"

#include <vector>

#include "platform/archive/ComponentRegistry.h"
#include "widgets/lists/loop/LoopGridView.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"
#include "widgets/lists/loop/LoopStaggeredGridView.h"

namespace Quillmere {

namespace {

using Engine::ComponentType;

// "itemPrefabs": the view's templates in order (a list view's template i has index i).
template <class View, class Conf>
void TemplateLinks(const char* type, std::vector<Conf> View::*list) {
    // The handler captures the member pointer by value, since it is called long after this
    // function has returned.
    Engine::ComponentRegistry::AddLink(
        type, "itemPrefabs", [list](Engine::Component& c, const Engine::LinkTarget& target) {
            auto* view = dynamic_cast<View*>(&c);
            std::vector<Engine::Ref<Engine::GameObject>> prefabs;
            // A component of another type or a target that does not convert is refused before the
            // list is touched, so the view keeps the templates it had.
            if (!view ||
                !Engine::ComponentFields::LinkMember<std::vector<Engine::Ref<Engine::GameObject>>>::Assign(
                    prefabs, target))
                return false;
            (view->*list).clear();
            for (size_t i = 0; i < prefabs.size(); ++i) {
                // Each entry starts from the configuration's defaults; only the prefab and, where
                // present, the index are set. Other settings of the replaced entries are lost.
                Conf conf;
                conf.mItemPrefab = prefabs[i];
                // Decided at compile time: configuration types without an mIndex member skip the
                // assignment, so one template serves both kinds.
                if constexpr (requires { conf.mIndex; })
                    conf.mIndex = static_cast<int>(i);
                (view->*list).push_back(conf);
            }
            return true;
        });
}

}  // namespace

void RegisterLoopViews() {
    ComponentType<LoopGridView>("LoopGridView")
        .Field("mArrangeType", &LoopGridView::mArrangeType)
        .Field("mGridFixedType", &LoopGridView::mGridFixedType)
        .Field("mFixedRowOrColumnCount", &LoopGridView::mFixedRowOrColumnCount)
        .Field("mItemSnapEnable", &LoopGridView::mItemSnapEnable);
    // The name has to match the one registered just above, as the link is found by type name.
    TemplateLinks("LoopGridView", &LoopGridView::mItemPrefabDataList);
    ComponentType<LoopGridViewItem>("LoopGridViewItem");

    ComponentType<LoopStaggeredGridView>("LoopStaggeredGridView")
        .Field("mArrangeType", &LoopStaggeredGridView::mArrangeType);
    TemplateLinks("LoopStaggeredGridView", &LoopStaggeredGridView::mItemPrefabDataList);
    ComponentType<LoopStaggeredGridViewItem>("LoopStaggeredGridViewItem");

    ComponentType<LoopListView2VexaProxy>("LoopListView2VexaProxy")
        .Field("InfiniteLoop", &LoopListView2VexaProxy::InfiniteLoop)
        .Field("pageMode", &LoopListView2VexaProxy::pageMode)
        .Field("pageVelocityThreshold", &LoopListView2VexaProxy::pageVelocityThreshold)
        .Field("pageSmoothDumpRate", &LoopListView2VexaProxy::pageSmoothDumpRate)
        .Field("pageFinishThreshold", &LoopListView2VexaProxy::pageFinishThreshold)
        .Field("enablePullToRefresh", &LoopListView2VexaProxy::enablePullToRefresh)
        .Field("pullOverThreshold", &LoopListView2VexaProxy::pullOverThreshold)
        .Field("pullToRefreshDistance", &LoopListView2VexaProxy::pullToRefreshDistance)
        .Field("distanceForRecycle", &LoopListView2VexaProxy::distanceForRecycle)
        .Field("distanceForNew", &LoopListView2VexaProxy::distanceForNew);
}

}  // namespace Quillmere
