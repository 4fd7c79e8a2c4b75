// TesselFrameWork.XmlTool: a few XML file functions. ReadAll lets an
// unreadable document through as a script error.
#include <memory>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "resources/files/XmlTool.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

std::shared_ptr<XmlTool> New() {
    return std::make_shared<XmlTool>();
}

}  // namespace

void TesselFrameWork_XmlToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<XmlTool>(L, "XmlTool")
        .Constructors(Form<&New>())
        .Function<&XmlTool::LoadXML>("LoadXML")
        .Function<&XmlTool::AppendNodeToNode>("AppendNodeToNode")
        .Function<&XmlTool::ReadNodeFromXML>("ReadNodeFromXML")
        .Function<&XmlTool::ReadAll>("ReadAll");
}

}  // namespace TesselFrameWork
