/*
 * Builds statistics events, posts them to the statistics endpoint and keeps the enciphered install
 * record they draw on. initData comes first: it loads or creates the record, sends the start
 * events and saves. An event begins in getBaseData, gets its own parm fields and goes through
 * sendRequest to HttpSend, which folds the JSON to ASCII, deflates it and encodes it as Base64;
 * Base64Unzip takes a reply back through the reverse steps. The ids and the record are shared
 * static state, and a change to the record stays in memory until saveData writes it.
 */
#include "net/StaticServer.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/device/DeviceBridge.h"
#include "core/device/RuntimePlatform.h"
#include "core/device/SystemTool.h"
#include "core/time/TimeTool.h"
#include "core/util/AtomicFile.h"
#include "core/util/Base64.h"
#include "core/util/JsonScan.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/text/Utf8.h"
#include "resources/crypto/AesEcb.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

namespace {

constexpr const char* kNimbelUtil = "com.drovanne.qalvine.NimbelUtil";
// setNewFunnel refuses steps beyond this: the record is a handful of marks.
constexpr int32_t kMaxFunnelStep = 1000;

std::string PlatformName() {
    return RuntimePlatformFacts::Of(CurrentRuntimePlatform()).name;
}

// A failed lookup is logged and becomes an empty string, not an exception, so callers need no
// error path of their own.
std::string KeyFromStore(const char* name) {
    KeyText key = KeyStore::Instance().GetText(name);
    if (!key.ok()) {
        Engine::Logger::Instance().Error("StaticServer: " + key.error);
        return "";
    }
    return key.value;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One '?' for every character above 127 (and for every ill-formed byte), as
// the platform's ASCII encoding does.
std::string ToAscii(std::string_view text) {
    // The repair has to come first: the loop steps by the lead byte alone, so a cut-off sequence
    // would make it swallow the characters that follow.
    const std::string clean = Engine::ValidUtf8(text);
    std::string out;
    out.reserve(clean.size());
    for (size_t i = 0; i < clean.size();) {
        const auto c = static_cast<uint8_t>(clean[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        out += '?';
        // The lead byte gives the length of the sequence: 0xC3 of a two-byte letter skips 2, 0xE2
        // skips 3 and 0xF0 skips 4, so the continuation bytes add no further '?'.
        i += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    }
    return out;
}

// Compresses the whole input in one call. windowBits also picks the wrapper: 15 gives a zlib
// stream, 15 + 16 a gzip member. Throws when zlib refuses to start or does not reach the end of
// the stream.
std::vector<uint8_t> Deflate(std::span<const uint8_t> input, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate could not start");
    // deflateBound is the worst case for this input, so a single Z_FINISH call has room to finish
    // and no output loop is needed.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(input.size())) + 32);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const size_t written = out.size() - stream.avail_out;
    // Released before rc is checked, so the throw below leaks no zlib state.
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    out.resize(written);
    return out;
}

std::string CompactJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// The archive record, parsed; false when absent or not a JSON object.
bool ParseRecord(rapidjson::Document& record) {
    return StaticServer::saveJsonData && JsonParse(record, *StaticServer::saveJsonData) && record.IsObject();
}

std::mt19937& Generator() {
    // Seeded once from the low 32 bits of the local time in ticks; later ids
    // come from the same sequence, so two draws never repeat a seed.
    static std::mt19937 generator(static_cast<uint32_t>(
        TimeTool::NowTick() + TimeTool::LocalOffsetSeconds(TimeTool::NowUnix()) * 10000000LL));
    return generator;
}

// The range is inclusive and leaves every id with eight digits. Zero is never drawn, which lets
// installId and runId use 0 for "not drawn yet".
int32_t NewId() {
    std::uniform_int_distribution<int32_t> draw(10000000, 99999998);
    return draw(Generator());
}

// A function-local static is built on first use, so a report made early in the start-up already
// finds a working list.
std::vector<StaticServer::ApiErrorEvent>& ApiErrors() {
    static std::vector<StaticServer::ApiErrorEvent> events;
    return events;
}

std::string DeviceId() {
    return SystemTool::GetDeviceUniqueIdentifier();
}

}  // namespace

// ---- keys ------------------------------------------------------------------------

std::string StaticServer::SKEY() {
    return KeyFromStore(KeyNames::kStatSignKey);
}

std::string StaticServer::CHA20_KEY() {
    return KeyFromStore(KeyNames::kLocalArchiveKey);
}

// ---- events ----------------------------------------------------------------------

void StaticServer::sendRequest(const StatEventList& list) {
    HttpSend(
        m_url, StatRequestJson(list, TimeTool::NowUnix()),
        [](int32_t code, const std::string& text) {
            // Base64Unzip turns a decoding failure into an error text instead of throwing, so a
            // malformed reply cannot throw out of the HTTP callback.
            if (code == 0)
                (void)Base64Unzip(text);  // read and dropped: nothing depends on the reply
        },
        CONNET_TIMEOUT, TIMEOUT);
}

// Returns a list of exactly one event holding the fields shared by all event kinds. Callers rely
// on that: they take list[0] without a check and add their parm fields to it.
StatEventList StaticServer::getBaseData(int32_t eid) {
    StatEvent event;
    event.Set("eid", int64_t{eid});
    event.Set("channel_id", int64_t{getChannel()});
    event.Set("run_id", int64_t{getRunnid()});
    event.Set("install_id", int64_t{getInstallId()});
    event.Set("ctime", TimeTool::NowUnix());
    event.Set("netstatus", int64_t{getNetstatus()});
    event.Set("platform", int64_t{getPlatformID()});

    // The uuid comes from the first source that has one: the crash uid, then on "and" the
    // advertising helper, then the device id.
    std::string uuid = DeviceBridge::Current().crashUid();
    if (uuid.empty())
        uuid = PlatformName() == "and"
                   ? DeviceBridge::Current().getStaticReturnString(kNimbelUtil, "getADIDStr")
                   : "";
    // The text "none" counts as no id. If the crash uid itself is "none", the device id is used
    // directly, because the middle source is asked only when the uid is empty.
    if (uuid.empty() || uuid == "none")
        uuid = DeviceId();
    event.Set("uuid", uuid);
    event.Set("language", std::string("English"));
    event.Set("version", DeviceBridge::Current().getAPPVersion());
    event.Set("cversion", AppConfig::version().value_or(""));
    return {std::move(event)};
}

// Sends the first-start event once per install record: mark 1 in newFunnel tells later starts that
// it has gone out.
void StaticServer::funnelLogoReport() {
    if (isNewFunnel(1))
        return;
    // Set before the send and whatever its result, so a failed post is not repeated. The mark is
    // only in memory here; initData saves it after both start events.
    setNewFunnel(1);
    StatEventList list = getBaseData(2);
    StatEvent& event = list[0];
    event.Set("parm1", int64_t{0});
    event.Set("parm2", int64_t{0});
    event.Set("parm3", int64_t{0});
    event.Set("parm4", int64_t{1});
    event.Set("parm5", DeviceId());
    event.Set("parm8", std::string("new_user_funnel"));
    sendRequest(list);
}

// Unlike the funnel event this has no mark and goes out on every call. parm7 joins the screen size
// as width_height, so 1920 by 1080 becomes "1920_1080".
void StaticServer::appStartEvent() {
    StatEventList list = getBaseData(13);
    StatEvent& event = list[0];
    event.Set("parm1", int64_t{0});
    event.Set("parm2", int64_t{0});
    event.Set("parm3", int64_t{0});
    event.Set("parm4", int64_t{0});
    event.Set("parm5", DeviceId());
    event.Set("parm6", getDeviceName());
    event.Set("parm7",
              std::to_string(Engine::Screen::Width()) + "_" + std::to_string(Engine::Screen::Height()));
    event.Set("parm8", DeviceBridge::Current().GetDeviceVersion());
    event.Set("parm9", std::string("none"));
    event.Set("parm10", std::string("device_get"));
    sendRequest(list);
}

// The error enters the list before the send, so it is kept even when no endpoint is set.
// sendRequest ignores a failed post, so such a failure does not lead back here.
void StaticServer::APIErrorReport(const std::string& url, int32_t errorcode, const std::string& errmsg) {
    ApiErrors().push_back({url, errorcode, errmsg});
    StatEventList list = getBaseData(8);
    StatEvent& event = list[0];
    event.Set("parm1", int64_t{1001});
    event.Set("parm2", int64_t{errorcode});
    event.Set("parm3", int64_t{0});
    event.Set("parm5", std::string());
    event.Set("parm6", url);
    event.Set("parm7", std::string());
    event.Set("parm8", std::string());
    event.Set("parm9", std::string());
    sendRequest(list);
}

// This is the live list, not a copy: a report or a clear while a caller iterates over it
// invalidates the iterators.
const std::vector<StaticServer::ApiErrorEvent>& StaticServer::ReportedApiErrors() {
    return ApiErrors();
}

void StaticServer::ClearReportedApiErrors() {
    ApiErrors().clear();
}

// The callback gets 0 with the body, or -1 with an error text. With an empty address it runs
// before this method returns, and the result is null; callers must cope with both.
Engine::Http::RequestPtr StaticServer::HttpSend(const std::string& url, const std::string& sendJson,
                                                ResultCallback callback, int32_t connetTimeout,
                                                int32_t timeout) {
    if (url.empty()) {
        if (callback)
            callback(-1, "no statistics endpoint");
        return nullptr;
    }
    auto request = Engine::Http::Request::Make(
        url, Engine::Http::Method::Post,
        [callback](const Engine::Http::RequestPtr& req, const Engine::Http::ResponsePtr& res) {
            if (!callback)
                return;
            if (IsSuccssResponse(req, res))
                callback(0, res->body);
            else
                callback(-1, GetErrorMsg(req, res));
        });
    request->SetHeader("platform", "ios");
    // The body travels as Base64 text around a zlib stream. ZipFromStrToStr folds to ASCII first,
    // so a non-ASCII character in the JSON arrives as '?'.
    request->rawBody = ZipFromStrToStr(sendJson);
    request->connectTimeout = connetTimeout;
    request->timeout = timeout;
    request->disableCache = true;
    Engine::Http::Client::Shared().Send(request);
    return request;
}

// An empty body counts as a failure whatever the status: a 204 without content reaches the
// callback as -1.
bool StaticServer::IsSuccssResponse(const Engine::Http::RequestPtr& request,
                                    const Engine::Http::ResponsePtr& response) {
    return request && response && request->IsFinished() && !response->body.empty() &&
           response->status >= 200 && response->status <= 299;
}

// Turns the request's state into a fallback text, then lets the overload below choose between it
// and the reply body. A missing request or response reads as a connection time-out.
std::string StaticServer::GetErrorMsg(const Engine::Http::RequestPtr& request,
                                      const Engine::Http::ResponsePtr& response) {
    if (!request || !response)
        return "Connect TimedOut";
    std::string failure;
    switch (request->state()) {
        case Engine::Http::State::Error:
            failure = request->error();
            break;
        case Engine::Http::State::Aborted:
            failure = "Aborted Error";
            break;
        case Engine::Http::State::TimedOut:
            failure = "TimedOut";
            break;
        // Other states set no fallback, so a finished request with an error status and a body over
        // 200 bytes yields an empty message.
        default:
            break;
    }
    return GetErrorMsg(true, response->body, failure);
}

std::string StaticServer::GetErrorMsg(bool hasResponse, const std::string& body, const std::string& failure) {
    if (!hasResponse)
        return "Connect TimedOut";
    // A short body is preferred to the transport's text. The limit is in bytes and inclusive: 200
    // bytes are returned, 201 fall through to failure.
    if (!body.empty() && body.size() <= 200)
        return body;
    return failure;
}

// The key is appended directly after the values. Order and lack of a separator are part of the
// signature: changing either changes the digest.
std::string StaticServer::CalMD5(std::string_view values) {
    return MD5Tool::md5(std::string(values) + SKEY());
}

// ---- identity and device facts ---------------------------------------------------

int32_t StaticServer::getInstallId() {
    // Draws an id only while none is set. initData must settle the value first: an id drawn
    // earlier is replaced by the stored one or by a fresh draw.
    if (installId == 0)
        installId = NewId();
    return installId;
}

// One id for the life of the process, or until Reset. It is not written to the record, so the next
// start draws another.
int32_t StaticServer::getRunnid() {
    if (runId == 0)
        runId = NewId();
    return runId;
}

// The package kind is tested before the platform, and official wins over audit. An audit package
// on "ios" gives 3, a package of neither kind on "ios" gives 5, and "and" in that last case shares
// 6 with the remaining platforms.
int32_t StaticServer::getChannel() {
    const std::string platform = PlatformName();
    if (AppConfig::IsOfficalPackage()) {
        if (AppConfig::channel() == "KRT10003")
            return 1;
        if (AppConfig::channel() == "KRT20001")
            return 2;
        return 6;
    }
    if (AppConfig::IsAuditPackage())
        return platform == "ios" ? 3 : platform == "and" ? 4 : 6;
    return platform == "ios" ? 5 : 6;
}

int32_t StaticServer::getNetstatus() {
    switch (Engine::Network::Reachability()) {
        case Engine::NetworkReachability::NotReachable:
            return 0;
        case Engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return 1;
        // Whatever is neither offline nor on a local network, such as a carrier connection, is
        // reported as 2.
        default:
            return 2;
    }
}

int32_t StaticServer::getPlatformID() {
    const std::string platform = PlatformName();
    return platform == "and" ? 1 : platform == "ios" ? 2 : 3;
}

// Joins maker and model with '_'. On a platform not listed here the maker stays empty and the name
// begins with '_'.
std::string StaticServer::getDeviceName() {
    const std::string platform = PlatformName();
    std::string maker;
    if (platform == "win")
        maker = "win_pc";
    else if (platform == "mac")
        maker = "apple_mac";
    else if (platform == "and")
        maker = DeviceBridge::Current().getStaticReturnString(kNimbelUtil, "getManu");
    else if (platform == "ios")
        maker = "apple";
    return maker + "_" + Engine::SystemInfo::DeviceModel();
}

// ---- local archive ----------------------------------------------------------------

std::string StaticServer::ArchivePath() {
    // An empty folder must stay an empty path: with the separator added, it would point to a file
    // at the file system's root. initData and saveData both test for this.
    const std::string folder = FileTool::GetFolderPath(kArchiveFolder);
    return folder.empty() ? "" : folder + "/" + kArchiveFile;
}

// Ends with a usable record in memory whatever the file holds: a missing, undecipherable or
// malformed one, or one without an integer installid, is replaced by a new record.
void StaticServer::initData() {
    const std::string path = ArchivePath();
    bool loaded = false;
    std::error_code ec;
    // The error_code overload reports a file system failure as false instead of throwing, so it
    // leads to a new record.
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
        const std::string plain = Decrypt(FileTool::ReadStr(path), CHA20_KEY());
        rapidjson::Document record;
        if (!plain.empty() && JsonParse(record, plain)) {
            if (record.IsObject() && record.HasMember("installid") && record["installid"].IsInt()) {
                installId = record["installid"].GetInt();
                // The parsed document is written back whole, so members this code does not know
                // survive the next save.
                saveJsonData = CompactJson(record);
                loaded = true;
            }
        }
    }
    if (!loaded) {
        // Zeroed so that getInstallId draws again and does not keep an id handed out before the
        // load.
        installId = 0;
        const int32_t id = getInstallId();
        saveJsonData = "{\"installid\":" + std::to_string(id) + ",\"newFunnel\":[]}";
    }
    // Saving comes last so the funnel mark reaches the file. A first start goes from
    // "newFunnel":[] to [1]; the next start finds the 1 and sends only the app-start event.
    funnelLogoReport();
    appStartEvent();
    saveData();
}

void StaticServer::saveData() {
    if (!saveJsonData)
        return;
    try {
        const std::string path = ArchivePath();
        const std::string sealed = Encrypt(*saveJsonData, CHA20_KEY());
        if (path.empty() || sealed.empty())
            return;
        // The folder is flushed too: a power loss must not bring an older record back.
        AtomicFile::Write(path, sealed, true, nullptr, true);
    } catch (const std::exception&) {
        // A lost save only makes the next start a first start.
    }
}

bool StaticServer::IsRecordValid() {
    rapidjson::Document record;
    return ParseRecord(record);
}

// Steps count from 1 and slots from 0: step 3 reads slot 2, and with [1,1] the answer is false.
// The step < 1 test must precede the casts, which would turn a negative step into a huge unsigned
// index.
bool StaticServer::isNewFunnel(int32_t step) {
    rapidjson::Document record;
    if (step < 1 || !ParseRecord(record) || !record.HasMember("newFunnel") || !record["newFunnel"].IsArray())
        return false;
    const auto& marks = record["newFunnel"];
    if (marks.Size() < static_cast<rapidjson::SizeType>(step))
        return false;
    const auto& mark = marks[static_cast<rapidjson::SizeType>(step - 1)];
    return mark.IsNumber() && mark.GetDouble() == 1.0;
}

void StaticServer::setNewFunnel(int32_t step) {
    if (step < 1 || step > kMaxFunnelStep)
        return;
    // Works on a parsed copy and replaces saveJsonData at the end. Without a readable record it
    // starts an object with no installid, which initData would reject on the next load, so
    // initData should have run before.
    rapidjson::Document record;
    if (!ParseRecord(record))
        record.SetObject();
    auto& alloc = record.GetAllocator();
    if (!record.HasMember("newFunnel") || !record["newFunnel"].IsArray()) {
        // AddMember does not replace a member of the same name, so a newFunnel of the wrong type
        // has to be removed first or the key would appear twice.
        record.RemoveMember("newFunnel");
        record.AddMember("newFunnel", rapidjson::Value(rapidjson::kArrayType), alloc);
    }
    auto& marks = record["newFunnel"];
    // Missing earlier slots are filled with 1 too: [1] with step 4 becomes [1,1,1,1]. In an array
    // that is already long enough only the one slot changes, so [0,0,1] with step 2 becomes
    // [0,1,1].
    while (marks.Size() < static_cast<rapidjson::SizeType>(step))
        marks.PushBack(1, alloc);
    marks[static_cast<rapidjson::SizeType>(step - 1)] = 1;
    saveJsonData = CompactJson(record);
}

std::string StaticServer::Encrypt(const std::string& Text, const std::string& sKey) {
    const auto sealed = AesEcb::Encrypt(AsBytes(Text), AsBytes(sKey));
    return sealed ? Base64::Encode(*sealed) : Text;
}

// Bad Base64 and a failed decipherment both give an empty text, which initData takes as no record.
std::string StaticServer::Decrypt(const std::string& Text, const std::string& sKey) {
    const auto raw = Base64::Decode(Text);
    if (!raw)
        return "";
    const auto plain = AesEcb::Decrypt(*raw, AsBytes(sKey));
    return plain ? Engine::ValidUtf8(
                       std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()))
                 : "";
}

// ---- compression -------------------------------------------------------------------

std::vector<uint8_t> StaticServer::ZipFromStrToBytes(std::string_view str) {
    return Deflate(AsBytes(ToAscii(str)), 15);
}

std::string StaticServer::ZipFromStrToStr(std::string_view sendJson) {
    return Base64::Encode(ZipFromStrToBytes(sendJson));
}

std::string StaticServer::GZipFromStrToBytes(std::string_view str) {
    // Adding 16 asks zlib for a gzip header and trailer. The UTF-8 bytes go in unchanged here,
    // without the ASCII folding of the zlib variant.
    const std::vector<uint8_t> packed = Deflate(AsBytes(str), 15 + 16);
    return {packed.begin(), packed.end()};
}

std::string StaticServer::GZipFromStrToStr(std::string_view sendJson) {
    // The view points into a temporary string that lives until the end of this full expression, so
    // Encode may read it; storing the view in a variable would leave it dangling.
    return Base64::Encode(std::string_view(GZipFromStrToBytes(sendJson)));
}

// Reads a zlib stream only; the gzip output above has another header and is refused. Every throw
// after a successful start is preceded by inflateEnd, and a new exit has to do the same.
std::string StaticServer::UnZipFromBytesToStr(std::span<const uint8_t> input) {
    z_stream stream{};
    if (inflateInit2(&stream, 15) != Z_OK)
        throw std::runtime_error("inflate could not start");
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    std::string out;
    uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            const std::string why = rc == Z_BUF_ERROR
                                        ? "the compressed data ends too early"
                                        : (stream.msg ? stream.msg : "the compressed data is broken");
            inflateEnd(&stream);
            throw std::runtime_error("Unzip failed: " + why);
        }
        const size_t got = sizeof(chunk) - stream.avail_out;
        // Checked before the chunk is added, so the text never grows past the limit, however far a
        // small input expands.
        if (out.size() + got > kMaxInflatedBytes) {
            inflateEnd(&stream);
            throw std::runtime_error("Unzip failed: the text would exceed the size limit");
        }
        for (size_t i = 0; i < got; ++i)
            out += chunk[i] < 0x80 ? static_cast<char>(chunk[i]) : '?';
        // Covers input that is used up without output or an end mark: a single header byte is
        // accepted with Z_OK, yields nothing and leaves no more to read.
        if (rc == Z_OK && got == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            throw std::runtime_error("Unzip failed: the compressed data ends too early");
        }
    }
    inflateEnd(&stream);
    return out;
}

std::string StaticServer::Base64UnzipOrThrow(std::string_view netString) {
    std::string why;
    const auto raw = Base64::Decode(netString, &why);
    if (!raw)
        throw std::runtime_error(why);
    return UnZipFromBytesToStr(*raw);
}

// The variant that reports decoding failures as JSON: a caller that parses the result finds code 1
// and the reason in error_msg.
std::string StaticServer::Base64Unzip(std::string_view netString) {
    try {
        return Base64UnzipOrThrow(netString);
    } catch (const std::exception& failure) {
        rapidjson::StringBuffer quoted;
        rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> writer(quoted);
        const std::string message = Engine::ValidUtf8(failure.what());
        writer.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
        return std::string("{\"code\": 1,\"error_msg\": ") + quoted.GetString() + ",\"error_ver\":0}";
    }
}

// Clears memory only; the archive file and the list of API errors stay. Until initData runs again,
// saveData has nothing to write.
void StaticServer::Reset() {
    runId = 0;
    installId = 0;
    saveJsonData.reset();
}

}  // namespace TesselFrameWork
