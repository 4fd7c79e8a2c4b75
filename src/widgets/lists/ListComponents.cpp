/*
 * Puts the list components into the engine's component registry under string names, with setters
 * that write a field value or a link target into a live component. RegisterListComponents drives
 * it all; the templates before it hold the registrations that several adapters share and take the
 * component's name from Name. A hand-written setter receives a plain Engine::Component, casts it
 * to the concrete class and answers false when the cast fails, so a component of another type is
 * left untouched. Most adapter settings live in a params object inside the adapter, which is why
 * they go through such lambdas and not through the member-pointer calls Field and Link.
 */
#include "widgets/lists/ListComponents.h"

#include "platform/archive/ComponentRegistry.h"
#include "widgets/lists/ContentSizeList.h"
#include "widgets/lists/LoopScrollRect.h"
#include "widgets/lists/MultiplePrefabsList.h"
#include "widgets/lists/NormalList.h"
#include "widgets/lists/ReuseTable.h"
#include "widgets/lists/ScrollPage.h"
#include "widgets/lists/kelvoro/ListAdapter.h"
#include "widgets/lists/kelvoro/ProjectCommand.h"
#include "widgets/lists/loop/LoopComponents.h"
#include "widgets/lists/loop/QuillmereRect.h"
#include "widgets/lists/vexa/Snapper8.h"

namespace TesselFrameWork::Vexa {

namespace {

using Engine::ComponentType;
using Engine::LinkTarget;

// Has no body on purpose: an adapter used with the helpers below needs its own specialisation, or
// the build fails. The string must equal the one given to ComponentType for the same class,
// because AddField and AddLink find the component by that name.
template <typename A>
const char* Name();
template <>
const char* Name<NormalModified>() {
    return "NormalModified";
}
template <>
const char* Name<ContentSizeModified>() {
    return "ContentSizeModified";
}
template <>
const char* Name<SpecailContentSizeModified>() {
    return "SpecailContentSizeModified";
}
template <>
const char* Name<MultiplePrefabsModified>() {
    return "MultiplePrefabsModified";
}

template <>
const char* Name<Kelvoro::GridExample>() {
    return "GridExample";
}
template <>
const char* Name<Kelvoro::ListAdapter>() {
    return "ListAdapter";
}

// Binds a field to a member of BaseParams. M is deduced from the member pointer, so the value is
// converted to whatever type the member has, and the lambda keeps its own copy of the pointer.
template <typename A, typename M>
void Param(const char* field, M Com::Carrowin::Vexa::Core::BaseParams::*member) {
    Engine::ComponentRegistry::AddField(
        Name<A>(), field, [member](Engine::Component& c, const Engine::FieldValue& v) {
            auto* adapter = dynamic_cast<A*>(&c);
            // The test comes first so that a failed cast never reaches BaseParameters through a
            // null pointer. Otherwise the result of Assign is passed on, so a value that it turns
            // down is reported too.
            return adapter && Engine::ComponentFields::Assign(adapter->BaseParameters().*member, v);
        });
}

// The counterpart of Param for references to other objects. LinkMember is a class template, so M
// has to be spelled out there, where Param can leave the type to Assign.
template <typename A, typename M>
void ParamLink(const char* field, M Com::Carrowin::Vexa::Core::BaseParams::*member) {
    Engine::ComponentRegistry::AddLink(Name<A>(), field, [member](Engine::Component& c, const LinkTarget& t) {
        auto* adapter = dynamic_cast<A*>(&c);
        return adapter &&
               Engine::ComponentFields::LinkMember<M>::Assign(adapter->BaseParameters().*member, t);
    });
}

// Registers what every adapter has through BaseParams. It runs once per adapter, since the entries
// are kept under the adapter's name, and each caller declares the component type under that name
// first.
template <typename A>
void SharedParams() {
    using B = Com::Carrowin::Vexa::Core::BaseParams;
    ParamLink<A>("Content", &B::Content);
    ParamLink<A>("Viewport", &B::Viewport);
    ParamLink<A>("Snapper", &B::Snapper);
    Param<A>("Orientation", &B::Orientation);
    Param<A>("ScrollSensivity", &B::ScrollSensivity);
    Param<A>("Gravity", &B::Gravity);
    Param<A>("ContentSpacing", &B::ContentSpacing);
    Param<A>("DefaultItemSize", &B::DefaultItemSize);
    Param<A>("ForwardDragToParents", &B::ForwardDragToParents);
    Param<A>("ForwardDragSameDirectionAtBoundary", &B::ForwardDragSameDirectionAtBoundary);
    Param<A>("ForwrdDragPriorityParent", &B::ForwrdDragPriorityParent);
    Param<A>("DragEnabled", &B::DragEnabled);
    Param<A>("ScrollEnabled", &B::ScrollEnabled);
    Param<A>("lockVexaState", &B::lockVexaState);
    Param<A>("outsideArea", &B::outsideArea);
    Param<A>("outSideType", &B::outSideType);
    Param<A>("isHandleChangeSize", &B::isHandleChangeSize);
    // Paddings and movement effects as flat fields.
    auto padding = [](const char* name, int Com::Carrowin::Vexa::Core::Padding::*side) {
        // ContentPadding is a struct inside the params, so the write takes two steps: the params
        // give the padding, then the captured pointer picks the side. A value of 12 for
        // "paddingTop" ends up in BaseParameters().ContentPadding.top.
        Engine::ComponentRegistry::AddField(
            Name<A>(), name, [side](Engine::Component& c, const Engine::FieldValue& v) {
                auto* adapter = dynamic_cast<A*>(&c);
                return adapter &&
                       Engine::ComponentFields::Assign(adapter->BaseParameters().ContentPadding.*side, v);
            });
    };
    padding("paddingLeft", &Com::Carrowin::Vexa::Core::Padding::left);
    padding("paddingRight", &Com::Carrowin::Vexa::Core::Padding::right);
    padding("paddingTop", &Com::Carrowin::Vexa::Core::Padding::top);
    padding("paddingBottom", &Com::Carrowin::Vexa::Core::Padding::bottom);
    // The auto in the parameter makes this a generic lambda, so the effects need not share one
    // type as the int sides of the padding do.
    auto effect = [](const char* name, auto Com::Carrowin::Vexa::Core::Effects::*member) {
        Engine::ComponentRegistry::AddField(
            Name<A>(), name, [member](Engine::Component& c, const Engine::FieldValue& v) {
                auto* adapter = dynamic_cast<A*>(&c);
                return adapter &&
                       Engine::ComponentFields::Assign(adapter->BaseParameters().effects.*member, v);
            });
    };
    effect("elasticMovement", &Com::Carrowin::Vexa::Core::Effects::elasticMovement);
    effect("inertia", &Com::Carrowin::Vexa::Core::Effects::inertia);
    effect("inertiaDecelerationRate", &Com::Carrowin::Vexa::Core::Effects::inertiaDecelerationRate);
    effect("maxSpeed", &Com::Carrowin::Vexa::Core::Effects::maxSpeed);
}

// Reaches the template through A's own _Params, so A must have an itemPrefab there. It stays out
// of SharedParams because the grid and the multi-template adapters receive their templates through
// other links.
template <typename A>
void PrefabLink() {
    Engine::ComponentRegistry::AddLink(
        Name<A>(), "itemPrefab", [](Engine::Component& c, const LinkTarget& t) {
            auto* adapter = dynamic_cast<A*>(&c);
            return adapter && Engine::ComponentFields::LinkMember<Engine::Ref<Engine::RectTransform>>::Assign(
                                  adapter->_Params.itemPrefab, t);
        });
}

// The whole registration of a content-size adapter. Both adapters that use it need the same
// entries, so a field added here appears under both names.
template <typename A>
void ContentSizeKind() {
    ComponentType<A>(Name<A>());
    SharedParams<A>();
    PrefabLink<A>();
    Engine::ComponentRegistry::AddField(
        Name<A>(), "peddingHeight", [](Engine::Component& c, const Engine::FieldValue& v) {
            auto* a = dynamic_cast<A*>(&c);
            return a && Engine::ComponentFields::Assign(a->_Params.peddingHeight, v);
        });
}

}  // namespace

// Each adapter is registered in the same order: the type, the shared params, then its own extras.
// The setters capture only member pointers or copied strings, so nothing in them refers to locals
// of this function after it returns.
void RegisterListComponents() {
    // These three links are members of the component itself, not of its params, so plain member
    // pointers are enough.
    ComponentType<NormalModified>("NormalModified")
        .Link("vexaModified", &NormalModified::vexaModified)
        .Link("snapper", &NormalModified::snapper)
        .Link("parentScroll", &NormalModified::parentScroll);
    SharedParams<NormalModified>();
    PrefabLink<NormalModified>();

    ContentSizeKind<ContentSizeModified>();
    ContentSizeKind<SpecailContentSizeModified>();

    ComponentType<MultiplePrefabsModified>("MultiplePrefabsModified");
    SharedParams<MultiplePrefabsModified>();
    // The link fills a whole vector. A model's prefabIndex is a position in it, so reordering the
    // templates in a layout changes which one a row is built from.
    Engine::ComponentRegistry::AddLink(
        "MultiplePrefabsModified", "prefabItems", [](Engine::Component& c, const LinkTarget& t) {
            auto* a = dynamic_cast<MultiplePrefabsModified*>(&c);
            return a &&
                   Engine::ComponentFields::LinkMember<
                       std::vector<Engine::Ref<Engine::RectTransform>>>::Assign(a->_Params.prefabItems, t);
        });
    for (const char* name : {"peddingHeight", "peddingButtom", "peddingTop"}) {
        // Held as std::string so that the comparisons in the setter compare text; with const char*
        // they would compare addresses.
        const std::string field = name;
        Engine::ComponentRegistry::AddField(
            "MultiplePrefabsModified", name, [field](Engine::Component& c, const Engine::FieldValue& v) {
                auto* a = dynamic_cast<MultiplePrefabsModified*>(&c);
                if (!a)
                    return false;
                // The last branch takes whatever the first two did not match. A name added to the
                // loop needs its own test here, or its value would land in peddingTop.
                float& slot = field == "peddingHeight"   ? a->_Params.peddingHeight
                              : field == "peddingButtom" ? a->_Params.peddingButtom
                                                         : a->_Params.peddingTop;
                return Engine::ComponentFields::Assign(slot, v);
            });
    }

    // Registered by name alone; no field or link is added for the entries.
    ComponentType<NormalEntry>("NormalEntry");
    ComponentType<ContentSizeEntry>("ContentSizeEntry");
    ComponentType<SpecailContentSizeEntry>("SpecailContentSizeEntry");
    ComponentType<MultiplePrefabsEntry>("MultiplePrefabsEntry");
    // A pointer to an inherited member has the base class's type. The casts restate it as a member
    // of the command, which is the class Field is called for.
    ComponentType<NormalCommand>("NormalCommand")
        .Field("notchScreenAdaptive", static_cast<bool NormalCommand::*>(&NormalCommand::notchScreenAdaptive))
        .Field("freezeEndEdge", static_cast<bool NormalCommand::*>(&NormalCommand::freezeEndEdge))
        .Field("beginCount", static_cast<int NormalCommand::*>(&NormalCommand::beginCount))
        .Link("modified", &NormalCommand::modified)
        .Link("entry", &NormalCommand::entry);
    ComponentType<ContentSizeCommand>("ContentSizeCommand")
        .Field("notchScreenAdaptive",
               static_cast<bool ContentSizeCommand::*>(&ContentSizeCommand::notchScreenAdaptive))
        .Field("freezeEndEdge", static_cast<bool ContentSizeCommand::*>(&ContentSizeCommand::freezeEndEdge))
        .Field("beginCount", static_cast<int ContentSizeCommand::*>(&ContentSizeCommand::beginCount))
        .Link("modified", &ContentSizeCommand::modified)
        .Link("entry", &ContentSizeCommand::entry);
    // The links are named multipleModified and multipleEntry here, unlike modified and entry on
    // the other two commands. isClickStopScroll has to be set before Start, which reads it once.
    ComponentType<MultiplePrefabsCommand>("MultiplePrefabsCommand")
        .Field("notchScreenAdaptive",
               static_cast<bool MultiplePrefabsCommand::*>(&MultiplePrefabsCommand::notchScreenAdaptive))
        .Field("freezeEndEdge",
               static_cast<bool MultiplePrefabsCommand::*>(&MultiplePrefabsCommand::freezeEndEdge))
        .Field("beginCount", static_cast<int MultiplePrefabsCommand::*>(&MultiplePrefabsCommand::beginCount))
        .Field("isClickStopScroll", &MultiplePrefabsCommand::isClickStopScroll)
        .Link("multipleModified", &MultiplePrefabsCommand::multipleModified)
        .Link("multipleEntry", &MultiplePrefabsCommand::multipleEntry);
    using Com::Carrowin::Vexa::Core::Snapper8;
    ComponentType<Snapper8>("Snapper8")
        .Field("snapWhenSpeedFallsBelow", &Snapper8::snapWhenSpeedFallsBelow)
        .Field("viewportSnapPivot01", &Snapper8::viewportSnapPivot01)
        .Field("itemSnapPivot01", &Snapper8::itemSnapPivot01)
        .Field("snapDuration", &Snapper8::snapDuration)
        .Field("snapAllowedError", &Snapper8::snapAllowedError)
        .Field("minSpeedToAllowSnapToNext", &Snapper8::minSpeedToAllowSnapToNext);
    // The Kelvoro grid and list.
    ComponentType<Kelvoro::GridExample>("GridExample")
        .Field("freezeContentEndEdgeOnCountChange", &Kelvoro::GridExample::freezeContentEndEdgeOnCountChange)
        .Field("ignoreLayoutWhenSimplifiedGrid", &Kelvoro::GridExample::ignoreLayoutWhenSimplifiedGrid);
    SharedParams<Kelvoro::GridExample>();
    // The grid's counterpart of itemPrefab: one template, used for cells.
    Engine::ComponentRegistry::AddLink(
        "GridExample", "cellPrefab", [](Engine::Component& c, const LinkTarget& t) {
            auto* a = dynamic_cast<Kelvoro::GridExample*>(&c);
            return a && Engine::ComponentFields::LinkMember<Engine::Ref<Engine::RectTransform>>::Assign(
                            a->_Params.cellPrefab, t);
        });
    for (const char* name :
         {"numCellsPerGroup", "cellSpacing", "groupSize", "freezeItemEndEdgeWhenResizing"}) {
        const std::string field = name;
        Engine::ComponentRegistry::AddField(
            "GridExample", name, [field](Engine::Component& c, const Engine::FieldValue& v) {
                auto* a = dynamic_cast<Kelvoro::GridExample*>(&c);
                if (!a)
                    return false;
                auto& p = a->_Params;
                // Each name returns on its own, where the padding setter above could pick one
                // float reference, so every member is assigned through its own type.
                if (field == "numCellsPerGroup")
                    return Engine::ComponentFields::Assign(p.numCellsPerGroup, v);
                if (field == "cellSpacing")
                    return Engine::ComponentFields::Assign(p.cellSpacing, v);
                if (field == "groupSize")
                    return Engine::ComponentFields::Assign(p.groupSize, v);
                // Reached for the one name left over, so a new name in the loop needs a test
                // before this line.
                return Engine::ComponentFields::Assign(p.freezeItemEndEdgeWhenResizing, v);
            });
    }
    ComponentType<Kelvoro::GridViewEntry>("GridViewEntry");
    // The leading :: is needed: inside this namespace a bare Vexa would be looked up as
    // TesselFrameWork::Vexa.
    ComponentType<::Vexa::Scripts::Demos::Kelvoro::ProjectCommand>("ProjectCommand");
    ComponentType<Kelvoro::ListAdapter>("ListAdapter");
    SharedParams<Kelvoro::ListAdapter>();
    // A vector of templates again, but under the key "MultiplePrefabs" and not "prefabItems" as
    // for MultiplePrefabsModified.
    Engine::ComponentRegistry::AddLink(
        "ListAdapter", "MultiplePrefabs", [](Engine::Component& c, const LinkTarget& t) {
            auto* a = dynamic_cast<Kelvoro::ListAdapter*>(&c);
            return a &&
                   Engine::ComponentFields::LinkMember<
                       std::vector<Engine::Ref<Engine::RectTransform>>>::Assign(a->_Params.MultiplePrefabs,
                                                                                t);
        });

    // The remaining components bring their own registration functions, and calling them here lets
    // one call to RegisterListComponents cover them as well.
    Quillmere::RegisterQuillmereRects();
    Quillmere::RegisterLoopViews();
    TesselFrameWork::RegisterLoopScrollRect();
    TesselFrameWork::RegisterReuseTable();
    TesselFrameWork::RegisterScrollPage();
}

}  // namespace TesselFrameWork::Vexa
