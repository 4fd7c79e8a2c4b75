// TesselFrameWork.ZipTool: packing and unpacking zips and the unzip markers.
// Unpacking answers on the main thread; an unpack that fails deletes the
// marker and the zip and calls the failure callback once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "resources/zip/ZipTool.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using S = ZipTool;

// The form for a single path, with no result. A left-out zipPath is passed on as an empty string.
void ZipPlugin(const std::string& filePath, const std::string& zipPath) {
    S::Zip(filePath, zipPath);
}
// Takes a list of paths and reports success as a bool. Scripts that give just the list and the
// output get level 6 and an empty password.
bool ZipList(const std::vector<std::string>& paths, const std::string& output, int32_t level,
             const std::string& password) {
    return S::Zip(paths, output, level, password);
}
bool UnZipFile(const std::string& file, const std::string& folder, const std::string& address,
               const std::string& password, const S::FailCallback& failBack) {
    return S::UnZip(file, folder, address, password, failBack);
}
// fileLength is a non-const reference that ZipTool can write to, so the wrapper must not take it
// by value.
bool IsDownloadZip(const std::string& zipPath, const std::string& unZipPath, const std::string& serverMd5,
                   int64_t& fileLength) {
    return S::IsDownloadZip(zipPath, unZipPath, serverMd5, fileLength);
}
std::shared_ptr<S> New() {
    return std::make_shared<S>();
}

}  // namespace

void TesselFrameWork_ZipToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The two Zip forms differ in their first argument, a text or a list. UnZip needs the file and
    // folder; address, password and failure callback are otherwise empty.
    ClassBinder<S>(L, "ZipTool")
        .Constructors(Form<&New>())
        .Overloads("Zip", Form<&ZipPlugin>(std::string()), Form<&ZipList>(int32_t{6}, std::string()))
        .Overloads("NewUnZip", Form<&S::NewUnZip>(std::string(), S::FailCallback()))
        .Function<&IsDownloadZip>("IsDownloadZip")
        .Function<&S::WriteMd5>("WriteMd5")
        .Overloads("UnZip", Form<&UnZipFile>(std::string(), std::string(), S::FailCallback()))
        .Overloads("ZipFile", Form<&S::ZipFile>(std::string()));
}

}  // namespace TesselFrameWork
