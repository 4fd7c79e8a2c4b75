// A second, instance-based sender for the statistics service: raw-byte GET and
// POST requests with an optional time-out watchdog on the main scheduler, and
// the packing of key-value data into an MD5-signed, zlib-compressed, Base64
// body. Nothing in the framework sends through it; scripts do not see it.
//
// The watchdog is one delayed call of the root named
// "PackedStatHttpServer.TimeOver": a newer request replaces a pending one, and
// a request that ends removes only the watchdog it scheduled itself. It never
// aborts the request. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/ParamOrder.h"
#include "net/statistics/StatEvent.h"
#include "platform/http/HttpClient.h"

namespace TesselFrameWork {

// A view name with an action; made and read nowhere.
struct RequestData {
    std::string viewName;
    std::function<void()> Action;
};

// A download's length, end mark and version; made and read nowhere.
struct JsonWebRecord {
    int64_t downLength = 0;
    bool isFinigh = false;
    std::string version;
};

class PackedStatHttpServer {
  public:
    static constexpr const char* kWatchdogName = "PackedStatHttpServer.TimeOver";
    static constexpr const char* kDefaultChannel = "KRT10005";

    using TextCallback = std::function<void(const std::string&)>;
    using Callback = std::function<void()>;
    using SortedMap = std::map<std::string, std::string, CultureLess>;

    PackedStatHttpServer() = default;

    // Request with a connect time-out of 20 s and a request time-out of 15 s.
    Engine::Http::RequestPtr LuaGet(const std::string& url, const std::vector<uint8_t>& bytes,
                                    TextCallback sucCallback, Callback timeOutCallback,
                                    Callback failCallback);
    Engine::Http::RequestPtr LuaPost(const std::string& url, const std::vector<uint8_t>& bytes,
                                     TextCallback sucCallback, Callback timeOutCallback,
                                     Callback failCallback);
    // `sendBytes` as the raw body, the header "platform" "ios", caching off.
    Engine::Http::RequestPtr Request(const std::string& uri, const std::vector<uint8_t>& sendBytes,
                                     TextCallback sucCallback, Callback timeOutCallback,
                                     Callback failCallback, Engine::Http::Method method,
                                     Callback onDownLoadProgress, int32_t connetTimeout, int32_t timeout);
    // Request with the body packed from `dic` (absent: empty), signed with the
    // statistics key; "channel_id" is "KRT10005" unless given.
    Engine::Http::RequestPtr TestRequest(const std::string& uri, std::optional<SortedMap> dic,
                                         TextCallback sucCallback, Callback timeOutCallback,
                                         Callback failCallback, Engine::Http::Method method,
                                         Callback onDownLoadProgress, int32_t connetTimeout, int32_t timeout);

    // The packed body of alternating keys and values, signed with `secretKey`
    // (the last member, "signature"); absent for an odd count or a repeated key.
    static std::optional<std::vector<uint8_t>> EncryptBase64(
        const std::optional<std::vector<StatValue>>& table, const std::string& secretKey);
    // The members of the unpacked JSON object, each as its JSON text, stored
    // into `table` by key; nothing for an empty text. Failures are thrown.
    static void DecryptBase64(const std::string& str, std::map<std::string, std::string>& table);

    static bool IsSuccssResponse(const Engine::Http::RequestPtr& request,
                                 const Engine::Http::ResponsePtr& response);
    static std::string UnZipFromBytesToStr(std::span<const uint8_t> input);
    static std::vector<uint8_t> ZipFromStrToBytes(std::string_view str);
    // Failures are thrown to the caller (no error text).
    static std::string Base64Unzip(std::string_view netString);

    // The packed body of a JSON text: Base64 (as bytes) over its zlib stream.
    static std::vector<uint8_t> Pack(std::string_view json);

  private:
    // Counts watchdogs, so that a request only removes its own.
    static inline uint64_t watchdogGeneration_ = 0;
};

}  // namespace TesselFrameWork
