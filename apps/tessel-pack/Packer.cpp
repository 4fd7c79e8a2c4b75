/*
 * Turns a folder of loose assets into archives with a manifest, and builds updates by comparing a
 * fresh pack with an earlier package. Pack first plans in memory: archive folders become
 * PlannedArchive values and their dependencies are checked as one graph, and only then is the
 * output directory touched. PackUpdate lays an overlay over a copy of the content, runs Pack on it
 * in a work folder, and keeps the archives whose file MD5 differs from the base manifest. The
 * planning helpers return an error message, empty on success, and the first message ends the run.
 * Main chooses between the two from the command line.
 */
#include "Packer.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/config/AppConfig.h"
#include "core/config/ConfigSetting.h"
#include "core/util/JsonScan.h"
#include "platform/archive/AssetBundle.h"
#include "resources/bundles/AbdMapData.h"
#include "resources/bundles/AbdMapManifest.h"
#include "resources/bundles/ApkResourceSetting.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/json/JsonUtilityTool.h"

namespace TesselPack {

namespace fs = std::filesystem;
using namespace TesselFrameWork;
using namespace TesselFrameWork::TesselAssetBundle;

namespace {

// Consumed by ReadSettings and never turned into an asset. It must not start with ".", because
// SortedEntries drops such names.
constexpr const char* kSettingsFile = "__archive.json";
// Copied to the output as a plain folder, so its subfolders are not read as archives.
constexpr const char* kConfigFolder = "config";
// What the local game server serves from the content (the language pack's files).
constexpr const char* kServerFolder = "server";
// Its files land directly in the output root, which is why Pack refuses subfolders here.
constexpr const char* kWebResFolder = "WebRes";
// Newer resource versions of the content, one overlay per version (PackUpdate).
constexpr const char* kUpdatesFolder = "Updates";
// The characters' desk sources (skeleton exports, part atlases): tessel-content
// builds them into the package, so the packer leaves them out.
constexpr const char* kCharacterSourcesFolder = "characters";

// One archive as planned from its folder, before anything is written. The assets and types lists
// run in parallel: types[i] is the manifest type of assets[i], so code that adds to one must add
// to the other.
struct PlannedArchive {
    std::string group;
    std::string name;
    std::vector<Engine::ArchiveAsset> assets;
    std::vector<int32_t> types;
    // Keys in the form that Key() gives, "Group.Archive". They are plain text until
    // CheckDependencies has matched them against the planned archives.
    std::vector<std::string> dependencies;
    int32_t loadTime = 0;
    int32_t releaseTime = 0;
    bool scene = false;
    // Pack refuses a "." in group and archive names, so a key has exactly one "." and two
    // different archives cannot share a key.
    std::string Key() const { return group + "." + name; }
};

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix. The comparison is case-sensitive, so "A.PNG" does not end with ".png" and
// Classify treats it as text.
bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads in binary mode so that the bytes, and the MD5s taken from them, are not altered by newline
// translation. A file that cannot be opened sets ok to false; an empty file is a successful read
// of an empty string.
std::string ReadFile(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    return buffer.str();
}

// Lists a folder without the names that begin with ".". directory_iterator promises no order, so
// the sort is what gives the archive members the same order on each run; PackUpdate compares file
// MD5s and would otherwise see changes where there are none.
std::vector<fs::path> SortedEntries(const fs::path& dir) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] != '.')
            entries.push_back(entry.path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The asset an archive file becomes: its name inside the archive (the file
// name up to its first ".", since a "." separates the parts of a resource key;
// scripts keep ".lua.bytes"), its kind and its manifest type.
void Classify(const std::string& file, std::string& name, std::string& kind, int32_t& type) {
    const std::string stem = file.substr(0, file.find('.'));
    // Must be tested before the plain ".bytes" case below, which would also match "main.lua.bytes"
    // and store it as "main" of kind "bytes". Both "main.lua" and "main.lua.bytes" become
    // "main.lua.bytes", so a folder holding the two is refused as a repeated name.
    if (EndsWith(file, ".lua") || EndsWith(file, ".lua.bytes")) {
        name = stem + ".lua.bytes", kind = "text", type = static_cast<int32_t>(EResType::lua);
    } else if (EndsWith(file, ".png") || EndsWith(file, ".jpg") || EndsWith(file, ".jpeg")) {
        // Only the part before the first "." survives: "hero.big.png" becomes "hero" and collides
        // with "hero.png".
        name = stem, kind = "texture", type = static_cast<int32_t>(EResType::textrue);
    } else if (EndsWith(file, ".mp3") || EndsWith(file, ".wav") || EndsWith(file, ".ogg")) {
        name = stem, kind = "audio", type = static_cast<int32_t>(EResType::constData);
    } else if (EndsWith(file, ".mat")) {
        name = stem, kind = "material", type = static_cast<int32_t>(EResType::materal);
    } else if (EndsWith(file, ".prefab")) {
        name = stem, kind = "template", type = static_cast<int32_t>(EResType::prefab);
    } else if (EndsWith(file, ".bytes")) {
        name = stem, kind = "bytes", type = static_cast<int32_t>(EResType::constData);
    } else {
        // The fallback for other endings, including ".json" and ".txt". Atlas descriptions do not
        // get here, since PlanArchive takes ".atlas.json" files out first.
        name = stem, kind = "text", type = static_cast<int32_t>(EResType::constData);
    }
}

// Fills the settings fields of the archive and returns an empty string, or a message at the first
// bad value. Fields set before the failure keep their new values, which does no harm because the
// caller then drops the whole plan. Settings that are absent leave the defaults of PlannedArchive.
std::string ReadSettings(const fs::path& path, PlannedArchive& archive) {
    bool ok = false;
    const std::string text = ReadFile(path, ok);
    rapidjson::Document doc;
    if (!ok || !JsonParse(doc, text) || !doc.IsObject())
        return path.string() + ": not a JSON object";
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string key = it->name.GetString();
        const auto& v = it->value;
        if (key == "dependencies") {
            if (!v.IsArray())
                return path.string() + ": \"dependencies\" is not a list of archive keys";
            for (const auto& d : v.GetArray()) {
                if (!d.IsString())
                    return path.string() + ": \"dependencies\" is not a list of archive keys";
                archive.dependencies.emplace_back(d.GetString(), d.GetStringLength());
            }
        } else if (key == "loadTime" || key == "releaseTime") {
            // IsInt has to come first, since GetInt may only be called on an int. The upper bound
            // depends on the key: 2 is accepted for both, while 3 is accepted for "releaseTime"
            // and refused for "loadTime".
            if (!v.IsInt() || v.GetInt() < 0 || v.GetInt() > (key == "loadTime" ? 2 : 3))
                return path.string() + ": \"" + key + "\" is out of range";
            (key == "loadTime" ? archive.loadTime : archive.releaseTime) = v.GetInt();
        } else if (key == "scene") {
            if (!v.IsBool())
                return path.string() + ": \"scene\" is not a boolean";
            archive.scene = v.GetBool();
        } else {
            // Unknown keys are an error, so a misspelt "dependancies" stops the pack instead of
            // silently losing the list.
            return path.string() + ": unknown setting \"" + key + "\"";
        }
    }
    return {};
}

// An atlas description: {"sprites": [{"name", "texture", "rect", "pivot", "pixelsPerUnit", "border"}]};
// each sprite becomes an asset of kind "sprite" holding its own description.
std::string PlanSprites(const fs::path& path, PlannedArchive& archive,
                        std::map<std::string, std::string>& sources) {
    bool ok = false;
    const std::string text = ReadFile(path, ok);
    rapidjson::Document doc;
    if (!ok || !JsonParse(doc, text) || !doc.IsObject())
        return path.string() + ": not a JSON object";
    const rapidjson::Value* sprites = JsonMember(doc, "sprites");
    if (!sprites || !sprites->IsArray())
        return path.string() + ": \"sprites\" is not a list";
    for (const auto& sprite : sprites->GetArray()) {
        // JsonMember is only called on an object; a list entry of another type leaves both
        // pointers null and fails the check below.
        const rapidjson::Value* name = sprite.IsObject() ? JsonMember(sprite, "name") : nullptr;
        const rapidjson::Value* texture = sprite.IsObject() ? JsonMember(sprite, "texture") : nullptr;
        if (!name || !name->IsString() || !texture || !texture->IsString() || name->GetStringLength() == 0 ||
            std::string_view(name->GetString()).find('.') != std::string_view::npos)
            return path.string() + ": a sprite needs a \"name\" without \".\" and a \"texture\"";
        Engine::ArchiveAsset asset{JsonString(*name), "sprite", JsonCompact(sprite)};
        // The sources map is shared with PlanArchive, so a sprite may clash with an ordinary file
        // as well as with another sprite. When the name is taken, emplace keeps the old entry and
        // it->second names the earlier file; two equal names within one atlas show the same file
        // twice.
        if (auto [it, fresh] = sources.emplace(asset.name, path.filename().string()); !fresh)
            return path.parent_path().string() + ": \"" + it->second + "\" and \"" +
                   path.filename().string() + "\" give the same asset name \"" + asset.name + "\"";
        // The name is moved out here, so the uses of asset.name above must stay before this line.
        archive.assets.push_back(std::move(asset));
        // Sprites share the manifest type of textures; only the asset kind tells them apart.
        archive.types.push_back(static_cast<int32_t>(EResType::textrue));
    }
    return {};
}

// Builds the plan of one archive from its folder. Each file is either the settings, an atlas that
// expands into sprites, or a single asset named by Classify. Reading, name clashes and template
// parsing are checked here, so these faults surface before Pack removes the old output.
std::string PlanArchive(const fs::path& dir, const std::string& group, PlannedArchive& archive) {
    archive.group = group;
    archive.name = dir.filename().string();
    std::map<std::string, std::string> sources;  // asset name -> file that gave it
    for (const auto& path : SortedEntries(dir)) {
        const std::string file = path.filename().string();
        if (file == kSettingsFile) {
            if (auto error = ReadSettings(path, archive); !error.empty())
                return error;
            continue;
        }
        if (!fs::is_regular_file(path))
            return path.string() + ": an archive folder holds files only";
        // The atlas file adds no asset of its own, only its sprites. An atlas with an empty
        // "sprites" list therefore adds nothing.
        if (EndsWith(file, ".atlas.json")) {
            if (auto error = PlanSprites(path, archive, sources); !error.empty())
                return error;
            continue;
        }
        Engine::ArchiveAsset asset;
        int32_t type = 0;
        Classify(file, asset.name, asset.kind, type);
        if (asset.name.empty() || asset.name == ".lua.bytes")
            return path.string() + ": a file name must not begin with \".\"";
        // Clashes are judged on the asset name, not the file name: "hero.png" and "hero.txt" both
        // give "hero" and are refused although their kinds differ.
        if (auto [it, fresh] = sources.emplace(asset.name, file); !fresh)
            return dir.string() + ": \"" + it->second + "\" and \"" + file +
                   "\" give the same asset name \"" + asset.name + "\"";
        bool ok = false;
        asset.bytes = ReadFile(path, ok);
        if (!ok)
            return path.string() + ": cannot be read";
        // The parsed template is thrown away; the archive stores the original bytes. Parsing
        // serves only to report a malformed prefab now, with its path.
        if (asset.kind == "template") {
            auto parsed = Engine::GameObjectTemplate::Parse(asset.bytes);
            if (auto* why = std::get_if<std::string>(&parsed))
                return path.string() + ": " + *why;
        }
        archive.assets.push_back(std::move(asset));
        archive.types.push_back(type);
    }
    // Every sprite's texture is a texture of this archive.
    for (const auto& asset : archive.assets) {
        if (asset.kind != "sprite")
            continue;
        // This runs after the file loop because an atlas can sort ahead of its image:
        // "hero.atlas.json" comes before "hero.png", so the texture is not yet in the list when
        // the sprites are planned.
        rapidjson::Document doc;
        doc.Parse(asset.bytes.data(), asset.bytes.size());
        // PlanSprites has already required "texture" to be a string, which this unchecked access
        // relies on. The value is an asset name without an extension: "hero" matches "hero.png",
        // while "hero.png" matches nothing.
        const std::string texture = doc["texture"].GetString();
        const bool found = std::any_of(
            archive.assets.begin(), archive.assets.end(),
            [&](const Engine::ArchiveAsset& a) { return a.kind == "texture" && a.name == texture; });
        if (!found)
            return dir.string() + ": the sprite \"" + asset.name + "\" names the texture \"" + texture +
                   "\", which the archive does not have";
    }
    return {};
}

// The first pass refuses unknown and self dependencies; the second walks the graph depth first to
// find longer cycles. The order matters, because the walk looks up each dependency with at(),
// which throws for a missing key.
std::string CheckDependencies(const std::map<std::string, PlannedArchive>& archives) {
    for (const auto& [key, archive] : archives) {
        for (const auto& dep : archive.dependencies) {
            if (!archives.count(dep))
                return key + " depends on " + dep + ", which the content does not have";
            if (dep == key)
                return key + " depends on itself";
        }
    }
    // 0 is not visited, 1 is on the current path, 2 is finished. Indexing a key for the first time
    // inserts 0, so no set-up is needed.
    std::map<std::string, int> colour;
    std::vector<std::string> path;
    std::string cycle;
    // A std::function, so that the lambda can call itself by name. It returns false as soon as a
    // cycle is found, and the callers pass that up without popping the path, since the search ends
    // there.
    std::function<bool(const std::string&)> visit = [&](const std::string& key) {
        colour[key] = 1;
        path.push_back(key);
        for (const auto& dep : archives.at(key).dependencies) {
            // A dependency still on the path closes a cycle. With a -> b -> c -> b the path is a,
            // b, c; the search starts at b, so the message reads "b -> c -> b" and leaves out a,
            // which only leads to the cycle.
            if (colour[dep] == 1) {
                auto from = std::find(path.begin(), path.end(), dep);
                for (auto it = from; it != path.end(); ++it)
                    cycle += *it + " -> ";
                cycle += dep;
                return false;
            }
            if (colour[dep] == 0 && !visit(dep))
                return false;
        }
        path.pop_back();
        // Finished archives are not walked again, so two archives that share a dependency are not
        // mistaken for a cycle.
        colour[key] = 2;
        return true;
    };
    for (const auto& [key, archive] : archives) {
        if (colour[key] == 0 && !visit(key))
            return "the dependencies form a cycle: " + cycle;
    }
    return {};
}

bool ValidVersion(const std::string& version) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = version.find('.', start);
        const std::string part =
            version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Nine digits at most keeps each part within a 32-bit int: 999999999 fits, while ten
        // digits might not.
        if (part.empty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts == 3;
}

std::string WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // stream state tested next.
    out.close();
    return out ? std::string() : "cannot write " + path.string();
}

}  // namespace

// Validates and plans the whole content, then replaces the Android folder and writes archives,
// manifest, config and web resources in that order. A failure during the writing phase returns at
// once and leaves what was already written.
Result Pack(const Options& options) {
    Result result;
    std::error_code ec;
    const std::string version = options.version.empty() ? AppConfig::apkVersion : options.version;
    if (!ValidVersion(version)) {
        result.error = "the version \"" + version + "\" is not three numbers joined by dots";
        return result;
    }
    if (!fs::is_directory(options.content, ec)) {
        result.error = "the content folder " + options.content.string() + " does not exist";
        return result;
    }

    // Plan everything first: bad input writes nothing.
    std::map<std::string, PlannedArchive> archives;
    std::vector<fs::path> webResources;
    bool hasConfig = false;
    // The directory walks in this block use the throwing filesystem overloads; the catch turns an
    // unreadable folder into an ordinary error result.
    try {
        for (const auto& groupDir : SortedEntries(options.content)) {
            const std::string group = groupDir.filename().string();
            if (!fs::is_directory(groupDir))
                continue;  // loose files at the top are not content
            if (group == kConfigFolder) {
                hasConfig = true;
                continue;
            }
            if (group == kUpdatesFolder)
                continue;
            if (group == kServerFolder)
                continue;  // served by the local game server, never packaged
            if (group == kCharacterSourcesFolder)
                continue;
            if (group == kWebResFolder) {
                for (const auto& file : SortedEntries(groupDir)) {
                    if (!fs::is_regular_file(file)) {
                        result.error = file.string() + ": packaged web resources are files";
                        return result;
                    }
                    webResources.push_back(file);
                }
                continue;
            }
            // Besides keeping keys unambiguous, this rule keeps the archives of a group next to
            // each other in the sorted map, which the manifest loop depends on.
            if (group.find('.') != std::string::npos) {
                result.error = groupDir.string() + ": a group name may not hold a \".\"";
                return result;
            }
            for (const auto& archiveDir : SortedEntries(groupDir)) {
                if (!fs::is_directory(archiveDir)) {
                    result.error = archiveDir.string() + ": a group folder holds archive folders only";
                    return result;
                }
                if (archiveDir.filename().string().find('.') != std::string::npos) {
                    result.error = archiveDir.string() + ": an archive name may not hold a \".\"";
                    return result;
                }
                PlannedArchive archive;
                if (auto error = PlanArchive(archiveDir, group, archive); !error.empty()) {
                    result.error = error;
                    return result;
                }
                // Key() builds its own string before emplace moves the archive's contents, so the
                // key is not read from a moved-from value.
                archives.emplace(archive.Key(), std::move(archive));
            }
        }
    } catch (const fs::filesystem_error& error) {
        result.error = error.what();
        return result;
    }
    // Has to wait until the walk is over, because an archive may depend on one in a group that
    // sorts later.
    if (auto error = CheckDependencies(archives); !error.empty()) {
        result.error = error;
        return result;
    }

    // Only the Android folder is cleared, so archives dropped from the content vanish while other
    // things in the output directory stay.
    const fs::path platform = options.out / "Android";
    fs::remove_all(platform, ec);
    fs::create_directories(platform, ec);
    if (ec) {
        result.error = "cannot create " + platform.string() + ": " + ec.message();
        return result;
    }
    // The reverse of the dependency lists: if ui.main depends on ui.common,
    // dependants["ui.common"] holds "ui.main". It is filled before the manifest loop because a
    // dependant may sort after the archive it needs.
    std::map<std::string, std::vector<std::string>> dependants;
    for (const auto& [key, archive] : archives) {
        for (const auto& dep : archive.dependencies)
            dependants[dep].push_back(key);
    }
    AbdMapData manifest;
    manifest.m_strVersion = version;
    for (const auto& [key, archive] : archives) {
        const fs::path file = platform / archive.group / archive.name;
        fs::create_directories(file.parent_path(), ec);
        if (auto error = Engine::WriteArchive(file, archive.assets); !error.empty()) {
            result.error = error;
            return result;
        }
        // Comparing with the last group is enough because the map is ordered by "Group.Archive":
        // keys that share the prefix "ui." are neighbours, so a group is opened once and never
        // returned to.
        if (manifest.lisGroupDatas.empty() || manifest.lisGroupDatas.back().m_strGroupName != archive.group) {
            manifest.lisGroupDatas.emplace_back();
            manifest.lisGroupDatas.back().m_strGroupName = archive.group;
        }
        AbdData data;
        data.m_strABName = archive.name;
        std::string content;
        // The zero byte marks where a name ends, so the name "ab" with bytes "c" hashes
        // differently from the name "a" with bytes "bc".
        for (const auto& asset : archive.assets)
            content += asset.name + '\0' + asset.bytes;
        data.m_strABMD5 = MD5Tool::md5(content);
        // Taken from the file on disk, so it must follow WriteArchive. PackUpdate uses this value
        // to decide whether an archive changed.
        const HashResult digest = MD5Tool::md5file(file);
        if (!digest.ok()) {
            result.error = digest.error;
            return result;
        }
        data.m_damageMD5 = digest.value;
        for (size_t i = 0; i < archive.assets.size(); ++i) {
            AbdMbrData member;
            member.m_strName = archive.assets[i].name;
            member.m_eumType = archive.types[i];
            member.m_size = BytesToMB(static_cast<int64_t>(archive.assets[i].bytes.size()));
            data.lisABMembersData.push_back(std::move(member));
        }
        data.m_loadTime = archive.loadTime;
        data.m_releaseTime = archive.releaseTime;
        data.m_lisDependOnABs = archive.dependencies;
        // For an archive that nothing depends on, the lookup inserts and copies an empty list.
        data.m_lisByDependOnABs = dependants[key];
        data.m_size = static_cast<int64_t>(fs::file_size(file, ec));
        data.isSceneAB = archive.scene;
        // The entry carries the app's own version even when another one was asked for, while the
        // manifest header carries the requested one. PackUpdate overwrites this field on each
        // entry.
        data.m_resVersion = AppConfig::apkVersion;
        manifest.lisGroupDatas.back().lisAbDatas.push_back(std::move(data));
        ++result.archives;
    }
    if (auto error = WriteText(platform / ConfigSetting::OUTPUT_TXT, JsonUtilityTool::ToStr(manifest));
        !error.empty()) {
        result.error = error;
        return result;
    }

    if (hasConfig) {
        // Clearing the old copy first drops files that left the content, and the copy below has no
        // overwrite option, so it would fail on files already there.
        fs::remove_all(options.out / kConfigFolder, ec);
        fs::copy(options.content / kConfigFolder, options.out / kConfigFolder, fs::copy_options::recursive,
                 ec);
        if (ec) {
            result.error = "cannot copy the config folder: " + ec.message();
            return result;
        }
    }
    // The table is built as JSON text by hand: the first row is preceded by a newline and later
    // rows by a comma and a newline. With no web resources it is an empty object.
    std::string table = "{";
    for (size_t i = 0; i < webResources.size(); ++i) {
        const fs::path& file = webResources[i];
        fs::copy_file(file, options.out / file.filename(), fs::copy_options::overwrite_existing, ec);
        const HashResult digest = MD5Tool::md5file(file);
        if (ec || !digest.ok()) {
            result.error = "cannot package " + file.string();
            return result;
        }
        char size[32];
        // Size in units of 1048576 bytes with four decimals: a file of 524288 bytes is listed as
        // 0.5000.
        std::snprintf(size, sizeof size, "%.4f", static_cast<double>(fs::file_size(file, ec)) / 1048576.0);
        table += std::string(i ? ",\n" : "\n") + "  \"" + file.filename().string() + "\": {\"md5\": \"" +
                 digest.value + "\", \"size\": " + size + "}";
    }
    table += "\n}\n";
    if (auto error = WriteText(options.out / ApkResourceSetting::kTableFile, table); !error.empty())
        result.error = error;
    return result;
}

// Packs the merged content with Pack itself, so an update obeys the same input rules as a full
// package. The version is required here: an empty one fails ValidVersion instead of falling back
// to the app's version.
UpdateResult PackUpdate(const UpdateOptions& options) {
    UpdateResult result;
    std::error_code ec;
    if (!ValidVersion(options.version)) {
        result.error = "the version \"" + options.version + "\" is not three numbers joined by dots";
        return result;
    }
    // The read flag is not looked at; whether the text yields a manifest is the test.
    const auto base = JsonUtilityTool::ToJson<AbdMapData>([&] {
        bool ok = false;
        return ReadFile(options.package / "Android" / ConfigSetting::OUTPUT_TXT, ok);
    }());
    if (!base) {
        result.error = "the packaged directory " + options.package.string() + " has no readable manifest";
        return result;
    }
    const fs::path overlay = options.content / kUpdatesFolder / options.version;
    if (!fs::is_directory(overlay, ec)) {
        result.error = "the content has no update folder " + overlay.string();
        return result;
    }
    // The content with the overlay on top, packed at the new version.
    const fs::path work = options.out / (".work-" + options.version);
    fs::remove_all(work, ec);
    const fs::path merged = work / "content";
    fs::create_directories(merged, ec);
    for (const auto& entry : SortedEntries(options.content)) {
        const std::string name = entry.filename().string();
        // Keeps the overlays of other versions out of the merged copy; only the requested one is
        // added afterwards.
        if (name == kUpdatesFolder)
            continue;
        fs::copy(entry, merged / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
        if (ec) {
            result.error = "cannot copy " + entry.string() + ": " + ec.message();
            return result;
        }
    }
    // Copied after the content so that its files win. An overlay can replace or add files but has
    // no way to remove one.
    fs::copy(overlay, merged, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        result.error = "cannot copy " + overlay.string() + ": " + ec.message();
        return result;
    }
    Options packing{merged, work / "package", options.version};
    if (const Result packed = Pack(packing); !packed.ok()) {
        result.error = packed.error;
        return result;
    }
    bool read = false;
    auto manifest = JsonUtilityTool::ToJson<AbdMapData>(
        ReadFile(work / "package" / "Android" / ConfigSetting::OUTPUT_TXT, read));
    if (!manifest) {
        result.error = "the packed update has no readable manifest";
        return result;
    }
    const std::string folder = "Android-" + options.version;
    const fs::path host = options.out / folder;
    fs::remove_all(host, ec);
    fs::create_directories(host, ec);
    for (auto& group : manifest->lisGroupDatas) {
        for (auto& entry : group.lisAbDatas) {
            // Stays null for an archive that the base package does not have, which is then written
            // out as new. Otherwise it points into base, which lives until the function returns.
            const AbdData* old = nullptr;
            for (const auto& g : base->lisGroupDatas)
                for (const auto& e : g.lisAbDatas)
                    if (g.m_strGroupName == group.m_strGroupName && e.m_strABName == entry.m_strABName)
                        old = &e;
            if (old && old->m_damageMD5 == entry.m_damageMD5) {
                // Only the version is taken from the old entry; the other fields come from the new
                // pack. Settings such as loadTime are not part of the archive file, so changing
                // one updates the manifest without shipping the archive again.
                entry.m_resVersion = old->m_resVersion;
                continue;
            }
            entry.m_resVersion = options.version;
            // For version 1.2.0, the archive "main" of group "ui" goes to
            // Android-1.2.0/ui/main-1.2.0.
            const fs::path target = host / group.m_strGroupName / (entry.m_strABName + "-" + options.version);
            fs::create_directories(target.parent_path(), ec);
            fs::copy_file(work / "package" / "Android" / group.m_strGroupName / entry.m_strABName, target,
                          fs::copy_options::overwrite_existing, ec);
            if (ec) {
                result.error = "cannot write " + target.string() + ": " + ec.message();
                return result;
            }
            result.changed.push_back(group.m_strGroupName + "/" + entry.m_strABName);
        }
    }
    const fs::path manifestFile = host / ("output-" + options.version + ".txt");
    // Must follow the loop above, which settles the version of each entry, and precede the MD5
    // below, which is taken from this file.
    if (auto error = WriteText(manifestFile, JsonUtilityTool::ToStr(*manifest)); !error.empty()) {
        result.error = error;
        return result;
    }
    const HashResult digest = MD5Tool::md5file(manifestFile);
    if (!digest.ok()) {
        result.error = digest.error;
        return result;
    }
    result.manifestMd5 = digest.value;
    // Written last of the outputs, so a run that fails earlier leaves the previous updates.json as
    // it was.
    if (auto error =
            WriteText(options.out / "updates.json", "{\"version\": \"" + options.version +
                                                        "\", \"output_md5\": \"" + digest.value + "\"}\n");
        !error.empty()) {
        result.error = error;
        return result;
    }
    fs::remove_all(work, ec);
    return result;
}

// Options come in name and value pairs, in any order, and a repeated one keeps its last value.
// Help is honoured when the loop reaches it, so an earlier bad option ends the program first.
int Main(int argc, char** argv) {
    Options options;
    std::filesystem::path update;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::puts("usage: tessel-pack --content DIR --out DIR [--version X.Y.Z] [--update PACKAGE]");
            return 0;
        }
        // Refuses both an unknown name and a known name at the end of the line. The message tells
        // them apart: a final "--out" is a missing value, a final "--foo" an unknown option.
        if ((arg != "--content" && arg != "--out" && arg != "--version" && arg != "--update") ||
            i + 1 >= argc) {
            std::fprintf(
                stderr, "tessel-pack: %s (usage: tessel-pack --content DIR --out DIR [--version X.Y.Z])\n",
                i + 1 >= argc &&
                        (arg == "--content" || arg == "--out" || arg == "--version" || arg == "--update")
                    ? "missing value"
                    : "unknown option");
            return 2;
        }
        // The next argument is taken as it stands, even if it looks like an option: "--out
        // --version" sets the output folder to "--version".
        const char* value = argv[++i];
        if (arg == "--content")
            options.content = value;
        else if (arg == "--out")
            options.out = value;
        else if (arg == "--update")
            update = value;
        else
            options.version = value;
    }
    if (options.content.empty() || options.out.empty()) {
        std::fprintf(stderr, "tessel-pack: --content and --out are required\n");
        return 2;
    }
    if (!update.empty()) {
        // The fields are filled by position: content, package, out, version. The first three are
        // all paths, so a swap would still compile.
        const UpdateResult made = PackUpdate({options.content, update, options.out, options.version});
        if (!made.ok()) {
            std::fprintf(stderr, "tessel-pack: %s\n", made.error.c_str());
            return 1;
        }
        std::printf("tessel-pack: resources %s, %zu changed archives written to %s\n",
                    options.version.c_str(), made.changed.size(), options.out.string().c_str());
        return 0;
    }
    const Result result = Pack(options);
    if (!result.ok()) {
        std::fprintf(stderr, "tessel-pack: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("tessel-pack: %d archives written to %s\n", result.archives, options.out.string().c_str());
    return 0;
}

}  // namespace TesselPack
