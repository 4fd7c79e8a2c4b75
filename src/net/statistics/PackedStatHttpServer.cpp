/*
 * Sends raw bytes over HTTP and turns key-value data into signed, packed bodies. TestRequest
 * builds and signs its JSON and then goes through Request, as LuaGet and LuaPost do with bytes
 * that are ready to send. EncryptBase64 only produces a body, and DecryptBase64 takes such a text
 * apart again. Request ties an optional delayed time-out call to the response handler through a
 * static generation counter, which is shared by all instances. Compression, Base64 and the success
 * test are left to StaticServer.
 */
#include "net/statistics/PackedStatHttpServer.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <set>
#include <stdexcept>

#include "core/root/GameCenter.h"
#include "core/util/JsonScan.h"
#include "net/StaticServer.h"
#include "resources/crypto/MD5Tool.h"

namespace TesselFrameWork {

namespace {

// The text of a value as it enters the signature: integers in decimal, doubles as rapidjson writes
// them (2.0 gives "2.0"), strings unchanged and without quotes.
std::string TextOf(const StatValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.Double(*d);
        return buffer.GetString();
    }
    return std::get<std::string>(value);
}

}  // namespace

Engine::Http::RequestPtr PackedStatHttpServer::LuaGet(const std::string& url,
                                                      const std::vector<uint8_t>& bytes,
                                                      TextCallback sucCallback, Callback timeOutCallback,
                                                      Callback failCallback) {
    return Request(url, bytes, std::move(sucCallback), std::move(timeOutCallback), std::move(failCallback),
                   Engine::Http::Method::Get, nullptr, 20, 15);
}

Engine::Http::RequestPtr PackedStatHttpServer::LuaPost(const std::string& url,
                                                       const std::vector<uint8_t>& bytes,
                                                       TextCallback sucCallback, Callback timeOutCallback,
                                                       Callback failCallback) {
    return Request(url, bytes, std::move(sucCallback), std::move(timeOutCallback), std::move(failCallback),
                   Engine::Http::Method::Post, nullptr, 20, 15);
}

Engine::Http::RequestPtr PackedStatHttpServer::Request(const std::string& uri,
                                                       const std::vector<uint8_t>& sendBytes,
                                                       TextCallback sucCallback, Callback timeOutCallback,
                                                       Callback failCallback, Engine::Http::Method method,
                                                       Callback, int32_t connetTimeout, int32_t timeout) {
    GameCenter* root = GameCenter::Existing();
    uint64_t watchdog = 0;
    // Without a time-out callback or a root nothing is scheduled and the number stays 0, which the
    // response handler takes as "no watchdog". A pending watchdog of an earlier request is then
    // left running.
    if (timeOutCallback && root) {
        root->RemoveMainEvent(kWatchdogName);
        // The increment comes first, so real watchdogs count from 1 and cannot be mistaken for 0.
        watchdog = ++watchdogGeneration_;
        // When this fires the request goes on, so the success or failure callback can still run
        // after the time-out callback.
        root->AddDelayMainEvent(kWatchdogName, static_cast<float>(timeout), false, timeOutCallback);
    }
    // The handler captures its number by value and compares it with the current counter. If
    // request A got 1 and a later request B got 2, the end of A finds 1 against 2 and leaves B's
    // watchdog pending.
    auto request = Engine::Http::Request::Make(
        uri, method,
        [watchdog, sucCallback, failCallback](const Engine::Http::RequestPtr& req,
                                              const Engine::Http::ResponsePtr& res) {
            // Only the watchdog this request scheduled, never a newer one.
            if (watchdog != 0 && watchdog == watchdogGeneration_) {
                // The root is looked up again rather than captured, because it may be gone by the
                // time the response arrives.
                if (GameCenter* owner = GameCenter::Existing())
                    owner->RemoveMainEvent(kWatchdogName);
            }
            // The watchdog is removed before either callback runs, so a callback that starts a new
            // request does not lose the new request's watchdog. Empty callbacks are skipped.
            if (IsSuccssResponse(req, res)) {
                if (sucCallback)
                    sucCallback(res->body);
            } else if (failCallback) {
                failCallback();
            }
        });
    request->SetHeader("platform", "ios");
    // The bytes are copied into the request, so the caller's vector need not outlive this call.
    request->rawBody.assign(sendBytes.begin(), sendBytes.end());
    request->connectTimeout = connetTimeout;
    request->timeout = timeout;
    request->disableCache = true;
    Engine::Http::Client::Shared().Send(request);
    return request;
}

Engine::Http::RequestPtr PackedStatHttpServer::TestRequest(const std::string& uri,
                                                           std::optional<SortedMap> dic,
                                                           TextCallback sucCallback, Callback timeOutCallback,
                                                           Callback failCallback, Engine::Http::Method method,
                                                           Callback onDownLoadProgress, int32_t connetTimeout,
                                                           int32_t timeout) {
    SortedMap map = dic ? std::move(*dic) : SortedMap();
    // The default has to be in place before the values are joined, since the channel is part of
    // what is signed.
    if (!map.count("channel_id"))
        map["channel_id"] = kDefaultChannel;
    std::string joined;
    // Only the values are joined, without keys or separators, in the order CultureLess gives the
    // keys. Changing that comparison changes the signature.
    for (const auto& [key, value] : map)
        joined += value;
    // Stored after the joining, so the new signature does not cover itself. A "signature" passed
    // in by the caller is joined like any other value and then overwritten.
    map["signature"] = MD5Tool::md5(joined + StaticServer::SKEY());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    // The map is written in key order, so the signature stands where its key sorts, not
    // necessarily last.
    for (const auto& [key, value] : map) {
        writer.String(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return Request(uri, Pack(buffer.GetString()), std::move(sucCallback), std::move(timeOutCallback),
                   std::move(failCallback), method, std::move(onDownLoadProgress), connetTimeout, timeout);
}

std::optional<std::vector<uint8_t>> PackedStatHttpServer::EncryptBase64(
    const std::optional<std::vector<StatValue>>& table, const std::string& secretKey) {
    // An empty table is accepted: the body then holds just a signature, made from the secret key
    // alone.
    if (!table || table->size() % 2 != 0)
        return std::nullopt;
    StatEvent pairs;
    std::set<std::string> seen;
    std::string joined;
    for (size_t i = 0; i < table->size(); i += 2) {
        std::string key = TextOf((*table)[i]);
        // Keys are compared by their text, so the integer 1 and the string "1" count as the same
        // key.
        if (!seen.insert(key).second)
            return std::nullopt;  // a repeated key
        // Values are joined in table order, not sorted: "a", 1, "b", "x" gives "1x", and the MD5
        // is taken over "1x" followed by the secret key.
        joined += TextOf((*table)[i + 1]);
        // The value is copied with its type, so a number stays a JSON number in the body although
        // it was signed as text.
        pairs.fields.emplace_back(std::move(key), (*table)[i + 1]);
    }
    pairs.fields.emplace_back("signature", MD5Tool::md5(joined + secretKey));
    return Pack(StatEventJson(pairs));
}

void PackedStatHttpServer::DecryptBase64(const std::string& str, std::map<std::string, std::string>& table) {
    if (str.empty())
        return;
    const std::string json = Base64Unzip(str);
    rapidjson::Document doc;
    // Parse and type errors are thrown before the first write, so on these failures the table is
    // unchanged.
    if (std::string why; !JsonParse(doc, json, &why))
        throw std::runtime_error("DecryptBase64: " + why);
    if (!doc.IsObject())
        throw std::runtime_error("DecryptBase64: not a JSON object");
    for (const auto& member : doc.GetObject()) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // Each value is written back as JSON, so a string keeps its quotes: {"a":"x","b":5} stores
        // "x" with quotes under a, and 5 under b.
        member.value.Accept(writer);
        // Existing entries with the same key are overwritten; the table's other entries stay.
        table[member.name.GetString()] = buffer.GetString();
    }
}

bool PackedStatHttpServer::IsSuccssResponse(const Engine::Http::RequestPtr& request,
                                            const Engine::Http::ResponsePtr& response) {
    return StaticServer::IsSuccssResponse(request, response);
}

std::string PackedStatHttpServer::UnZipFromBytesToStr(std::span<const uint8_t> input) {
    return StaticServer::UnZipFromBytesToStr(input);
}

std::vector<uint8_t> PackedStatHttpServer::ZipFromStrToBytes(std::string_view str) {
    return StaticServer::ZipFromStrToBytes(str);
}

std::string PackedStatHttpServer::Base64Unzip(std::string_view netString) {
    return StaticServer::Base64UnzipOrThrow(netString);
}

std::vector<uint8_t> PackedStatHttpServer::Pack(std::string_view json) {
    const std::string text = StaticServer::ZipFromStrToStr(json);
    // The text is already Base64, so this only changes the container from characters to bytes.
    return {text.begin(), text.end()};
}

}  // namespace TesselFrameWork
