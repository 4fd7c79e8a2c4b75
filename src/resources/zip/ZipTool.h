// Zip packs: unpacking downloaded packs into folders (with the unzip marker,
// "<md5>md5.txt", that tells later runs the folder already holds the pack),
// listing what a pack brought ("__list.json" when it has one), and packing
// files and folders into zips. libzip does the work.
//
// Unpacking never writes outside its folder: an entry name is read with "\"
// as a separator and must be relative, without "..", and not a link; its
// target is then resolved under the folder (links on disk followed) and must
// stay there. A pack with any such entry fails as a whole, and so does a
// corrupt one. "__list.json" paths go through the same resolver.
//
// All members are static. NewUnZip and WriteMd5 work on the background
// worker and answer on the main thread; the rest run where they are called.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace TesselFrameWork {

// One record of "__list.json".
struct FileData {
    std::string md5;
    std::string path;
};

class ZipTool {
  public:
    using ListCallback = std::function<void(const std::vector<std::string>&)>;
    using FailCallback = std::function<void(const std::string&)>;

    static constexpr const char* LIST_FILE = "__list.json";
    static constexpr std::size_t BLOCK = 10240;
    // Bounds of one unpack, checked before anything is written: entries, and
    // the uncompressed bytes the entries declare (also no more than the
    // storage has free, less kFreeReserve). An entry that turns out larger
    // than it declares stops the unpack; a stopped unpack removes what it wrote.
    static constexpr std::size_t kMaxEntries = 20000;
    static constexpr uint64_t kMaxUnpackBytes = 256ull << 20;
    static constexpr uint64_t kFreeReserve = 16ull << 20;

    // The marker's path: unZipPath + "/" + md5 + "md5.txt".
    static std::string MarkerPath(const std::string& unZipPath, const std::string& md5);

    // Unpacks zipPath into unZipPath on the worker and deletes the zip, or,
    // when the marker of `md5` exists and the zip does not, only lists the
    // folder; the list goes to `callback` on the main thread. A failure
    // deletes the marker and the zip and calls `failBack` once with its text.
    static void NewUnZip(const std::string& zipPath, const std::string& unZipPath, ListCallback callback,
                         const std::string& md5, const std::string& address = "", FailCallback failBack = {});
    // Whether the marker of serverMd5 exists in unZipPath.
    static bool IsDownloadZip(const std::string& zipPath, const std::string& unZipPath,
                              const std::string& serverMd5, int64_t& fileLength);
    // Writes the marker on the worker ("<md5 or nullMd5>_<fileLength>"); failures are logged.
    static void WriteMd5(const std::string& zipPath, const std::string& unZipPath,
                         const std::string& serverMd5, int64_t fileLength);

    // Unpacks the file into the folder (made when missing). False on any
    // failure: a missing or corrupt file, an entry that would land outside
    // the folder, a link entry, a wrong password, a write error, a pack over
    // the bounds above.
    static bool UnZip(const std::string& fileToUnZip, const std::string& ziperFolder,
                      const std::string& address = "", const std::string& password = "",
                      const FailCallback& failBack = {});
    // The same over zip bytes in memory.
    static bool UnZip(std::string_view stream, const std::string& unzipPath,
                      const std::string& password = "");
    // The failure text of the last UnZip on this thread ("" after a success).
    static std::string LastError();

    // Packs the folder's contents (or one file) at level 6; an empty zipPath
    // becomes filePath without any ".zip" plus ".zip".
    static void Zip(const std::string& filePath, const std::string& zipPath = "");
    // Packs one file (or folder) at level 6; the zip's path, or "" on failure.
    static std::string ZipFile(const std::string& filePath, const std::string& zipPath = "");
    // Packs the files and folders of the list; false for no list, an empty
    // output name or an entry that is missing or cannot be added.
    static bool Zip(const std::vector<std::string>& paths, const std::string& outputPathName,
                    int32_t level = 6, const std::string& password = "");

    // The listing step: the files a pack brought into unZipPath. Markers of
    // other packs are deleted. With "__list.json" its paths in order (empty
    // when one is missing or a path leaves the folder); without it every file
    // but markers, zips and list files. Worker or main thread.
    static std::vector<std::string> ListUnzipped(const std::string& unZipPath, const std::string& markerName);
    // Reads "__list.json" text; false when it is not an array of records.
    static bool ParseList(std::string_view text, std::vector<FileData>& records);
};

}  // namespace TesselFrameWork
