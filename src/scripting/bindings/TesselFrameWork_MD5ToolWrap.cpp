// TesselFrameWork.MD5Tool: MD5 digests of text, bytes and files. md5file and
// getMD5ByHashAlgorithm raise their failure as a script error.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "platform/binding/Errors.h"
#include "resources/crypto/MD5Tool.h"
#include "scripting/bindings/MemberHandle.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using S = MD5Tool;

// Turns a HashResult into its text or into a script error, so the file functions below share one
// failure path. The result is taken by value so that its text can be moved out; a member is not
// moved by a plain return.
std::string Raise(HashResult result) {
    if (!result.ok())
        throw Engine::Binding::ScriptError(result.error);
    return std::move(result.value);
}
// size is a reference, so the hash function can write to the caller's variable through it. Blocks
// below has the same form.
std::string ReadAll(const std::string& filePath, int64_t& size) {
    return Raise(S::ComputeMD5ReadAll(filePath, size));
}
std::string Blocks(const std::string& filePath, int64_t& size) {
    return Raise(S::ComputeMD5(filePath, size));
}
std::string OfText(const std::string& source) {
    return S::md5(source);
}
std::vector<uint8_t> OfBytes(const std::vector<uint8_t>& data) {
    // The explicit span selects the byte form of md5, not the text form. The digest is then copied
    // into a vector, the type this binding returns to scripts.
    const auto digest = S::md5(std::span<const uint8_t>(data));
    return {digest.begin(), digest.end()};
}
int32_t Rc5(const std::vector<uint8_t>& content) {
    return S::GetRC5MD5(std::span<const uint8_t>(content));
}
std::string File(const std::string& file) {
    return Raise(S::md5file(file));
}
std::string ByHash(const std::string& path) {
    return Raise(S::getMD5ByHashAlgorithm(path));
}

}  // namespace

void TesselFrameWork_MD5ToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The script names do not follow the local ones: _ComputeMD5 is ReadAll and ComputeMD5 is
    // Blocks. Both md5 forms return their digest directly, text for text and bytes for bytes,
    // without passing through Raise.
    StaticLibraryBinder(L, typeid(S), "MD5Tool")
        .Function<&ReadAll>("_ComputeMD5")
        .Function<&Blocks>("ComputeMD5")
        .Overloads("md5", Form<&OfText>(), Form<&OfBytes>())
        .Function<&Rc5>("GetRC5MD5")
        .Function<&File>("md5file")
        .Function<&ByHash>("getMD5ByHashAlgorithm")
        .Const("MAX_CACHE_NUMBER", S::MAX_CACHE_NUMBER);
}

}  // namespace TesselFrameWork
