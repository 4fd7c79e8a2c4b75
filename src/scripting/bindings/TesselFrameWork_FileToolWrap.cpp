// TesselFrameWork.FileTool: reading, writing, copying, measuring and deleting
// files and folders, the file records and the folder move on its own thread.
// Folder sizes and moves answer on the main thread. ReadBytes and
// OnlyReadFileSize let their failure through as a script error.
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "platform/binding/Errors.h"
#include "resources/files/FileTool.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using S = FileTool;
using Error = S::ErrorCallback;

// Register supplies an empty error callback for this function, WriteLineStr and ReadStr, so
// scripts may leave it out.
void WriteStr(const std::string& str, const std::string& path, const Error& error) {
    S::WriteStr(str, path, error);
}
void WriteLineStr(const std::string& str, const std::string& path, const Error& error) {
    S::WriteLineStr(str, path, error);
}
std::string ReadStr(const std::string& path, const Error& error) {
    return S::ReadStr(path, error);
}
// Views the bytes as characters without copying them. The length is passed explicitly, so zero
// bytes inside the data do not cut it short, and an empty vector gives an empty view. The view
// borrows from bytes and is valid only while that vector lives.
bool WriteFile(const std::vector<uint8_t>& bytes, const std::string& path) {
    return S::WriteFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}
bool IsPathRooted(const std::string& path) {
    return S::IsPathRooted(path);
}
// The bool is the direct result, and md5, size and updateTime are filled through the references.
bool ReadFileInfo(const std::string& path, std::string& md5, int64_t& size, int64_t& updateTime) {
    return S::ReadFileInfo(path, md5, size, updateTime);
}
void GetDirectorSize(const std::string& dir, S::SizeCallback sizeFunc) {
    S::GetDirectorSize(dir, std::move(sizeFunc));
}
// Book ids arrive as text; one that is not a number has no folders.
void GetBookSize(const std::string& bookId, S::SizeCallback sizeFunc) {
    // Stays at -1 unless the whole text parses, so -1 marks text that is not a usable id.
    int32_t id = -1;
    // stoi throws for text with no leading number, such as "abc", and for values outside the int
    // range. The handler is empty because id still holds -1 at that point.
    try {
        std::size_t used = 0;
        // stoi stops at the first character that does not fit and reports in used how many it
        // consumed.
        id = std::stoi(bookId, &used);
        // Rejects trailing characters: "12a" parses as 12 with used 2, but the text has 3
        // characters, so id goes back to -1. "12" gives 2 and 2 and is kept.
        if (used != bookId.size())
            id = -1;
    } catch (const std::exception&) {
    }
    // Negative numbers that parsed, such as "-5", are turned away here together with the failed
    // ones.
    if (id < 0) {
        // The callback is optional in Register, and calling an empty std::function throws, hence
        // the test. When present it is answered at once with size 0 and an empty string, before
        // this function returns.
        if (sizeFunc)
            sizeFunc(0, "");
        // Ends here so that the callback is not answered a second time by the call below.
        return;
    }
    S::GetBookSize(id, std::move(sizeFunc));
}
// The three by-value arguments are moved on, since the move outlives this call on its own thread.
// The ignore list falls back to empty, so by default no file is left out; progress and error are
// required.
void AsynMoveFolder(const std::string& src, const std::string& dst, S::MoveProgress progress,
                    S::MoveError error, std::vector<std::string> ignoreFiles) {
    S::AsynMoveFolder(src, dst, std::move(progress), std::move(error), std::move(ignoreFiles));
}
std::shared_ptr<S> New() {
    return std::make_shared<S>();
}

}  // namespace

// Binds the file functions, with the wrappers above standing in where a method needs a fixed
// signature, a type conversion or a fallback value. Methods bound directly need their full
// argument list.
void TesselFrameWork_FileToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<S>(L, "FileTool")
        .Constructors(Form<&New>())
        .Overloads("WriteStr", Form<&WriteStr>(Error()))
        .Overloads("WriteLineStr", Form<&WriteLineStr>(Error()))
        .Overloads("ReadStr", Form<&ReadStr>(Error()))
        .Function<&S::ReadBytes>("ReadBytes")
        .Function<&WriteFile>("WriteFile")
        .Function<&S::GetFileSize>("GetFileSize")
        .Function<&S::CheckDir>("CheckDir")
        .Function<&IsPathRooted>("IsPathRooted")
        .Function<&S::GetTxtPath>("GetTxtPath")
        .Function<&S::GetFolderPath>("GetFolderPath")
        .Function<&S::CopyDirectory>("CopyDirectory")
        .Function<&S::CopyFileToDirectory>("CopyFileToDirectory")
        .Function<&S::DepthCopyDirectory>("DepthCopyDirectory")
        .Function<&S::DeleteFolders>("DeleteFolders")
        .Function<&S::DeleteFolder>("DeleteFolder")
        .Function<&S::IsExsitDirectory>("IsExsitDirectory")
        .Function<&S::IsExsitFile>("IsExsitFile")
        .Function<&S::DeleteFile>("DeleteFile")
        .Function<&S::CreateFileInfo>("CreateFileInfo")
        .Function<&ReadFileInfo>("ReadFileInfo")
        .Function<&S::OnlyReadFileSize>("OnlyReadFileSize")
        .Overloads("GetDirectorSize", Form<&GetDirectorSize>(S::SizeCallback()))
        .Overloads("GetBookSize", Form<&GetBookSize>(S::SizeCallback()))
        .Overloads("AsynMoveFolder", Form<&AsynMoveFolder>(std::vector<std::string>()));
}

}  // namespace TesselFrameWork
