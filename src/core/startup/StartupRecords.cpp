/*
 * Turns the JSON text of start-up replies into records and writes two request bodies. A text
 * reader goes through FromText, which parses, then FromObject, which insists on an object and lets
 * a fill function copy members out through Fields. A record leaves that path only when no member
 * mismatched; a half-filled one is dropped and the error text returned instead. ReadCdnHosts takes
 * its own route and reports failure as no list, without a text. No state is kept between calls.
 */
#include "core/startup/StartupRecords.h"
#include "core/util/JsonScan.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace TesselFrameWork {

namespace {

using rapidjson::Value;

// Reads the members of one object into fields; the first mismatch is kept.
class Fields {
  public:
    explicit Fields(const Value& object) : object_(object) {}

    // A missing or null member leaves `out` as it was, so the record's default stands. A mismatch
    // leaves it too, and the fill function goes on to the next member; the error is looked at once
    // at the end.
    void Text(const char* name, std::string& out) {
        const Value* v = Member(name);
        if (!v || v->IsNull())
            return;
        if (!v->IsString())
            return Fail(name, "a text");
        out = JsonString(*v);
    }
    void Int32(const char* name, int32_t& out) {
        const Value* v = Member(name);
        if (!v || v->IsNull())
            return;
        // IsInt holds only for integers that fit 32 bits: 3000000000, 3.0 and "3" are all
        // mismatches, so nothing is narrowed or converted.
        if (!v->IsInt())
            return Fail(name, "a 32-bit integer");
        out = v->GetInt();
    }
    void Int64(const char* name, int64_t& out) {
        const Value* v = Member(name);
        if (!v || v->IsNull())
            return;
        if (!v->IsInt64())
            return Fail(name, "a 64-bit integer");
        out = v->GetInt64();
    }
    void Bool(const char* name, bool& out) {
        const Value* v = Member(name);
        if (!v || v->IsNull())
            return;
        if (!v->IsBool())
            return Fail(name, "a boolean");
        out = v->GetBool();
    }
    const Value* Member(const char* name) const { return JsonMember(object_, name); }
    void Fail(const char* name, const char* expected) {
        // Later mismatches are dropped, so the text names the member that failed first in reading
        // order, not in the order of the JSON.
        if (error.empty())
            error = std::string("member \"") + name + "\" is not " + expected;
    }

    std::string error;

  private:
    // A reference, not a copy: the parsed value must outlive this reader.
    const Value& object_;
};

template <typename T>
JsonRead<T> Failed(std::string error) {
    JsonRead<T> read;
    read.error = std::move(error);
    return read;
}

// Parses `json` and hands its root to `fromValue`; empty text gives no record.
template <typename T, typename FromValue>
JsonRead<T> FromText(std::string_view json, FromValue fromValue) {
    // Neither a record nor an error is set here, which lets a caller tell absent text from
    // malformed text although ok() is false for both.
    if (json.empty())
        return {};
    // The document dies when this function returns, so `fromValue` must copy what it keeps and
    // hold no pointer into it.
    rapidjson::Document doc;
    std::string error;
    if (!JsonParse(doc, json, &error))
        return Failed<T>(std::move(error));
    return fromValue(doc);
}

template <typename T, typename Fill>
JsonRead<T> FromObject(const Value& value, Fill fill) {
    if (!value.IsObject())
        return Failed<T>("not a JSON object");
    T record;
    Fields fields(value);
    fill(fields, record);
    // One wrong member rejects the whole record, including the fields that were read well.
    if (!fields.error.empty())
        return Failed<T>(fields.error);
    JsonRead<T> read;
    read.record = std::move(record);
    return read;
}

// Shared by the standalone version record and the "version_info" object nested in the system
// configuration, so a field added here is read in both places.
void FillVersionInfo(Fields& f, VersionInfo& r) {
    f.Text("version", r.version);
    f.Text("branch", r.branch);
    f.Text("support_version", r.support_version);
    f.Text("package_link", r.package_link);
    f.Text("resource_link", r.resource_link);
    f.Int32("force_at", r.force_at);
    f.Text("output_md5", r.output_md5);
}

JsonRead<system_conf_response> SystemConfFromValue(const Value& value) {
    return FromObject<system_conf_response>(value, [](Fields& f, system_conf_response& r) {
        // A missing or null "version_info" leaves a default VersionInfo, which the record alone
        // cannot tell from an object with no members.
        if (const Value* info = f.Member("version_info"); info && !info->IsNull()) {
            if (!info->IsObject())
                return f.Fail("version_info", "an object");
            Fields inner(*info);
            FillVersionInfo(inner, r.version_info);
            // The prefix shows where the mismatch lies: a "force_at" of "1" gives: version_info:
            // member "force_at" is not a 32-bit integer.
            if (!inner.error.empty())
                f.error = "version_info: " + inner.error;
        }
        const Value* list = f.Member("sys_conf");
        if (!list || list->IsNull())
            return;
        if (!list->IsArray())
            return f.Fail("sys_conf", "a list");
        for (const Value& entry : list->GetArray()) {
            // A single entry of the wrong type fails the whole configuration; entries are not
            // skipped.
            if (!entry.IsObject())
                return f.Fail("sys_conf", "a list of objects");
            system_conf_response::Item item;
            Fields inner(entry);
            inner.Text("name", item.name);
            // Unlike the typed readers, this accepts a value of whatever type, so a number or a
            // list does not count as a mismatch here.
            if (const Value* v = inner.Member("value"))
                item.value = JsonCompact(*v);
            if (!inner.error.empty()) {
                f.error = "sys_conf: " + inner.error;
                return;
            }
            // Entries keep their order, and repeated or empty names are kept too; with a repeated
            // name, Find returns the earlier one.
            r.sys_conf.push_back(std::move(item));
        }
    });
}

}  // namespace

// The key is written even for an empty branch; a branch of "main" gives {"branch":"main"}. The
// writer escapes quotes and control characters, so the text needs no preparation.
std::string check_version_request::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("branch");
    w.String(branch.data(), static_cast<rapidjson::SizeType>(branch.size()));
    w.EndObject();
    return buffer.GetString();
}

std::string crash_request::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("crash_type");
    w.Int(crash_type);
    w.Key("content");
    w.String(content.data(), static_cast<rapidjson::SizeType>(content.size()));
    w.EndObject();
    return buffer.GetString();
}

// The pointer leads into `sys_conf`, so it is valid only while this response lives and its list is
// unchanged. The search is linear and the name must match exactly.
const system_conf_response::Item* system_conf_response::Find(std::string_view name) const {
    for (const Item& item : sys_conf) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

JsonRead<VersionInfo> StartupRecords::ReadVersionInfo(const rapidjson::Value& value) {
    return FromObject<VersionInfo>(value, FillVersionInfo);
}

// The lambda picks the overload that takes a parsed value; the bare name is overloaded and could
// not be passed as a template argument.
JsonRead<VersionInfo> StartupRecords::ReadVersionInfo(std::string_view json) {
    return FromText<VersionInfo>(json, [](const Value& v) { return ReadVersionInfo(v); });
}

JsonRead<system_conf_response> StartupRecords::ReadSystemConf(const rapidjson::Value& value) {
    return SystemConfFromValue(value);
}

JsonRead<system_conf_response> StartupRecords::ReadSystemConf(std::string_view json) {
    return FromText<system_conf_response>(json, SystemConfFromValue);
}

// A non-zero "code" still gives a record, since only types are checked here. "data" must be a
// text: a reply carrying an object there fails.
JsonRead<ServerAddressResponse> StartupRecords::ReadServerAddress(std::string_view json) {
    return FromText<ServerAddressResponse>(json, [](const Value& v) {
        return FromObject<ServerAddressResponse>(v, [](Fields& f, ServerAddressResponse& r) {
            f.Int32("code", r.code);
            f.Text("message", r.message);
            f.Int64("timestamp", r.timestamp);
            f.Text("data", r.data);
        });
    });
}

JsonRead<check_version_request> StartupRecords::ReadCheckVersionRequest(std::string_view json) {
    return FromText<check_version_request>(json, [](const Value& v) {
        return FromObject<check_version_request>(
            v, [](Fields& f, check_version_request& r) { f.Text("branch", r.branch); });
    });
}

JsonRead<SpareUrlsRecord> StartupRecords::ReadSpareUrls(std::string_view json) {
    return FromText<SpareUrlsRecord>(json, [](const Value& v) {
        return FromObject<SpareUrlsRecord>(v, [](Fields& f, SpareUrlsRecord& r) {
            const Value* list = f.Member("spareUrlDatas");
            // A missing or null list gives a record with no entries, not an error.
            if (!list || list->IsNull())
                return;
            if (!list->IsArray())
                return f.Fail("spareUrlDatas", "a list");
            for (const Value& entry : list->GetArray()) {
                if (!entry.IsObject())
                    return f.Fail("spareUrlDatas", "a list of objects");
                SpareUrlData data;
                Fields inner(entry);
                inner.Text("url", data.url);
                inner.Int32("weight", data.weight);
                inner.Bool("isOff", data.isOff);
                if (!inner.error.empty()) {
                    f.error = "spareUrlDatas: " + inner.error;
                    return;
                }
                // Entries with `isOff` set or a weight of 0 are kept as well; choosing among them
                // is left to the user of the record.
                r.spareUrlDatas.push_back(std::move(data));
            }
        });
    });
}

std::optional<std::vector<cnd_host_respone>> StartupRecords::ReadCdnHosts(std::string_view valueJson) {
    if (valueJson.empty())
        return std::nullopt;
    rapidjson::Document doc;
    // The parser's error text is not asked for, because the result has no place to carry it.
    if (!JsonParse(doc, valueJson) || !doc.IsArray())
        return std::nullopt;
    std::vector<cnd_host_respone> hosts;
    for (const Value& entry : doc.GetArray()) {
        if (!entry.IsObject())
            return std::nullopt;
        cnd_host_respone host;
        Fields fields(entry);
        fields.Text("host", host.host);
        if (!fields.error.empty())
            return std::nullopt;
        // An entry without "host" is added with an empty host. The text "[]" gives an empty list,
        // which differs from no list at all.
        hosts.push_back(std::move(host));
    }
    return hosts;
}

}  // namespace TesselFrameWork
