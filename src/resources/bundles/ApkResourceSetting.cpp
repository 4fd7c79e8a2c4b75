/*
 * Reads the packaged resource table into one process-wide map the first time it is asked for, and
 * serves that map afterwards. A mutex covers the building, and a reset hook marks the map stale so
 * that the next request reads the file again. The version is filled in by the same build, so
 * asking for it triggers the build too.
 */
#include "resources/bundles/ApkResourceSetting.h"

#include <rapidjson/document.h>

#include <mutex>

#include "core/util/JsonScan.h"
#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

namespace {

// built falls back to false on a reset, while hooked stays true so that the hook is registered
// once rather than after each reset.
struct Table {
    std::mutex mutex;
    bool built = false;
    bool hooked = false;
    int32_t version = 0;
    std::map<std::string, ApkResourceData> rows;
};

Table& T() {
    static Table table;
    return table;
}

// The caller must hold the table's mutex. A missing file or a text that is not a JSON object
// leaves the rows empty, yet the table still counts as built, so the read is not tried again until
// a reset.
void Build(Table& table) {
    table.rows.clear();
    const auto path = Engine::Application::PackagePath() / ApkResourceSetting::kTableFile;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        const std::string text = FileTool::ReadStr(path.string());
        rapidjson::Document doc;
        if (!JsonParse(doc, text) || !doc.IsObject()) {
            Engine::Logger::Instance().Error("ApkResourceSetting: " + path.string() +
                                             " is not a JSON object");
        } else {
            for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
                // Entries that are not objects are skipped one by one; a row with a missing or
                // mistyped field keeps that field's default.
                if (!it->value.IsObject())
                    continue;
                ApkResourceData row;
                if (const auto* md5 = JsonMember(it->value, "md5"); md5 && md5->IsString())
                    row.md5 = JsonString(*md5);
                if (const auto* size = JsonMember(it->value, "size"); size && size->IsNumber())
                    row.size = static_cast<float>(size->GetDouble());
                table.rows[JsonString(it->name)] = std::move(row);  // of repeated names the last wins
            }
        }
    }
    table.version = 1;
    table.built = true;
}

}  // namespace

const std::map<std::string, ApkResourceData>& ApkResourceSetting::apkDatas() {
    Table& table = T();
    std::lock_guard lock(table.mutex);
    if (!table.hooked) {
        table.hooked = true;
        Engine::Application::AddResetHook([] {
            std::lock_guard again(T().mutex);
            T().built = false;
        });
    }
    if (!table.built)
        Build(table);
    return table.rows;
}

int32_t ApkResourceSetting::version() {
    apkDatas();
    return T().version;
}

}  // namespace TesselFrameWork
