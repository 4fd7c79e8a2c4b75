#include "DevServer.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "core/config/KeyStore.h"
#include "core/util/Base64.h"
#include "net/ParamOrder.h"
#include "net/RequestParams.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/HexDigit.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/crypto/SHA256Tool.h"
#include "resources/zip/ZipTool.h"

namespace TesselDev {

namespace {

std::string JsonText(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return buffer.GetString();
}

// A body that starts with the gzip magic is inflated; anything else is returned
// as it is. An inflated body over the cap stops there (`tooLarge`).
std::string MaybeGunzip(const std::string& body, bool* tooLarge = nullptr) {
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
        if (out.size() > DevServer::kMaxBodyBytes) {
            inflateEnd(&stream);
            if (tooLarge)
                *tooLarge = true;
            return {};
        }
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

// The text of a query part, %XX decoded ("+" stays, as the client encodes a
// space as %20).
std::string QueryDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = Engine::HexDigitValue(text[i + 1]);
            const int low = Engine::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Sets a reply held in memory. Replies under 1 KiB go uncompressed: deflating
// a 60-byte envelope costs the server more than it saves on the wire. The HTTP
// library compresses the bare types ("application/json", "text/plain", ...)
// for any client that accepts it, so a tiny reply of such a type names its
// character set, which the library leaves alone.
void SetReply(httplib::Response& res, const std::string& body, const std::string& type) {
    constexpr std::size_t kCompressFrom = 1024;
    const bool compressible = type.rfind("text/", 0) == 0 || type == "application/json";
    res.set_content(body, body.size() < kCompressFrom && compressible ? type + "; charset=utf-8" : type);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A request's parameters as the sign may have covered them. The wire loses a
// value's kind in a few places, so the client's signed set is one of a few
// readings: `definite` pairs are signed in every reading; each of `choices`
// is signed as a whole or not at all (a "True" that was a boolean or a text,
// a JSON text that was a map, a bracketed key that was a list item or a
// text's own name, a form field that was a one-item list or a text).
struct SignReadings {
    Pairs definite;
    std::vector<Pairs> choices;
};

bool LooksLikeJson(const std::string& value) {
    return !value.empty() && (value.front() == '{' || value.front() == '[');
}

// Query or form pairs in their order, read into the readings. A key sent more
// than once is a list: never signed. Bracketed keys sharing a name ("k[]",
// "k[0][x]") are one list: one choice.
void ReadWirePairs(const Pairs& wire, bool form, SignReadings& out) {
    std::map<std::string, int> counts;
    for (const auto& [key, value] : wire)
        ++counts[key];
    std::map<std::string, std::size_t> groups;  // bracket name -> index in choices
    for (const auto& [key, value] : wire) {
        if (value.empty() || counts[key] > 1)
            continue;
        const auto bracket = key.find('[');
        if (bracket != std::string::npos) {
            const std::string name = key.substr(0, bracket);
            auto found = groups.find(name);
            if (found == groups.end()) {
                found = groups.emplace(name, out.choices.size()).first;
                out.choices.emplace_back();
            }
            out.choices[found->second].emplace_back(key, value);
            continue;
        }
        if (form || value == "True" || value == "False" || LooksLikeJson(value))
            out.choices.push_back({{key, value}});
        else
            out.definite.emplace_back(key, value);
    }
}

// The readings of a request: the raw query as sent, then the members of a
// JSON body (typed, so definite) or the plain fields of a form.
SignReadings ReadSignable(const httplib::Request& req, bool* tooLarge) {
    SignReadings readings;
    Pairs query;
    if (const auto mark = req.target.find('?'); mark != std::string::npos) {
        std::string_view rest(req.target);
        rest.remove_prefix(mark + 1);
        while (!rest.empty()) {
            const auto amp = rest.find('&');
            const std::string_view part = rest.substr(0, amp);
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
            if (part.empty())
                continue;
            const auto eq = part.find('=');
            query.emplace_back(QueryDecode(part.substr(0, eq)), eq == std::string_view::npos
                                                                    ? std::string()
                                                                    : QueryDecode(part.substr(eq + 1)));
        }
    }
    ReadWirePairs(query, false, readings);
    if (req.is_multipart_form_data()) {
        Pairs fields;
        for (const auto& [name, file] : req.files)
            if (file.filename.empty())
                fields.emplace_back(name, file.content);
        ReadWirePairs(fields, true, readings);
    } else if (!req.body.empty()) {
        rapidjson::Document doc;
        const std::string text = MaybeGunzip(req.body, tooLarge);
        doc.Parse(text.data(), text.size());
        if (!doc.HasParseError() && doc.IsObject()) {
            for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
                const std::string key(it->name.GetString(), it->name.GetStringLength());
                const auto& value = it->value;
                if (value.IsString()) {
                    if (value.GetStringLength() > 0)
                        readings.definite.emplace_back(
                            key, std::string(value.GetString(), value.GetStringLength()));
                } else if (value.IsInt64()) {
                    readings.definite.emplace_back(key, std::to_string(value.GetInt64()));
                } else if (value.IsUint64()) {
                    readings.definite.emplace_back(key, std::to_string(value.GetUint64()));
                } else if (value.IsNumber()) {
                    readings.definite.emplace_back(key, TesselFrameWork::NumberText(value.GetDouble()));
                }
            }
        }
    }
    return readings;
}

std::string Header(const httplib::Request& req, const char* name) {
    return req.get_header_value(name);
}

}  // namespace

namespace {

// Calls `visit(fd, peerPort)` for every socket of this process whose local
// port is `port` on IPv4; peerPort is -1 for a socket without a peer (the
// listening one).
template <typename Visit>
void ForEachSocketOn(int port, Visit visit) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        const bool connected = ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
        visit(fd, connected ? static_cast<int>(ntohs(peer.sin_port)) : -1);
    }
}

}  // namespace

void DevServer::Arm(int peerPort, int seconds) {
    std::lock_guard lock(deadlineMutex_);
    deadlines_[peerPort] =
        seconds > 0 ? Clock::now() + std::chrono::seconds(seconds) : Clock::time_point::max();
}

void DevServer::WatchConnections() {
    std::unique_lock lock(deadlineMutex_);
    while (!watchStop_) {
        deadlineWake_.wait_for(lock, std::chrono::milliseconds(200));
        if (watchStop_)
            break;
        // This server's connections are the sockets of this process whose
        // local port is the listening port and that have a peer (all on the
        // loopback address, so a peer port names one connection).
        const auto now = Clock::now();
        std::map<int, Clock::time_point> seen;
        ForEachSocketOn(port_, [&](int fd, int peerPort) {
            if (peerPort < 0)
                return;
            auto known = deadlines_.find(peerPort);
            Clock::time_point deadline =
                known != deadlines_.end() ? known->second : now + std::chrono::seconds(options_.headSeconds);
            if (deadline <= now) {
                ::shutdown(fd, SHUT_RDWR);
                deadline = Clock::time_point::max();
            }
            seen[peerPort] = deadline;
        });
        deadlines_ = std::move(seen);
    }
}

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
        if (Engine::EqualsIgnoringAsciiCase(key, name))
            return value;
    return "";
}

DevServer::DevServer(Options options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
    // Clients keep their connection for as many requests as they like.
    server_->set_keep_alive_max_count(1000000);
    // Larger bodies get 413 before they are read.
    server_->set_payload_max_length(kMaxBodyBytes);
    // Enough workers that a few slow clients (dropped at their deadline) do
    // not keep the others waiting.
    server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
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
    // The HTTP library listens with a backlog of five: connections beyond it
    // wait for the client's SYN retries (seconds). Listening again on the
    // bound socket raises it.
    ForEachSocketOn(port_, [](int fd, int peerPort) {
        int accepting = 0;
        socklen_t size = sizeof accepting;
        if (peerPort < 0 && ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) == 0 && accepting)
            ::listen(fd, SOMAXCONN);
    });
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    listenEnded_ = false;
    {
        std::lock_guard lock(deadlineMutex_);
        watchStop_ = false;
        deadlines_.clear();
    }
    watchdog_ = std::thread([this] { WatchConnections(); });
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
    {
        std::lock_guard lock(deadlineMutex_);
        watchStop_ = true;
    }
    deadlineWake_.notify_all();
    if (watchdog_.joinable())
        watchdog_.join();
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
    return {statistics_.begin(), statistics_.end()};
}

std::vector<ReceivedRequest> DevServer::Requests() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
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
    if (!options_.keepRecords)
        return;
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    while (requests_.size() > options_.recordWindow)
        requests_.pop_front();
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
                // Static files: only what lies inside the content folders.
                if ((req.method == "GET" || req.method == "HEAD") &&
                    ServeFile(req.path, failure, res, req.remote_port))
                    break;
                // A request with a body has until its body is read.
                Arm(req.remote_port, req.has_header("Content-Length") || req.has_header("Transfer-Encoding")
                                         ? options_.bodySeconds
                                         : 0);
                return httplib::Server::HandlerResponse::Unhandled;
            }
            case Failure::Hold: {
                Arm(req.remote_port, 0);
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
                if (!ServeFile(req.path, failure, res, req.remote_port))
                    res.status = 404;
                break;
            case Failure::Refuse:
                // Headers promise a body that never comes: the connection drops.
                res.set_content_provider(64, "application/json",
                                         [](size_t, size_t, httplib::DataSink&) { return false; });
                break;
            case Failure::Forbidden:
                res.status = 403;
                SetReply(res, Envelope(403, "Forbidden", ""), "application/json");
                break;
            case Failure::ServerError:
                res.status = 500;
                SetReply(res, Envelope(500, "Internal Server Error", ""), "application/json");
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
                SetReply(res, whole.substr(0, whole.size() / 2), "application/json");
                break;
            }
            case Failure::NotFound:
                res.status = 404;
                SetReply(res, "Not Found", "text/plain");
                break;
            case Failure::NotJson:
                SetReply(res, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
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
        // A reply written from memory goes at once: the next head is due; a
        // streamed one re-arms when it ends (and stalls on purpose meanwhile).
        Arm(req.remote_port, res.content_provider_ ? 0 : options_.headSeconds);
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
        bool tooLarge = false;
        SignReadings readings = ReadSignable(req, &tooLarge);
        if (tooLarge) {
            tSign.problem = "body too large";
            res.status = 413;
            SetReply(res, Envelope(413, "Payload Too Large", ""), "application/json");
            return false;
        }
        // Headers are signed in every reading and take the place of a parameter of their name.
        Pairs headers;
        auto putHeader = [&](const char* name) {
            if (req.has_header(name))
                headers.emplace_back(name, Header(req, name));
        };
        if (feedback) {
            for (const char* name :
                 {"appid", "did", "version", "channel", "package-name", "nonce", "ts", "language", "dlevel"})
                putHeader(name);
        } else {
            putHeader("did");
            putHeader("timestamp");
        }
        const std::string key = KeyValue(feedback ? TesselFrameWork::KeyNames::kHttpSpmPubKey
                                                  : TesselFrameWork::KeyNames::kHttpPubKey);
        // The readings, fewest choices signed first; past kMaxSignChoices
        // ambiguous parts the rest are taken as not signed.
        const std::size_t choices = std::min(readings.choices.size(), kMaxSignChoices);
        bool matched = false;
        for (uint32_t mask = 0; !sign.empty() && !matched && mask < (1u << choices); ++mask) {
            Pairs pairs = readings.definite;
            for (std::size_t i = 0; i < choices; ++i)
                if (mask & (1u << i))
                    pairs.insert(pairs.end(), readings.choices[i].begin(), readings.choices[i].end());
            for (const auto& [name, value] : headers) {
                pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                           [&, &name = name](const auto& p) { return p.first == name; }),
                            pairs.end());
                pairs.emplace_back(name, value);
            }
            matched = SignPairs(std::move(pairs), key) == sign;
        }
        if (sign.empty())
            tSign.problem = "no sign";
        else if (!matched)
            tSign.problem = "sign mismatch";
        tSign.ok = tSign.problem.empty();
        if (!tSign.ok)
            SetReply(res, Envelope(SIGN_ERROR_CODE, "sign error", ""), "application/json");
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
            SetReply(res, Envelope(code, message, data), "application/json");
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
        SetReply(res, Envelope(code, message, data), "application/json");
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
        SetReply(res, Envelope(code, message, data), "application/json");
    };
    server_->Get("/api/v1/batch/init/", initReply);
    server_->Post("/api/v1/batch/init/", initReply);
    server_->Get("/" + std::string(kLanguagePackPath),
                 [this](const httplib::Request&, httplib::Response& res) {
                     if (languagePack_.empty()) {
                         res.status = 404;
                         return;
                     }
                     SetReply(res, languagePack_, "application/zip");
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
            SetReply(res, Envelope(0, "", "{\"upload_key\":" + JsonText(key) + "}"), "application/json");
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
        if (options_.keepRecords) {
            std::lock_guard lock(mutex_);
            statistics_.push_back(std::move(report));
            while (statistics_.size() > options_.recordWindow)
                statistics_.pop_front();
        }
        SetReply(res, PackStatistics(reply), "text/plain");
    });
}

}  // namespace TesselDev
