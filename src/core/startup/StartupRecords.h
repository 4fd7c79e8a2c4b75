// The records the start-up requests and replies travel in: the request of
// "/batch/init/" and "/check_version/", the system configuration and version
// record of their replies, the content delivery hosts inside the system
// values, and the reply of "/ping.json".
//
// JSON members carry the field names exactly as written here. A missing
// member leaves its field at the default; unknown members are ignored. A
// reading never throws: empty text gives no record, and malformed JSON or a
// member of the wrong type gives no record and an error text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

namespace TesselFrameWork {

template <typename T>
struct JsonRead {
    std::optional<T> record;
    std::string error;  // empty when the text was read or was empty

    bool ok() const { return record.has_value(); }
};

struct check_version_request {
    std::string branch;

    std::string ToJson() const;
};

struct VersionInfo {
    std::string version;
    std::string branch;
    std::string support_version;
    std::string package_link;
    std::string resource_link;
    int32_t force_at = 0;
    std::string output_md5;
};

struct cnd_host_respone {
    std::string host;
};

struct system_conf_response {
    struct Item {
        std::string name;
        // The value as compact JSON text ("" when the member is missing):
        // a text, number, boolean, object or list; its readers decide.
        std::string value;
    };

    VersionInfo version_info;
    std::vector<Item> sys_conf;

    // The first item of that name, or none.
    const Item* Find(std::string_view name) const;
};

struct ServerAddressResponse {
    int32_t code = 0;
    std::string message;
    int64_t timestamp = 0;
    std::string data;
};

// Declared for the server's record family; the client does not use them.
struct check_version_response {
    std::string version;
    std::string support_version;
    std::string package_link;
    std::string resource_link;
};

struct crash_request {
    int32_t crash_type = 0;
    std::string content;

    std::string ToJson() const;
};

struct crash_response {};

struct SpareUrlData {
    std::string url;
    int32_t weight = 0;
    bool isOff = false;
};

struct SpareUrlsRecord {
    std::vector<SpareUrlData> spareUrlDatas;
};

// Readers from text and from an already parsed value (the reply envelope's
// "data" member). A value that is not an object gives an error.
class StartupRecords {
  public:
    static JsonRead<VersionInfo> ReadVersionInfo(std::string_view json);
    static JsonRead<system_conf_response> ReadSystemConf(std::string_view json);
    static JsonRead<ServerAddressResponse> ReadServerAddress(std::string_view json);
    static JsonRead<check_version_request> ReadCheckVersionRequest(std::string_view json);
    static JsonRead<SpareUrlsRecord> ReadSpareUrls(std::string_view json);

    static JsonRead<VersionInfo> ReadVersionInfo(const rapidjson::Value& value);
    static JsonRead<system_conf_response> ReadSystemConf(const rapidjson::Value& value);

    // The "CDN_HOSTS" value: a list of host objects. A value that is not a
    // list, or an entry that is not an object, gives no list.
    static std::optional<std::vector<cnd_host_respone>> ReadCdnHosts(std::string_view valueJson);
};

}  // namespace TesselFrameWork
