// The record of a list's model store (SimpleDataHelper<T>), which scripts get
// from an adapter's `Data` but find in no module: `Count`, `get_Item` (an
// index outside 0..Count - 1 is a script error), `List` (a copy of the
// models) and the changes, each followed by the adapter's count change.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "widgets/lists/vexa/DataHelpers.h"

namespace TesselFrameWork::ListBindings {

template <class T>
struct DataHelperGlue {
    using H = Com::Carrowin::Vexa::Util::SimpleDataHelper<T>;
    using Model = std::shared_ptr<T>;
    using Models = std::vector<Model>;

    static int32_t Count(H* h) { return h->Count(); }
    static Model GetItem(H* h, int32_t index) { return (*h)[index]; }
    static Models List(H* h) { return h->List; }
    static void InsertOne(H* h, int32_t index, Model model, bool freezeEndEdge) {
        h->InsertOne(index, std::move(model), freezeEndEdge);
    }
    static void InsertItems(H* h, int32_t index, Models models, bool freezeEndEdge) {
        h->InsertItems(index, std::move(models), freezeEndEdge);
    }
    static void InsertItemsAtEnd(H* h, Models models, bool freezeEndEdge) {
        h->InsertItemsAtEnd(std::move(models), freezeEndEdge);
    }
    static void RemoveOne(H* h, int32_t index, bool freezeEndEdge) { h->RemoveOne(index, freezeEndEdge); }
    static void RemoveItems(H* h, int32_t index, int32_t count, bool freezeEndEdge) {
        h->RemoveItems(index, count, freezeEndEdge);
    }
    static void ResetItems(H* h, Models models, bool freezeEndEdge) {
        h->ResetItems(std::move(models), freezeEndEdge);
    }
    static void NotifyListChangedExternally(H* h, bool freezeEndEdge) {
        h->NotifyListChangedExternally(freezeEndEdge);
    }

    // `fullName` names the store in messages and in tostring.
    static void Register(lua_State* L, std::string_view fullName) {
        using namespace Engine::Binding;
        ClassBinder<H>(L, Unlisted{}, fullName)
            .VarGlue("Count", &SelfGet<H, &Count>, nullptr)
            .template Function<&GetItem>("get_Item")
            .VarGlue("List", &SelfGet<H, &List>, nullptr)
            .Overloads("InsertOne", Form<&InsertOne>(false))
            .Overloads("InsertItems", Form<&InsertItems>(false))
            .Overloads("InsertItemsAtEnd", Form<&InsertItemsAtEnd>(false))
            .Overloads("RemoveOne", Form<&RemoveOne>(false))
            .Overloads("RemoveItems", Form<&RemoveItems>(false))
            .Overloads("ResetItems", Form<&ResetItems>(false))
            .Overloads("NotifyListChangedExternally", Form<&NotifyListChangedExternally>(false));
    }
};

}  // namespace TesselFrameWork::ListBindings
