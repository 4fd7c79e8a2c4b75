// Picture uploads to the object store ("/upload/oss/") through the HTTP
// tool's multipart upload, and the one shared set of pending files of the
// feedback form and report uploads ("feedback" + key + ".jpg" -> bytes). The
// upload key of the reply (data.upload_key) goes to the success action; a
// failed upload, a reply without the key or not JSON, and a file or field
// name holding '"', CR or LF (never sent) call the error action. Pictures
// are read only from the app's own files: a path must resolve inside the
// persistent data folder (where the picture picker and the caches write) or
// a picture root added here, and the file may not exceed kMaxImageBytes;
// any other path is refused with a log line and no callback, as a missing
// file is. Main thread; the pending map is not locked.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpRequestMessage.h"
#include "net/RequestParams.h"

namespace TesselFrameWork {

class ImageUtility {
  public:
    using Success = std::function<void(const std::string&)>;
    using Error = std::function<void()>;

    static constexpr const char* kApi = "/upload/oss/";
    static constexpr std::uintmax_t kMaxImageBytes = 20u * 1024 * 1024;

    // The pending files, by file name.
    static UploadFileMap& feedbackFiles();

    // Reads the picture at `imagePath` as "feedback" + key + ".jpg" unless that
    // name is pending already (the first bytes stay).
    static void AddImageElement(int32_t key, const std::string& imagePath);
    static void DeleteImageElement(int32_t key);
    static void ClearImageElement();
    // Uploads every pending file (kind Feedback or Report); on success with a
    // success action the pending files are cleared before it runs.
    static void UploadFeedback(Success success, Error error, const std::string& token);
    static void UploadReportImage(Success success, Error error, const std::string& token);
    // One file named after the local date and time ("2026-12-28_10-07-33.jpg").
    static void UploadResourcesImage(const std::string& bytes, Success success, Error error,
                                     const std::string& token);
    // The picture at `imagePath` under `fileName` (kind Head).
    static void UploadHeadImage(const std::string& fileName, const std::string& imagePath, Success success,
                                Error error, const std::string& token);
    static void UploadFile(const std::string& fileName, Engine::Http::PartBytes fileBytes, UploadType type,
                           const ParamValue& bodyData, Success success, Error error,
                           const std::string& token);
    static void UploadFiles(const UploadFileMap& files, UploadType type, const ParamValue& bodyData,
                            Success success, Error error, const std::string& token);

    // The file name of UploadResourcesImage for a local time.
    static std::string ResourceFileName(std::time_t when);
    // The readable picture a path names, or none (logged) when it lies outside
    // the allowed folders, is no regular file or is too large.
    static std::optional<std::filesystem::path> AllowedPicture(const std::string& imagePath);
    // A further folder pictures may come from (a picker writing elsewhere).
    static void AddPictureRoot(const std::filesystem::path& folder);
    static void ClearPictureRoots();
    // The upload key of a success reply, or none.
    static std::optional<std::string> UploadKeyOf(const std::string& reply);

  private:
    static void UploadPending(UploadType type, Success success, Error error, const std::string& token);
    static std::vector<std::filesystem::path>& PictureRoots();
};

}  // namespace TesselFrameWork
