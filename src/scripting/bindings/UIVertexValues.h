// The UI geometry as scripts hold it: `Engine.Color32` and `Engine.UIVertex`
// pass by value (a copy per pass, fields read and written on the copy), and
// `System.Collections.Generic.List_Engine_UIVertex` is a list object that
// scripts make, fill from a vertex builder and hand to the mesh effects, which
// change it in place (the records' value trait is the binding runtime's own).
#pragma once

#include <type_traits>
#include <vector>

#include "platform/binding/Convert.h"
#include "platform/math/Color.h"
#include "platform/ui/VertexHelper.h"

namespace TesselFrameWork {

// A list of UI vertices with the identity of an object: a script's handle and
// every member it is passed to see the one list.
class UIVertexList : public std::vector<Engine::UIVertex> {
  public:
    using std::vector<Engine::UIVertex>::vector;
};

}  // namespace TesselFrameWork
