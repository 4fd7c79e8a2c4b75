// The framework's file toolbox: text and byte reads and writes with the
// framework's error conventions, directory copies, moves and deletions,
// directory sizes computed on the background worker, and the small ".info"
// record of a file.
//
// Paths are full paths, used as given: that is what the scripts hand over.
// The operations that name a file inside the data root by folder and file
// name (GetTxtPath, GetFolderPath) resolve those names under the root and
// refuse ones that would leave it.
//
// Whole-file writes (WriteStr, WriteFile) are atomic: a reader sees the old
// file or the new one, never a torn one. Failures are reported one of three
// ways, fixed per operation: logged with an empty result, logged with the
// error callback, or thrown to the caller (ReadBytes, OnlyReadFileSize,
// DepthCopyDirectory).
//
// Main thread, except that WriteStr, ReadStr, IsExsitFile, DeleteFile and the
// other plain file operations may also run on the background worker.
// dirSizeInfos is read and filled on the main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine/Routine.h"

namespace TesselFrameWork {

struct DirData {
    std::string dateTime;  // last access time, Unix seconds in decimal, or ""
    float size = 0;        // whole megabytes, rounded down
};

class FileTool {
  public:
    using ErrorCallback = std::function<void()>;
    using SizeCallback = std::function<void(float megabytes, const std::string& time)>;
    // stage 0 start, 1 moving (fraction of folders done), 2 end; true stops.
    using MoveProgress = std::function<bool(int stage, float fraction)>;
    using MoveError = std::function<void(const std::string& message)>;

    static constexpr const char* FILE_INFO_FOLDER = "FileInfo";

    // Directory path → size; the cache of GetDirectorSize. Main thread only.
    static std::map<std::string, DirData>& dirSizeInfos();

    // Routines for the engine's routine runner: the file is read as the
    // engine's local web request reads it, resumed on a later frame, and the
    // callbacks run on the main thread. The path gets the prefix "file://"
    // unless it starts with "jar:" (a file inside the installed package).
    static Engine::Routine WebReadStr(std::string path, std::function<void(const std::string&)> success,
                                      ErrorCallback error);
    static Engine::Routine WebReadBytes(std::string path,
                                        std::function<void(const std::vector<uint8_t>&)> success,
                                        ErrorCallback error);
    // Reads fromPath as WebReadBytes does, then WriteFile to toPath; error
    // texts "下载失败" (request failed) and "写入文件失败" (writing failed).
    static Engine::Routine WebCopyFile(std::string fromPath, std::string toPath,
                                       std::function<void()> success,
                                       std::function<void(const std::string&)> error);
    // The URL a path is requested under.
    static std::string WebRequestUrl(const std::string& path);
    // The engine's local web request, read at once: the body of a "file://"
    // or packaged ("jar:file://...!/assets/...") URL, or none when the file
    // cannot be read.
    static std::optional<std::string> LocalWebRead(const std::string& url);
    // Whether the local web request accepts the URL at all.
    static bool IsLocalWebUrl(const std::string& url);

    static void WriteStr(std::string_view text, const std::string& path, const ErrorCallback& error = {});
    static void WriteLineStr(std::string_view text, const std::string& path, const ErrorCallback& error = {});
    static std::string ReadStr(const std::string& path, const ErrorCallback& error = {});
    // Throws std::filesystem::filesystem_error or std::runtime_error.
    static std::vector<uint8_t> ReadBytes(const std::string& path);
    static bool WriteFile(std::string_view bytes, const std::string& path);
    static int64_t GetFileSize(const std::string& path);
    // Throws std::filesystem::filesystem_error.
    static int64_t OnlyReadFileSize(const std::string& path);
    static void CheckDir(const std::string& dirPath);
    static bool IsPathRooted(std::string_view path);
    // "" (logged) when folderName or txtName would leave the data root.
    static std::string GetTxtPath(const std::string& folderName, const std::string& txtName);
    static std::string GetFolderPath(const std::string& folderName);

    static void CopyDirectory(const std::string& sourcePath, const std::string& destinationPath);
    static void CopyFileToDirectory(const std::string& sourcePath, const std::string& destinationPath);
    // Throws std::filesystem::filesystem_error.
    static void DepthCopyDirectory(const std::string& sourcePath, const std::string& targetPath);
    static bool DeleteFile(const std::string& path);
    static void DeleteFolder(const std::string& dir);
    static void DeleteFolders(const std::string& dir);
    static bool IsExsitFile(const std::string& path);
    static bool IsExsitDirectory(const std::string& path);

    // The record's path: data root + "/FileInfo/" + file name + ".info".
    static std::string FileInfoPath(const std::string& path);
    static void CreateFileInfo(const std::string& path);
    static bool ReadFileInfo(const std::string& infoPath, std::string& md5, int64_t& size,
                             int64_t& updateTime);

    // Main thread; sizeFunc is called on the main thread, at once from the
    // cache or later from the worker's result.
    // Files and folders that vanish during the walk count as nothing; any other
    // error answers 0 and "".
    static void GetDirectorSize(const std::string& dir, SizeCallback sizeFunc);
    // For tests: called on the worker with each file just before it is sized.
    static void SetSizeWalkProbe(std::function<void(const std::filesystem::path&)> probe);
    static void GetBookSize(int32_t bookId, SizeCallback sizeFunc);

    // Moves a folder tree on a thread of its own. progress and error are
    // called on the main thread (through the main-thread queue); the mover
    // waits for each progress answer, so a true answer stops it after the
    // folder just moved.
    static void AsynMoveFolder(const std::string& src, const std::string& dst, MoveProgress progress,
                               MoveError error, std::vector<std::string> ignoreFiles = {});
    // Main thread. Stops every running move after the folder it is moving
    // (its open and later main-thread questions count as a stop) and waits
    // for the movers' threads. Also runs at exit.
    static void StopMoves();
};

}  // namespace TesselFrameWork
