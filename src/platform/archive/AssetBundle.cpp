/*
 * Opens zip containers that carry a JSON index, hands out their assets by name, and writes
 * containers of the same layout. Opening from a path or from memory runs ReadIndex, which fills a
 * row list and a name lookup, or the open fails with a logged warning. LoadAsset then goes from
 * name to row, returns the asset it already handed out if that is still alive, and otherwise reads
 * the entry and passes its bytes to the loader registered for the row's kind. A non-null archive_
 * marks a bundle as open; Unload clears it, after which loads return null. The async requests only
 * carry arguments until their Complete runs the same synchronous calls.
 */
#include "platform/archive/AssetBundle.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zip.h>

#include <fstream>
#include <set>
#include <system_error>

#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "platform/text/JsonParse.h"
#include "platform/time/Time.h"

namespace Engine {

namespace {

// Goes up once a zip handle is stored in a bundle and down when Unload discards that handle, so
// failed opens balance out too.
int gOpen = 0;

// The bytes of entry `index`, read to its end so the container's checksum is tested.
bool ReadIndexEntry(zip* archive, zip_uint64_t index, std::string& out, uint64_t limit) {
    // The declared size is checked against the limit before anything is allocated, so an oversized
    // entry costs no memory. An entry whose size is not recorded is refused.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > limit)
        return false;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return false;
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_uint64_t got = 0;
    bool ok = true;
    // One read may return fewer bytes than asked for, so the loop goes on from `got`. An end of
    // data or an error before the declared size counts as failure.
    while (ok && got < st.size) {
        const zip_int64_t n = zip_fread(file, bytes.data() + got, st.size - got);
        if (n <= 0)
            ok = false;
        else
            got += static_cast<zip_uint64_t>(n);
    }
    // For a 5-byte entry the loop stops at 5, and this sixth read has to return 0. It also runs
    // for an empty entry, where the loop does nothing.
    char extra;
    if (ok && zip_fread(file, &extra, 1) != 0)  // longer than declared, or a bad checksum
        ok = false;
    zip_fclose(file);
    // `out` is written only on success; after a failure the caller's string is as it was.
    if (ok)
        out = std::move(bytes);
    return ok;
}

// A missing member and one that is not a string both give an empty text, which ReadIndex treats as
// absent. The explicit length keeps any zero bytes inside the text.
std::string TextMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::Open(zip* archive, std::string name, std::string bytes) {
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->archive_ = archive;
    bundle->memory_ = std::move(bytes);
    bundle->name_ = std::move(name);
    // Counted before the index is read, because the failure path below calls Unload, which counts
    // down again.
    ++gOpen;
    std::string error;
    if (!bundle->ReadIndex(error)) {
        Logger::Instance().Warning("AssetBundle: " + bundle->name_ + ": " + error);
        bundle->Unload(false);
        return nullptr;
    }
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& location) {
    // A file inside the installed package ("jar:file://...!/assets/...") is read from there.
    const std::filesystem::path path = Application::LocalFilePath(location.string());
    int code = 0;
    // An empty local path skips the open and ends in the same warning as a file that cannot be
    // opened.
    zip* archive = path.empty() ? nullptr : zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        Logger::Instance().Warning("AssetBundle: cannot open " + location.string());
        return nullptr;
    }
    return Open(archive, path.filename().string(), {});
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes) {
    // The source reads the buffer the bundle keeps; moving a std::string keeps
    // its heap buffer, and a short buffer is no zip anyway.
    std::shared_ptr<AssetBundle> holder(new AssetBundle());
    // The bytes must be in their final place before the source takes their address, since the
    // source does not copy them.
    holder->memory_ = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(holder->memory_.data(), holder->memory_.size(), 0, &error);
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // A source passes to the archive only when the open succeeds; after a failure it still
        // belongs to this function.
        if (source)
            zip_source_free(source);
        Logger::Instance().Warning("AssetBundle: memory: not an archive");
        return nullptr;
    }
    holder->archive_ = archive;
    holder->name_ = "memory";
    ++gOpen;
    std::string why;
    if (!holder->ReadIndex(why)) {
        Logger::Instance().Warning("AssetBundle: memory: " + why);
        holder->Unload(false);
        return nullptr;
    }
    return holder;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::filesystem::path path) {
    return std::make_shared<AssetBundleCreateRequest>(std::move(path), std::string(), false);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::string bytes) {
    return std::make_shared<AssetBundleCreateRequest>(std::filesystem::path(), std::move(bytes), true);
}

int AssetBundle::OpenCount() {
    return gOpen;
}

AssetBundle::~AssetBundle() {
    Unload(false);
}

// Stops at the first fault and leaves earlier rows in place, so a bundle that fails here is not
// usable; both callers unload and drop it.
bool AssetBundle::ReadIndex(std::string& error) {
    const zip_int64_t at = zip_name_locate(archive_, kArchiveIndexEntry, 0);
    std::string text;
    if (at < 0 || !ReadIndexEntry(archive_, static_cast<zip_uint64_t>(at), text, kArchiveMaxIndexBytes)) {
        error = "no readable index";
        return false;
    }
    rapidjson::Document doc;
    if (!JsonParse(doc, text) || !doc.IsObject()) {
        error = "the index is not a JSON object";
        return false;
    }
    if (TextMember(doc, "format") != kArchiveFormat) {
        error = "not a tessel archive";
        return false;
    }
    auto version = doc.FindMember("version");
    // Accepts whole numbers from 1 up to the current format version; a version written as text is
    // refused.
    if (version == doc.MemberEnd() || !version->value.IsInt() || version->value.GetInt() < 1 ||
        version->value.GetInt() > kArchiveFormatVersion) {
        error = "unsupported archive version";
        return false;
    }
    auto assets = doc.FindMember("assets");
    if (assets == doc.MemberEnd() || !assets->value.IsArray()) {
        error = "the index has no asset list";
        return false;
    }
    for (const auto& row : assets->value.GetArray()) {
        if (!row.IsObject()) {
            error = "an index row is not an object";
            return false;
        }
        AssetEntry entry{TextMember(row, "name"), TextMember(row, "kind"), TextMember(row, "entry")};
        if (entry.name.empty() || entry.kind.empty() || entry.entry.empty()) {
            error = "an index row lacks its name, kind or entry";
            return false;
        }
        if (byName_.count(entry.name)) {
            error = "the asset name \"" + entry.name + "\" appears twice";
            return false;
        }
        // The size before the push is the position the row is about to get: the first row maps to
        // 0, the second to 1. The name is also copied here before the row is moved away.
        byName_.emplace(entry.name, entries_.size());
        entries_.push_back(std::move(entry));
    }
    return true;
}

bool AssetBundle::Contains(std::string_view name) const {
    return archive_ && byName_.find(name) != byName_.end();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& e : entries_)
        names.push_back(e.name);
    return names;
}

// Takes the entry's name inside the container, not the asset's name; LoadAsset translates one into
// the other through the row.
bool AssetBundle::ReadEntry(std::string_view entry, std::string& out, uint64_t limit) const {
    if (!archive_)
        return false;
    // The lookup needs a zero-terminated name, which a string_view does not promise, hence the
    // copy.
    const zip_int64_t at = zip_name_locate(archive_, std::string(entry).c_str(), 0);
    return at >= 0 && ReadIndexEntry(archive_, static_cast<zip_uint64_t>(at), out, limit);
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name) {
    if (!archive_)
        return nullptr;
    auto row = byName_.find(name);
    if (row == byName_.end())
        return nullptr;
    // The cache holds weak references, so it keeps no asset in memory. An asset that was dropped,
    // or unloaded on its own, is read again and comes back as a new object.
    if (auto it = loaded_.find(name); it != loaded_.end()) {
        if (auto live = it->second.lock(); live && live->IsAlive())
            return live;
    }
    const AssetEntry& entry = entries_[row->second];
    const AssetKinds::Loader* loader = AssetKinds::Find(entry.kind);
    if (!loader) {
        Logger::Instance().Warning("AssetBundle: " + name_ + ": " + entry.name + ": unknown kind \"" +
                                   entry.kind + "\"");
        return nullptr;
    }
    std::string bytes;
    if (!ReadEntry(entry.entry, bytes)) {
        Logger::Instance().Warning("AssetBundle: " + name_ + ": " + entry.name + ": entry unreadable");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<Asset> asset = (*loader)(entry, std::move(bytes), *this, error);
    if (!asset) {
        Logger::Instance().Warning("AssetBundle: " + name_ + ": " + entry.name + ": " + error);
        return nullptr;
    }
    // Recorded before the siblings are bound, because binding may load other assets from this
    // bundle. If A names B and B names A, loading B asks for A, finds it here and stops; otherwise
    // the two would load each other without end.
    loaded_[entry.name] = asset;
    asset->BindSiblings(*this);
    return asset;
}

// Results follow index order. Assets that fail to load are left out, so the list can be shorter
// than the index, and it is empty once the bundle is unloaded.
std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets() {
    std::vector<std::shared_ptr<Asset>> all;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const std::string name =
            entries_[i].name;  // a loader may not add rows, but keep the copy cheap and safe
        if (auto asset = LoadAsset(name))
            all.push_back(std::move(asset));
    }
    return all;
}

// shared_from_this requires that a shared_ptr already owns the bundle, which holds for those
// returned by the open functions.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string name) {
    return std::make_shared<AssetBundleRequest>(shared_from_this(), std::move(name), false);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync() {
    return std::make_shared<AssetBundleRequest>(shared_from_this(), std::string(), true);
}

// May be called repeatedly, and the destructor does so: the handle is discarded and counted down
// only once. With false, assets already handed out stay usable, but the bundle forgets them, so a
// later call with true no longer reaches them.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) {
        for (auto& [name, weak] : loaded_) {
            if (auto live = weak.lock())
                live->Unload();
        }
    }
    loaded_.clear();
    if (archive_) {
        // Has to come before memory_ is released, as an archive opened from memory still reads
        // from that buffer.
        zip_discard(archive_);
        archive_ = nullptr;
        --gOpen;
    }
    std::string().swap(memory_);
}

void AssetBundleCreateRequest::Complete() {
    // The memory path gives bytes_ away, so the request can open its buffer only once.
    bundle_ = fromMemory_ ? AssetBundle::LoadFromMemory(std::move(bytes_)) : AssetBundle::LoadFromFile(path_);
}

void AssetBundleRequest::Complete() {
    if (all_)
        all_assets_ = bundle_->LoadAllAssets();
    else
        asset_ = bundle_->LoadAsset(name_);
}

// Returns an empty string on success and an error text otherwise. The whole index is built before
// the disk is touched, so an empty or repeated name leaves an existing file at `path` untouched.
std::string WriteArchive(const std::filesystem::path& path, const std::vector<ArchiveAsset>& assets) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("format");
    writer.String(kArchiveFormat);
    writer.Key("version");
    writer.Int(kArchiveFormatVersion);
    writer.Key("assets");
    writer.StartArray();
    std::set<std::string> names;
    for (const auto& a : assets) {
        if (a.name.empty() || !names.insert(a.name).second)
            return "asset name empty or repeated: \"" + a.name + "\"";
        writer.StartObject();
        writer.Key("name");
        writer.String(a.name.c_str(), static_cast<rapidjson::SizeType>(a.name.size()));
        writer.Key("kind");
        writer.String(a.kind.c_str(), static_cast<rapidjson::SizeType>(a.kind.size()));
        writer.Key("entry");
        // Asset "hat" is stored as entry "a/hat". The adding loop further down builds the same
        // name again, and the two must agree or the reader will not find the bytes.
        const std::string entry = "a/" + a.name;
        writer.String(entry.c_str(), static_cast<rapidjson::SizeType>(entry.size()));
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    const std::string index(buffer.GetString(), buffer.GetSize());

    std::error_code ec;
    std::filesystem::remove(path, ec);
    int code = 0;
    zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return "cannot create " + path.string();
    auto add = [&](const std::string& entry, const std::string& bytes) {
        // The source refers to the bytes without copying them, and they are read only when the
        // archive is closed. Both `index` and the caller's assets must therefore outlive
        // zip_close.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source)
            return false;
        const zip_int64_t at =
            zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // A successful add gives the source to the archive; only a failed one leaves it to be
        // freed here.
        if (at < 0) {
            zip_source_free(source);
            return false;
        }
        // 1980-01-03, just after the earliest time the container stores: the same input gives the same bytes.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(at), 315705600, 0);
        return true;
    };
    bool ok = add(kArchiveIndexEntry, index);
    for (const auto& a : assets) {
        if (!ok)
            break;
        ok = add("a/" + a.name, a.bytes);
    }
    if (!ok) {
        zip_discard(archive);
        return "cannot add entries to " + path.string();
    }
    // The file is actually written here. A failed close leaves the handle open, so its error text
    // is copied before the discard frees it.
    if (zip_close(archive) != 0) {
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        return "cannot write " + path.string() + ": " + why;
    }
    return {};
}

}  // namespace Engine
