// TesselFrameWork.SHA1Tool: SHA-1 digests of text ("" on any failure).
#include <string>

#include "platform/binding/ClassBinder.h"
#include "resources/crypto/SHA1Tool.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// Gives scripts two digest calls that pass their strings to SHA1Tool and return its result as is;
// no state is kept between calls.
std::string Encrypt(const std::string& content, const std::string& encode, const std::string& upperOrLower) {
    return SHA1Tool::Encrypt(content, encode, upperOrLower);
}
std::string EncryptUTF8(const std::string& content, const std::string& upperOrLower) {
    return SHA1Tool::EncryptUTF8(content, upperOrLower);
}

}  // namespace

void TesselFrameWork_SHA1ToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The value handed to Form fills the last parameter when a script leaves it out:
    // Encrypt(content, encode) runs as Encrypt(content, encode, "x2").
    StaticLibraryBinder(L, typeid(SHA1Tool), "SHA1Tool")
        .Overloads("Encrypt", Form<&Encrypt>(std::string("x2")))
        .Overloads("EncryptUTF8", Form<&EncryptUTF8>(std::string("x2")));
}

}  // namespace TesselFrameWork
