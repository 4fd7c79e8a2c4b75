// ImageUtility (top module): the feedback form's pending pictures and the
// object-store uploads. Byte arrays come as byte lists; an object made by
// New has nothing of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ParamValueScript.h"
#include "scripting/bindings/Wraps.h"
#include "views/ImageUtility.h"

namespace TesselFrameWork {

namespace {

using S = ImageUtility;
using KeyCallback = std::function<void(const std::string&)>;
using Callback = std::function<void()>;

// Copies the bytes with their count, so a zero byte doesn't end the text: the bytes 65, 0, 66 give
// a string of length 3. An empty list gives an empty string.
std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
// Shares its name with the ImageUtility member it forwards to. The S:: in the body picks the
// member; without it the call would look up this function instead.
void UploadResourcesImage(const std::vector<uint8_t>& bytes, KeyCallback success, Callback error,
                          const std::string& token) {
    S::UploadResourcesImage(Text(bytes), std::move(success), std::move(error), token);
}
// Only the file's bytes change form here; the callbacks are taken by value so they can be moved
// on.
void UploadFile(const std::string& name, const std::vector<uint8_t>& bytes, UploadType type,
                const ParamValue& body, KeyCallback success, Callback error, const std::string& token) {
    S::UploadFile(name, Text(bytes), type, body, std::move(success), std::move(error), token);
}
void UploadFiles(const std::map<std::string, std::vector<uint8_t>>& files, UploadType type,
                 const ParamValue& body, KeyCallback success, Callback error, const std::string& token) {
    UploadFileMap texts;
    // Names are already unique in the script's map, so emplace drops no file.
    for (const auto& [name, bytes] : files)
        texts.emplace(name, Text(bytes));
    S::UploadFiles(texts, type, body, std::move(success), std::move(error), token);
}
// Held by shared_ptr.
std::shared_ptr<S> New() {
    return std::make_shared<S>();
}

}  // namespace

// Binds ImageUtility from two sources: names written with S:: go straight to the class, while the
// three without it go through the functions above, which turn byte lists into strings first.
void ImageUtilityWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<S>(L, "ImageUtility")
        .Constructors(Form<&New>())
        .Function<&S::AddImageElement>("AddImageElement")
        .Function<&S::DeleteImageElement>("DeleteImageElement")
        .Function<&S::ClearImageElement>("ClearImageElement")
        .Function<&S::UploadFeedback>("UploadFeedback")
        .Function<&S::UploadReportImage>("UploadReportImage")
        .Function<&UploadResourcesImage>("UploadResourcesImage")
        .Function<&S::UploadHeadImage>("UploadHeadImage")
        .Function<&UploadFile>("UploadFile")
        .Function<&UploadFiles>("UploadFiles");
}

}  // namespace TesselFrameWork
