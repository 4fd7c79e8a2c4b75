/*
 * Turns picture files into multipart uploads and pulls the upload key out of the reply. A path
 * goes through AllowedPicture and then ReadFile; the bytes either wait in the pending map under a
 * key or go straight out. The public upload calls end in UploadFiles, which builds the form,
 * checks the names and hands over to HttpTool::Upload. The pending map and the extra picture roots
 * are static state shared by all callers, so pictures must be added before UploadPending is
 * called, and they stay pending until a successful reply clears them.
 */
#include "views/ImageUtility.h"

#include <system_error>

#include "core/paths/SafePath.h"
#include "net/HttpTool.h"
#include "platform/app/Application.h"
#include "platform/file/ReadFile.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

std::string PendingName(int32_t key) {
    return "feedback" + std::to_string(key) + ".jpg";
}

// A name that would break the multipart headers it goes into.
bool UnsafeName(const std::string& name) {
    return name.find_first_of("\"\r\n") != std::string::npos;
}

void Warn(const std::string& text) {
    Engine::Logger::Instance().Warning("ImageUtility: " + text);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::string bytes;
    if (Engine::ReadWholeFile(path, bytes) != Engine::ReadStatus::Ok)
        return std::nullopt;
    return bytes;
}

}  // namespace

// The map is built on first use and handed out by mutable reference, so a caller's change is seen
// by the next upload.
UploadFileMap& ImageUtility::feedbackFiles() {
    static UploadFileMap files;
    return files;
}

std::vector<std::filesystem::path>& ImageUtility::PictureRoots() {
    static std::vector<std::filesystem::path> roots;
    return roots;
}

void ImageUtility::AddPictureRoot(const std::filesystem::path& folder) {
    PictureRoots().push_back(folder);
}

// The data folder stays allowed after this, because AllowedPicture puts it in front of the added
// roots on each call.
void ImageUtility::ClearPictureRoots() {
    PictureRoots().clear();
}

std::optional<std::filesystem::path> ImageUtility::AllowedPicture(const std::string& imagePath) {
    // A NUL inside the string would end the name early in the system calls, so the file checked
    // could differ from the text given.
    if (imagePath.empty() || imagePath.find('\0') != std::string::npos)
        return std::nullopt;
    // The error_code overloads report failures here instead of throwing; an error in the existence
    // test counts as a missing file.
    std::error_code ec;
    const std::filesystem::path candidate(imagePath);
    if (!std::filesystem::exists(candidate, ec))
        return std::nullopt;  // a missing file is skipped silently
    std::vector<std::filesystem::path> roots{Engine::Application::DataPath()};
    roots.insert(roots.end(), PictureRoots().begin(), PictureRoots().end());
    bool inside = false;
    // One matching root is enough. Empty roots are skipped, so an unset folder never takes part in
    // the test.
    for (const auto& root : roots)
        if (!root.empty() && SafePath::IsUnder(root, candidate)) {
            inside = true;
            break;
        }
    if (!inside) {
        Warn("refused a picture outside the app's folders: " + imagePath);
        return std::nullopt;
    }
    // The canonical path has its symbolic links resolved, and the type and size checks below look
    // at that same path. It is also what the caller gets, so reading uses the resolved name and
    // not the text passed in.
    const std::filesystem::path canonical = std::filesystem::canonical(candidate, ec);
    if (ec || !std::filesystem::is_regular_file(canonical, ec)) {
        Warn("refused a picture that is no regular file: " + imagePath);
        return std::nullopt;
    }
    // A file of exactly 20971520 bytes (20 * 1024 * 1024) still passes; one byte more is refused.
    const std::uintmax_t size = std::filesystem::file_size(canonical, ec);
    if (ec || size > kMaxImageBytes) {
        Warn("refused a picture larger than " + std::to_string(kMaxImageBytes) + " bytes: " + imagePath);
        return std::nullopt;
    }
    return canonical;
}

void ImageUtility::AddImageElement(int32_t key, const std::string& imagePath) {
    const std::string name = PendingName(key);
    // The name is tested before the disk is touched, so replacing a picture under the same key
    // takes a DeleteImageElement first.
    if (feedbackFiles().count(name))
        return;
    const auto path = AllowedPicture(imagePath);
    if (!path)
        return;
    if (auto bytes = ReadFile(*path))
        feedbackFiles().emplace(name, std::move(*bytes));
    else
        Warn("cannot read " + imagePath);
}

void ImageUtility::DeleteImageElement(int32_t key) {
    feedbackFiles().erase(PendingName(key));
}

void ImageUtility::ClearImageElement() {
    feedbackFiles().clear();
}

void ImageUtility::UploadPending(UploadType type, Success success, Error error, const std::string& token) {
    Success clearing;
    // The clearing is wrapped around the caller's action, so without one the files stay pending
    // even after a successful upload. They are cleared before the action runs, so pictures it adds
    // for a next upload survive.
    if (success)
        clearing = [success](const std::string& key) {
            ClearImageElement();
            success(key);
        };
    UploadFiles(feedbackFiles(), type, ParamValue{}, clearing, std::move(error), token);
}

void ImageUtility::UploadFeedback(Success success, Error error, const std::string& token) {
    UploadPending(UploadType::Feedback, std::move(success), std::move(error), token);
}

void ImageUtility::UploadReportImage(Success success, Error error, const std::string& token) {
    UploadPending(UploadType::Report, std::move(success), std::move(error), token);
}

std::string ImageUtility::ResourceFileName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // The date and time take 19 characters for a four-digit year, plus the terminator.
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(text) + ".jpg";
}

void ImageUtility::UploadResourcesImage(const std::string& bytes, Success success, Error error,
                                        const std::string& token) {
    UploadFile(ResourceFileName(std::time(nullptr)), bytes, UploadType::Resources, ParamValue{},
               std::move(success), std::move(error), token);
}

void ImageUtility::UploadHeadImage(const std::string& fileName, const std::string& imagePath, Success success,
                                   Error error, const std::string& token) {
    const auto path = AllowedPicture(imagePath);
    if (!path)
        return;
    auto bytes = ReadFile(*path);
    // An unreadable file ends like a refused one: a log line, and neither action runs.
    if (!bytes) {
        Warn("cannot read " + imagePath);
        return;
    }
    UploadFile(fileName, std::move(*bytes), UploadType::Head, ParamValue{}, std::move(success),
               std::move(error), token);
}

void ImageUtility::UploadFile(const std::string& fileName, Engine::Http::PartBytes fileBytes, UploadType type,
                              const ParamValue& bodyData, Success success, Error error,
                              const std::string& token) {
    UploadFiles({{fileName, std::move(fileBytes)}}, type, bodyData, std::move(success), std::move(error),
                token);
}

// Looks for a text "upload_key" inside a map named "data". {"data":{"upload_key":"k1"}} gives
// "k1"; a numeric key, or a "data" that is not a map, gives none.
std::optional<std::string> ImageUtility::UploadKeyOf(const std::string& reply) {
    std::optional<ParamValue> value = ReadJsonValue(reply);
    if (!value || value->kind != ParamValue::Kind::Map)
        return std::nullopt;
    for (const auto& [name, member] : value->map) {
        if (name != "data" || member.kind != ParamValue::Kind::Map)
            continue;
        for (const auto& [field, key] : member.map)
            if (field == "upload_key" && key.kind == ParamValue::Kind::Text)
                return key.text;
    }
    return std::nullopt;
}

void ImageUtility::UploadFiles(const UploadFileMap& files, UploadType type, const ParamValue& bodyData,
                               Success success, Error error, const std::string& token) {
    // The body is turned into text and read back, which yields its top-level fields as name and
    // value pairs.
    const ParamsRead body = ReadParams(ParamText(bodyData));
    std::vector<std::pair<std::string, ParamValue>> form{
        {"type", ParamValue::Int(static_cast<int32_t>(type))}};
    // Feedback uploads ignore the body and send only "type". For other kinds a body field "type"
    // replaces the preset value in place, so the form never gets two: a body of type 7 and a 1
    // sends type 7, then a 1.
    if (type != UploadType::Feedback)
        for (const auto& [name, value] : body.params) {
            if (name == "type")
                form.front().second = value;
            else
                form.emplace_back(name, value);
        }
    // Field and file names are both checked before anything is sent. A refusal calls the error
    // action at once, before this method returns, so callers must be ready for that.
    for (const auto& [name, value] : form)
        if (UnsafeName(name)) {
            Warn("refused a form field name with a quote or a line break");
            if (error)
                error();
            return;
        }
    for (const auto& [name, bytes] : files)
        if (UnsafeName(name)) {
            Warn("refused a file name with a quote or a line break");
            if (error)
                error();
            return;
        }
    // The callbacks hold their own copies of both actions, since the reply may come after this
    // call has returned. A reply without a key takes the error path although the request itself
    // succeeded.
    HttpTool::Upload(
        kApi,
        [success, error](const std::string& reply) {
            std::optional<std::string> key = UploadKeyOf(reply);
            if (!key) {
                Warn("the upload reply carries no upload key");
                if (error)
                    error();
                return;
            }
            if (success)
                success(*key);
        },
        [error](int32_t, const std::string&) {
            if (error)
                error();
        },
        true, true, files, ParamValue::Map(std::move(form)), token, {}, 0, type, false);
}

}  // namespace TesselFrameWork
