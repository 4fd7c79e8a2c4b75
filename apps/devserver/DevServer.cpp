#include "DevServer.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/config/KeyStore.h"
#include "core/util/Base64.h"
#include "net/ParamOrder.h"
#include "net/RequestParams.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/crypto/SHA256Tool.h"
#include "resources/zip/ZipTool.h"

namespace TesselDev {

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string JsonText(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return buffer.GetString();
}

// A body that starts with the gzip magic is inflated; anything else is returned as it is.
std::string MaybeGunzip(const std::string& body) {
    if (body.size() < 2 || static_cast<unsigned char>(body[0]) != 0x1f ||
        static_cast<unsigned char>(body[1]) != 0x8b)
        return body;
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return body;
    std::string out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof(chunk) - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : body;
}

// The statistics service's packing: Base64 over a zlib stream (level 6).
std::string PackStatistics(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 6);
    return TesselFrameWork::Base64::Encode(std::span<const uint8_t>(packed.data(), size));
}

// Values that the client never signs when they arrive as text: booleans.
bool IsBooleanText(const std::string& value) {
    return value == "True" || value == "False";
}

// Parameters of a request as the server reads them: query pairs, the members
// of a JSON body, or the plain fields of a form. Lists ("k[]", "k[0][x]"),
// booleans and empty values are not signed.
std::vector<std::pair<std::string, std::string>> SignableParams(const httplib::Request& req) {
    std::vector<std::pair<std::string, std::string>> pairs;
    auto addText = [&](const std::string& key, const std::string& value) {
        if (value.empty() || key.find('[') != std::string::npos || IsBooleanText(value))
            return;
        pairs.emplace_back(key, value);
    };
    for (const auto& [key, value] : req.params)
        addText(key, value);
    if (req.is_multipart_form_data()) {
        for (const auto& [name, file] : req.files)
            if (file.filename.empty())
                addText(name, file.content);
    } else if (!req.body.empty()) {
        rapidjson::Document doc;
        const std::string text = MaybeGunzip(req.body);
        doc.Parse(text.data(), text.size());
        if (!doc.HasParseError() && doc.IsObject()) {
            for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
                const std::string key(it->name.GetString(), it->name.GetStringLength());
                const auto& value = it->value;
                if (value.IsString()) {
                    if (value.GetStringLength() > 0)
                        pairs.emplace_back(key, std::string(value.GetString(), value.GetStringLength()));
                } else if (value.IsInt64()) {
                    pairs.emplace_back(key, std::to_string(value.GetInt64()));
                } else if (value.IsUint64()) {
                    pairs.emplace_back(key, std::to_string(value.GetUint64()));
                } else if (value.IsNumber()) {
                    pairs.emplace_back(key, TesselFrameWork::NumberText(value.GetDouble()));
                }
            }
        }
    }
    return pairs;
}

std::string Header(const httplib::Request& req, const char* name) {
    return req.get_header_value(name);
}

}  // namespace

std::string SignPairs(std::vector<std::pair<std::string, std::string>> pairs, const std::string& key) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return TesselFrameWork::CultureCompare(a.first, b.first) < 0;
    });
    std::string message;
    for (const auto& [name, value] : pairs) {
        if (value.empty() || name == "Content-Type")
            continue;
        message += name + "=" + value + "&";
    }
    if (!message.empty())
        message.pop_back();
    return TesselFrameWork::SHA256Tool::HmacSHA256(message, key);
}

std::string ReceivedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name))
            return value;
    return "";
}

DevServer::DevServer(Options options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
    // Clients keep their connection for as many requests as they like.
    server_->set_keep_alive_max_count(1000000);
    // Replies go out at once (headers and body are written apart).
    server_->set_tcp_nodelay(true);
    Routes();
}

DevServer::~DevServer() {
    Stop();
}

std::string DevServer::KeyValue(const char* name) {
    auto found = keys_.find(name);
    return found == keys_.end() ? std::string() : found->second;
}

bool DevServer::Start(int port) {
    TesselFrameWork::KeyStore store;
    store.SetPackageDir(options_.contentDir);
    if (!options_.keysFile.empty())
        store.SetOverrideFile(options_.keysFile);
    for (const char* name :
         {TesselFrameWork::KeyNames::kHttpPubKey, TesselFrameWork::KeyNames::kHttpSpmPubKey}) {
        auto key = store.GetText(name);
        if (!key.ok()) {
            error_ = key.error;
            return false;
        }
        keys_[name] = key.value;
    }
    if (!options_.updateDir.empty() && std::filesystem::is_directory(options_.updateDir))
        server_->set_mount_point("/cdn", options_.updateDir.string());
    if (!options_.contentDir.empty() && std::filesystem::is_directory(options_.contentDir))
        server_->set_mount_point("/", options_.contentDir.string());
    PackLanguages();
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (port_ <= 0) {
        error_ = "cannot listen on 127.0.0.1:" + std::to_string(port);
        port_ = 0;
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    listenEnded_ = false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    // Ready once the listening thread runs (the socket already accepts connections).
    while (!server_->is_running() && !listenEnded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!options_.updateDir.empty()) {
        const std::string data = UpdateAnnouncement(options_.updateDir);
        if (!data.empty())
            SetReplyData("/api/v1/batch/init/", data);
    }
    return true;
}

std::string DevServer::UpdateAnnouncement(const std::filesystem::path& updateDir, int64_t forceAt) const {
    std::ifstream in(updateDir / "updates.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("version") || !doc["version"].IsString() ||
        !doc.HasMember("output_md5") || !doc["output_md5"].IsString())
        return {};
    // The same system values as the built-in reply: this server as the content
    // host and, when the content has one, its language pack.
    return WithContentValues(
        std::string("{\"version_info\":{\"version\":") + JsonText(doc["version"].GetString()) +
        ",\"branch\":\"main\",\"support_version\":\"1.181.0\",\"package_link\":\"\","
        "\"resource_link\":\"cdn/\",\"force_at\":" +
        std::to_string(forceAt) + ",\"output_md5\":" + JsonText(doc["output_md5"].GetString()) +
        "},\"sys_conf\":[{\"name\":\"CDN_HOSTS\",\"value\":[]}]}");
}

void DevServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ++stallGeneration_;
    }
    stallWake_.notify_all();
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
}

bool DevServer::Running() const {
    return server_ && server_->is_running();
}

void DevServer::PackLanguages() {
    languagePack_.clear();
    languagePackMd5_.clear();
    const std::filesystem::path folder = options_.contentDir / "server" / "Language";
    std::error_code ec;
    if (options_.contentDir.empty() || !std::filesystem::is_directory(folder, ec))
        return;
    const std::filesystem::path zip = std::filesystem::temp_directory_path(ec) /
                                      ("tessel-devserver-languages-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(reinterpret_cast<uintptr_t>(this)) + ".zip");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty() || !TesselFrameWork::ZipTool::Zip(files, zip.string())) {
        std::filesystem::remove(zip, ec);
        return;
    }
    std::ifstream in(zip, std::ios::binary);
    languagePack_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(zip, ec);
    languagePackMd5_ = TesselFrameWork::MD5Tool::md5(languagePack_);
}

std::string DevServer::LanguagePackMd5() const {
    return languagePackMd5_;
}

std::string DevServer::WithContentValues(const std::string& builtIn) const {
    std::string values = "{\"name\":\"CDN_HOSTS\",\"value\":[{\"host\":" + JsonText(BaseUrl() + "/") + "}]}";
    if (!languagePackMd5_.empty()) {
        values += ",{\"name\":\"LANGUAGE_CONF\",\"value\":{\"path\":" + JsonText(kLanguagePackPath) +
                  ",\"md5\":" + JsonText(languagePackMd5_) +
                  "}},{\"name\":\"LANGUAGE_LIST\",\"value\":[{\"key\":\"en-US\",\"name\":\"English\","
                  "\"enable\":1},{\"key\":\"pt-PT\",\"name\":\"Portugu\u00eas\",\"enable\":1},"
                  "{\"key\":\"fr-FR\",\"name\":\"Fran\u00e7ais\",\"enable\":0}]}";
    }
    const std::string empty = "{\"name\":\"CDN_HOSTS\",\"value\":[]}";
    std::string text = builtIn;
    if (auto at = text.find(empty); at != std::string::npos)
        text.replace(at, empty.size(), values);
    return text;
}

std::string DevServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void DevServer::SetFailure(const std::string& path, Failure failure, int times) {
    std::lock_guard lock(mutex_);
    if (failure == Failure::None)
        failures_.erase(path);
    else
        failures_[path] = {failure, times};
}

void DevServer::ClearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

void DevServer::ReleaseStalls() {
    {
        std::lock_guard lock(mutex_);
        ++stallGeneration_;
    }
    stallWake_.notify_all();
}

std::size_t DevServer::HeldCount() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void DevServer::SetReplyData(const std::string& path, std::string dataJson, int code, std::string message) {
    std::lock_guard lock(mutex_);
    replies_[path] = {std::move(dataJson), code, std::move(message)};
}

void DevServer::SetServerTime(int64_t unixSeconds) {
    std::lock_guard lock(mutex_);
    serverTime_ = unixSeconds;
}

int64_t DevServer::ServerTime() const {
    std::lock_guard lock(mutex_);
    if (serverTime_ != 0)
        return serverTime_;
    return static_cast<int64_t>(std::time(nullptr));
}

StatisticsReport DecodeStatisticsBody(const std::string& body) {
    StatisticsReport report;
    std::string why;
    const auto raw = TesselFrameWork::Base64::Decode(body, &why);
    if (!raw) {
        report.problem = "not Base64: " + why;
        return report;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        report.problem = "inflate could not start";
        return report;
    }
    stream.next_in = const_cast<Bytef*>(raw->data());
    stream.avail_in = static_cast<uInt>(raw->size());
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK && report.json.size() < (16u << 20)) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        report.json.append(chunk, sizeof(chunk) - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        report.problem = "not a whole zlib stream";
        return report;
    }
    rapidjson::Document doc;
    doc.Parse(report.json.c_str(), report.json.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("list") || !doc["list"].IsString() ||
        !doc.HasMember("ctime") || !doc["ctime"].IsInt64()) {
        report.problem = "not {\"list\":\"...\",\"ctime\":N}";
        return report;
    }
    report.eventsJson = doc["list"].GetString();
    report.ctime = doc["ctime"].GetInt64();
    rapidjson::Document events;
    events.Parse(report.eventsJson.c_str(), report.eventsJson.size());
    if (events.HasParseError() || !events.IsArray()) {
        report.problem = "the list is not a JSON array";
        return report;
    }
    report.decoded = true;
    return report;
}

std::vector<StatisticsReport> DevServer::StatisticsReports() const {
    std::lock_guard lock(mutex_);
    return statistics_;
}

std::vector<ReceivedRequest> DevServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<ReceivedRequest> DevServer::RequestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRequest> out;
    for (const auto& request : requests_)
        if (request.path == path)
            out.push_back(request);
    return out;
}

std::size_t DevServer::CountRequests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const auto& r) { return r.path == path; }));
}

void DevServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    statistics_.clear();
}

void DevServer::Record(ReceivedRequest request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

Failure DevServer::TakeFailure(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto found = failures_.find(path);
    if (found == failures_.end())
        return Failure::None;
    const Failure failure = found->second.failure;
    if (found->second.remaining > 0 && --found->second.remaining == 0)
        failures_.erase(found);
    return failure;
}

std::string DevServer::Envelope(int code, const std::string& message, const std::string& dataJson) const {
    std::string text = "{\"code\":" + std::to_string(code) + ",\"message\":" + JsonText(message) +
                       ",\"timestamp\":" + std::to_string(ServerTime());
    if (!dataJson.empty())
        text += ",\"data\":" + dataJson;
    return text + "}";
}

namespace {

// What a request's handler found out about its sign, read when the request is recorded.
thread_local struct {
    bool checked = false;
    bool ok = false;
    std::string problem;
} tSign;

}  // namespace

void DevServer::Routes() {
    // Failure modes come first, for every path (static files included).
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        tSign = {};
        const Failure failure = TakeFailure(req.path);
        switch (failure) {
            case Failure::None: {
                bool counted = false;
                {
                    std::lock_guard lock(mutex_);
                    counted = countFiles_;
                }
                if (counted && req.method == "GET" && ServeFile(req.path, failure, res))
                    break;
                return httplib::Server::HandlerResponse::Unhandled;
            }
            case Failure::Hold: {
                std::unique_lock lock(mutex_);
                const uint64_t generation = stallGeneration_;
                ++held_;
                stallWake_.wait(lock, [&] { return stopping_ || stallGeneration_ != generation; });
                --held_;
                return httplib::Server::HandlerResponse::Unhandled;
            }
            case Failure::StallAfter:
            case Failure::ShortBody:
            case Failure::Corrupt:
                if (!ServeFile(req.path, failure, res))
                    res.status = 404;
                break;
            case Failure::Refuse:
                // Headers promise a body that never comes: the connection drops.
                res.set_content_provider(64, "application/json",
                                         [](size_t, size_t, httplib::DataSink&) { return false; });
                break;
            case Failure::Forbidden:
                res.status = 403;
                res.set_content(Envelope(403, "Forbidden", ""), "application/json");
                break;
            case Failure::ServerError:
                res.status = 500;
                res.set_content(Envelope(500, "Internal Server Error", ""), "application/json");
                break;
            case Failure::Stall: {
                uint64_t generation = 0;
                {
                    std::lock_guard lock(mutex_);
                    generation = stallGeneration_;
                }
                res.set_content_provider(
                    64, "application/json", [this, generation](size_t, size_t, httplib::DataSink&) {
                        std::unique_lock lock(mutex_);
                        stallWake_.wait(lock, [&] { return stopping_ || stallGeneration_ != generation; });
                        return false;
                    });
                break;
            }
            case Failure::Truncated: {
                const std::string whole = Envelope(0, "", "{\"value\":\"truncated\"}");
                res.set_content(whole.substr(0, whole.size() / 2), "application/json");
                break;
            }
            case Failure::NotFound:
                res.status = 404;
                res.set_content("Not Found", "text/plain");
                break;
            case Failure::NotJson:
                res.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
                break;
        }
        // This reply goes out before the request's body is read: a body left on a
        // kept-alive connection would be read as the next request, so the client
        // is told to close it.
        if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding"))
            res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });

    // Every request is recorded once its reply is decided (before a stalled body).
    server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.version.rfind("HTTP/", 0) != 0) {
            // Not a request: the unread body of a request answered early (see above),
            // read by the server before the client's close. Logged, not recorded.
            if (options_.log)
                options_.log("unreadable request line " + std::to_string(res.status));
            return;
        }
        ReceivedRequest record;
        record.method = req.method;
        record.path = req.path;
        const auto query = req.target.find('?');
        if (query != std::string::npos)
            record.query = req.target.substr(query + 1);
        record.headers.assign(req.headers.begin(), req.headers.end());
        record.params.insert(req.params.begin(), req.params.end());
        record.body = req.body;
        for (const auto& [name, file] : req.files)
            record.form.push_back({name, file.filename, file.content});
        record.remotePort = req.remote_port;
        record.signChecked = tSign.checked;
        record.signOk = tSign.ok;
        record.signProblem = tSign.problem;
        Record(std::move(record));
        if (options_.log)
            options_.log(req.method + " " + req.target + " " + std::to_string(res.status));
    });

    // The sign check of a game or feedback request; false (reply written) when it fails.
    auto signedOk = [this](const httplib::Request& req, httplib::Response& res, bool feedback) {
        tSign.checked = true;
        const std::string sign = Header(req, "sign");
        std::vector<std::pair<std::string, std::string>> pairs = SignableParams(req);
        auto putHeader = [&](const char* name) {
            if (!req.has_header(name))
                return;
            const std::string value = Header(req, name);
            pairs.erase(
                std::remove_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == name; }),
                pairs.end());
            pairs.emplace_back(name, value);
        };
        if (feedback) {
            for (const char* name :
                 {"appid", "did", "version", "channel", "package-name", "nonce", "ts", "language", "dlevel"})
                putHeader(name);
        } else {
            putHeader("did");
            putHeader("timestamp");
        }
        const std::string expected =
            SignPairs(pairs, KeyValue(feedback ? TesselFrameWork::KeyNames::kHttpSpmPubKey
                                               : TesselFrameWork::KeyNames::kHttpPubKey));
        if (sign.empty())
            tSign.problem = "no sign";
        else if (sign != expected)
            tSign.problem = "sign mismatch";
        tSign.ok = tSign.problem.empty();
        if (!tSign.ok)
            res.set_content(Envelope(SIGN_ERROR_CODE, "sign error", ""), "application/json");
        return tSign.ok;
    };

    auto replyFor = [this](const std::string& path, const std::string& builtIn) {
        std::lock_guard lock(mutex_);
        auto found = replies_.find(path);
        if (found == replies_.end())
            return std::make_tuple(0, std::string(), builtIn);
        return std::make_tuple(found->second.code, found->second.message, found->second.data);
    };

    // Game API: signed; a reply from SetReplyData, or the built-in one.
    auto api = [this, signedOk, replyFor](const std::string& builtIn, bool feedback = false) {
        return [this, signedOk, replyFor, builtIn, feedback](const httplib::Request& req,
                                                             httplib::Response& res) {
            if (!signedOk(req, res, feedback))
                return;
            auto [code, message, data] = replyFor(req.path, builtIn);
            res.set_content(Envelope(code, message, data), "application/json");
        };
    };

    auto ping = [this](const httplib::Request& req, httplib::Response& res) {
        std::string data = "\"pong\"";
        int code = 0;
        std::string message;
        {
            std::lock_guard lock(mutex_);
            auto found = replies_.find(req.path);
            if (found != replies_.end()) {
                code = found->second.code;
                message = found->second.message;
                data = found->second.data.empty() ? "\"\"" : found->second.data;
            }
        }
        res.set_content(Envelope(code, message, data), "application/json");
    };
    server_->Get("/ping.json", ping);
    server_->Get("/api/v1/ping.json", ping);

    const std::string systemConf =
        "{\"version_info\":{\"version\":\"1.181.1\",\"branch\":\"main\",\"support_version\":\"1.181.0\","
        "\"package_link\":\"\",\"resource_link\":\"\",\"force_at\":0,\"output_md5\":\"\"},"
        "\"sys_conf\":[{\"name\":\"CDN_HOSTS\",\"value\":[]}]}";
    // The built-in configuration names this server as the content host and,
    // when the content has one, its language pack.
    auto initReply = [this, signedOk, replyFor, systemConf](const httplib::Request& req,
                                                            httplib::Response& res) {
        if (!signedOk(req, res, false))
            return;
        auto [code, message, data] = replyFor(req.path, WithContentValues(systemConf));
        res.set_content(Envelope(code, message, data), "application/json");
    };
    server_->Get("/api/v1/batch/init/", initReply);
    server_->Post("/api/v1/batch/init/", initReply);
    server_->Get("/" + std::string(kLanguagePackPath),
                 [this](const httplib::Request&, httplib::Response& res) {
                     if (languagePack_.empty()) {
                         res.status = 404;
                         return;
                     }
                     res.set_content(languagePack_, "application/zip");
                 });
    const std::string version =
        "{\"version\":\"1.181.0\",\"support_version\":\"1.181.0\",\"package_link\":\"\",\"resource_link\":"
        "\"\"}";
    server_->Get("/api/v1/check_version/", api(version));
    server_->Post("/api/v1/check_version/", api(version));
    server_->Post("/api/v1/user/feedback/", api("{}", true));
    server_->Post(
        "/api/v1/upload/oss/", [this, signedOk](const httplib::Request& req, httplib::Response& res) {
            const bool feedback = req.has_file("type") && req.get_file_value("type").content == "3001";
            if (!signedOk(req, res, feedback))
                return;
            std::string key = "uploads/";
            for (const auto& [name, file] : req.files)
                if (!file.filename.empty()) {
                    key += file.filename;
                    break;
                }
            res.set_content(Envelope(0, "", "{\"upload_key\":" + JsonText(key) + "}"), "application/json");
        });
    // Other game API paths a test names with SetReplyData.
    server_->Get(R"(/api/v1/.+)", api("{}"));
    server_->Post(R"(/api/v1/.+)", api("{}"));

    // The statistics endpoint: the body is unpacked and kept for the tests;
    // the reply, packed the same way, says whether it could be read.
    server_->Post("/v3/QlvAdb.php", [this](const httplib::Request& req, httplib::Response& res) {
        StatisticsReport report = DecodeStatisticsBody(req.body);
        report.platformHeader = req.get_header_value("platform");
        const std::string reply = report.decoded
                                      ? "{\"code\":0,\"message\":\"ok\"}"
                                      : "{\"code\":1,\"message\":" + JsonText(report.problem) + "}";
        {
            std::lock_guard lock(mutex_);
            statistics_.push_back(std::move(report));
        }
        res.set_content(PackStatistics(reply), "text/plain");
    });
}

}  // namespace TesselDev
