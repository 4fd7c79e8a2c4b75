// System.Collections.Generic.List_Engine_UIVertex: the list of UI vertices the
// mesh effects take and change in place. Items are copies in and out; an
// index outside 0..Count - 1 is a script error.
#include <memory>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/UIVertexValues.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using List = UIVertexList;

size_t Checked(const List& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw Engine::Binding::ScriptError("index " + std::to_string(index) + " is outside the list of " +
                                           std::to_string(list.size()));
    return static_cast<size_t>(index);
}
void Add(List& list, const Engine::UIVertex& vertex) {
    list.push_back(vertex);
}
void Clear(List& list) {
    list.clear();
}
int32_t Count(List* list) {
    return static_cast<int32_t>(list->size());
}
Engine::UIVertex GetItem(List& list, int32_t index) {
    return list[Checked(list, index)];
}
void SetItem(List& list, int32_t index, const Engine::UIVertex& vertex) {
    list[Checked(list, index)] = vertex;
}

}  // namespace

void System_Collections_Generic_List_Engine_UIVertexWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<List>(L, "List_Engine_UIVertex")
        .Constructor<>()
        .Function<&Add>("Add")
        .Function<&Clear>("Clear")
        .Function<&GetItem>("get_Item")
        .Function<&SetItem>("set_Item")
        .VarGlue("Count", &SelfGet<List, &Count>, nullptr);
}

}  // namespace TesselFrameWork
