// TesselFrameWork.TesselTool: the scripts' local settings and the checksummed
// encodings of the values they keep there.
//
// A decoder's malformed input is a script error, raised at the glue's boundary
// (never a crash); a failed check goes through the optional callback, as the
// decoders themselves decide.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/settings/TesselTool.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Errors.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Callback = std::function<void()>;

template <class T>
T ValueOrRaise(ValueResult<T> result) {
    if (!result.ok())
        throw Engine::Binding::ScriptError(result.error);
    return std::move(result.value);
}

std::string EncodeStr(const std::string& str) {
    return ValueOrRaise(TesselTool::EncodeStr(str));
}
// A null text is malformed input like a text that is not hexadecimal.
std::string DecodeStr(const std::optional<std::string>& str, Callback faildCallback) {
    if (!str)
        throw Engine::Binding::ScriptError("DecodeStr: the text is null");
    return ValueOrRaise(TesselTool::DecodeStr(*str, faildCallback));
}
std::string EncodeBigStr(const std::string& str) {
    return TesselTool::EncodeBigStr(str);
}
// Null reads as "": a failure through the callback.
std::string DecodeBigStr(const std::string& str, Callback faildCallback) {
    return TesselTool::DecodeBigStr(str, faildCallback);
}
// Only the single-precision form is script-visible: an integer argument
// arrives as a number and is narrowed to a float first.
int64_t EncodeI4(float val) {
    return ValueOrRaise(TesselTool::EncodeI4(val));
}
int32_t DecodeI4(int64_t val, Callback faildCallback) {
    return TesselTool::DecodeI4(val, faildCallback);
}

}  // namespace

void TesselFrameWork_TesselToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    StaticLibraryBinder(L, typeid(TesselTool), "TesselTool")
        .Function<&TesselTool::WriteStr>("WriteStr")
        .Function<&TesselTool::WriteInt>("WriteInt")
        .Function<&TesselTool::WriteFloat>("WriteFloat")
        .Overloads("ReadStr", Form<&TesselTool::ReadStr>(std::string()))
        .Overloads("ReadInt", Form<&TesselTool::ReadInt>(int32_t{0}))
        .Overloads("ReadFloat", Form<&TesselTool::ReadFloat>(0.0f))
        .Function<&TesselTool::IsExsitKey>("IsExsitKey")
        .Function<&TesselTool::DeleteKey>("DeleteKey")
        .Function<&TesselTool::DeleteAll>("DeleteAll")
        .Function<&EncodeStr>("EncodeStr")
        .Overloads("DecodeStr", Form<&DecodeStr>(Callback()))
        .Function<&EncodeBigStr>("EncodeBigStr")
        .Overloads("DecodeBigStr", Form<&DecodeBigStr>(Callback()))
        .Function<&EncodeI4>("EncodeI4")
        .Overloads("DecodeI4", Form<&DecodeI4>(Callback()));
}

}  // namespace TesselFrameWork
