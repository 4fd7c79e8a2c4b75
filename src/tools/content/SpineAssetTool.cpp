// The content tool's operations. The text cuts scan the export text for
// member spans (JsonSpans below); everything that names a file goes through
// ComposeUnder, which holds a composed target to the caller's folder.
#include "tools/content/SpineAssetTool.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/paths/SafePath.h"
#include "platform/log/Logger.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/Texture.h"
#include "platform/text/AsciiCase.h"
#include "resources/files/FileTool.h"
#include "resources/json/JsonUtilityTool.h"

namespace fs = std::filesystem;

namespace TesselFrameWork {

namespace {

using Spine::JsonValue;

// ---- Member spans of a JSON text. Positions index the text; every scan
// stops at the text's end, so malformed text gives no span, never a read past it.

constexpr size_t kNone = std::string::npos;

// The whitespace JSON allows between tokens. StripWhitespace drops the same set, so a change here
// alters both the span scan and the text that the listings load.
bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Returns text.size() when only spaces remain, so a caller must compare the result with the size
// before reading the character there.
size_t SkipSpace(std::string_view text, size_t pos) {
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    return pos;
}

// One past the closing quote of the string opening at pos.
size_t StringEnd(std::string_view text, size_t pos) {
    // Expects the opening quote at pos and starts behind it. A backslash skips the character after
    // it, so an escaped quote does not close the string. A backslash as the last character moves
    // the index past the end and gives kNone.
    for (size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return kNone;
}

// One past the value starting at pos (after spaces).
size_t ValueEnd(std::string_view text, size_t pos) {
    pos = SkipSpace(text, pos);
    if (pos >= text.size())
        return kNone;
    const char c = text[pos];
    if (c == '"')
        return StringEnd(text, pos);
    if (c == '{' || c == '[') {
        // Braces and brackets share one depth, and their kinds are not paired; the value ends
        // where the depth returns to zero. For [1,[2]] at position 0 the depth goes 1, 2, 1, 0 and
        // the result is 7.
        size_t depth = 0;
        for (size_t i = pos; i < text.size();) {
            const char d = text[i];
            // Strings are jumped whole, because a bracket inside a name such as "arm}" must not
            // change the depth.
            if (d == '"') {
                i = StringEnd(text, i);
                if (i == kNone)
                    return kNone;
                continue;
            }
            if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                if (--depth == 0)
                    return i + 1;
            }
            ++i;
        }
        return kNone;
    }
    // A number, true, false or null runs up to the next delimiter or space; its spelling is not
    // checked. Zero length means a delimiter stands where a value belongs, as in {"a":}, and
    // counts as malformed.
    size_t i = pos;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !IsSpace(text[i]))
        ++i;
    return i == pos ? kNone : i;
}

// One piece of a scanned text. The offsets and the key view refer to that text and become stale
// once it is edited, so whatever is needed from a span must be copied before a cut.
struct Span {
    size_t start = 0;       // the member's opening quote, or the element's first character
    size_t valueStart = 0;  // the value's first character
    size_t end = 0;         // one past the value
    std::string_view key;   // the raw text between the key's quotes (members only)
};

// The members of the object opening at pos, or none when malformed.
std::optional<std::vector<Span>> Members(std::string_view text, size_t pos) {
    if (pos >= text.size() || text[pos] != '{')
        return std::nullopt;
    std::vector<Span> spans;
    size_t i = SkipSpace(text, pos + 1);
    if (i < text.size() && text[i] == '}')
        return spans;
    while (true) {
        // Each round reads a key, a colon and a value, then requires a comma or the closing brace.
        // A comma must lead to another key, so {"a":1,} gives none instead of one member.
        i = SkipSpace(text, i);
        if (i >= text.size() || text[i] != '"')
            return std::nullopt;
        Span span;
        span.start = i;
        const size_t keyEnd = StringEnd(text, i);
        if (keyEnd == kNone)
            return std::nullopt;
        // keyEnd lies one past the closing quote, so two quotes come off the length: for "ab"
        // opening at 4, keyEnd is 8 and the key is the 8 - 4 - 2 = 2 characters from 5. Escapes
        // stay undecoded.
        span.key = text.substr(i + 1, keyEnd - i - 2);
        i = SkipSpace(text, keyEnd);
        if (i >= text.size() || text[i] != ':')
            return std::nullopt;
        span.valueStart = SkipSpace(text, i + 1);
        span.end = ValueEnd(text, span.valueStart);
        if (span.end == kNone)
            return std::nullopt;
        spans.push_back(span);
        i = SkipSpace(text, span.end);
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < text.size() && text[i] == '}')
            return spans;
        return std::nullopt;
    }
}

// The elements of the array opening at pos, or none when malformed.
std::optional<std::vector<Span>> Elements(std::string_view text, size_t pos) {
    if (pos >= text.size() || text[pos] != '[')
        return std::nullopt;
    std::vector<Span> spans;
    size_t i = SkipSpace(text, pos + 1);
    if (i < text.size() && text[i] == ']')
        return spans;
    while (true) {
        Span span;
        // An element has no key, so both starts coincide and the key stays empty. In [1,] the
        // second round starts at the bracket, where ValueEnd finds no value, and the whole array
        // is rejected.
        span.start = span.valueStart = SkipSpace(text, i);
        span.end = ValueEnd(text, span.start);
        if (span.end == kNone)
            return std::nullopt;
        spans.push_back(span);
        i = SkipSpace(text, span.end);
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < text.size() && text[i] == ']')
            return spans;
        return std::nullopt;
    }
}

// The first top-level member of that (raw) name.
std::optional<Span> RootMember(std::string_view text, std::string_view name) {
    // The whole root object is scanned before the search, so damage after the wanted member also
    // gives none. The comparison uses the raw key text: a name spelled with escapes in the file
    // does not match its plain form.
    const auto members = Members(text, SkipSpace(text, 0));
    if (!members)
        return std::nullopt;
    for (const Span& member : *members) {
        if (member.key == name)
            return member;
    }
    return std::nullopt;
}

// Cuts [first.start, closing bracket of the container) out of the text.
void CutInner(std::string& text, const std::vector<Span>& inner, const Span& container) {
    // The list must not be empty. In {"a":[1,2],"b":0} the first element starts at 6 and the
    // container ends at 10, so the characters 6 to 8 go and {"a":[],"b":0} remains. The emptied
    // container stays a valid member.
    const size_t from = inner.front().start;
    const size_t to = container.end - 1;  // the container's closing bracket stays
    text.erase(from, to - from);
}

// Cuts the pieces of the top-level member `name` (an object's members, or an
// array's elements) out of `data.json`, each the exact text of its span;
// `parsed` is how many the parsed root holds there, and `nameOf` names piece
// i (namesMatch: the spans and the parsed entries correspond one to one).
template <class NameOf>
std::vector<SpineAssetData> CutPieces(SpineAssetData& data, std::string_view name, bool elements,
                                      size_t parsed, const NameOf& nameOf) {
    // An object's piece keeps its key, as in "run":{...} without outer braces, while an array's
    // piece is the bare element. When the member is absent, malformed or empty, no pieces come
    // back and data.json is unchanged.
    std::vector<SpineAssetData> pieces;
    const auto member = RootMember(data.json, name);
    if (!member)
        return pieces;
    const auto inner =
        elements ? Elements(data.json, member->valueStart) : Members(data.json, member->valueStart);
    if (!inner || inner->empty())
        return pieces;
    // With differing counts, index i need not mean the same entry in the text and in the parsed
    // list, so nameOf must not index the parsed list then. SplitAnimations falls back to the raw
    // key and SplitSkins to an empty name.
    const bool namesMatch = inner->size() == parsed;
    for (size_t i = 0; i < inner->size(); ++i) {
        const Span& span = (*inner)[i];
        SpineAssetData piece;
        nameOf(piece, i, span, namesMatch);
        piece.json = data.json.substr(span.start, span.end - span.start);
        pieces.push_back(std::move(piece));
    }
    // The cut comes last because the spans index data.json and their keys view its characters;
    // erasing earlier would shift or invalidate the pieces still to be copied.
    CutInner(data.json, *inner, *member);
    return pieces;
}

// ---- Files.

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // Trailing separators of either kind are dropped first, so "a//" and "b" give "a/b", and a
    // lone "/" gives "/b".
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    path += '/';
    path += name;
    return path;
}

std::string FolderOf(std::string_view path) {
    // Both separators count, on every platform. A bare file name gives ".", so the result can be
    // handed to the directory functions, and the last separator itself is not part of the folder.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? std::string(".") : std::string(path.substr(0, cut));
}

std::string FileNameOf(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool IsDirectory(const std::string& path) {
    // The error_code overload makes a failed lookup read as "not a directory" instead of throwing.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// Walk order: a folder's own files first (by name), then its sub-folders (by name).
bool WalkOrder(const std::string& a, const std::string& b) {
    // Compares part by part and moves on only while both parts are equal folders, so one index
    // fits both strings. "z.json" sorts before "a/b.json", because a file precedes a folder at the
    // same level, and "a/b.json" before "b/a.json". Equal paths give false, as std::sort requires.
    size_t i = 0;
    while (true) {
        const size_t endA = a.find('/', i);
        const size_t endB = b.find('/', i);
        const std::string_view partA =
            std::string_view(a).substr(i, endA == std::string::npos ? endA : endA - i);
        const std::string_view partB =
            std::string_view(b).substr(i, endB == std::string::npos ? endB : endB - i);
        const bool fileA = endA == std::string::npos;
        const bool fileB = endB == std::string::npos;
        if (partA != partB || fileA || fileB) {
            if (fileA != fileB)
                return fileA;
            return partA < partB;
        }
        i = endA + 1;
    }
}

// The regular files below (or directly in) a folder whose names end with the
// suffix, as folder + "/" + relative path, in walk order.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view suffix, bool recursive) {
    std::vector<std::string> relative;
    std::vector<std::string> files;
    if (!IsDirectory(folder))
        return files;
    // An iteration error ends the walk without throwing, and the files found up to then are still
    // returned. A folder that denies access is passed over.
    std::error_code ec;
    const fs::path root(folder);
    auto visit = [&](const fs::directory_entry& entry) {
        std::error_code fileEc;
        if (!entry.is_regular_file(fileEc))
            return;
        const std::string name = entry.path().filename().string();
        // The suffix is compared byte for byte, so ".json" does not match a file ending in
        // ".JSON".
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return;
        // The generic form uses "/" on every platform, which WalkOrder needs in order to split the
        // path into its parts.
        relative.push_back(entry.path().lexically_relative(root).generic_string());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec))
            visit(*it);
    } else {
        for (fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            visit(*it);
    }
    // Directory iteration has no specified order. The callers that keep the first or the last of
    // several files depend on this sort for a repeatable choice.
    std::sort(relative.begin(), relative.end(), WalkOrder);
    for (const std::string& path : relative)
        files.push_back(JoinPath(folder, path));
    return files;
}

// Files of the suffix in directory and in each of its folders up to the root
// (every file below the root when both are the same folder).
std::vector<std::string> AlongThePath(const std::string& directory, const std::string& rootDirectory,
                                      std::string_view suffix) {
    std::vector<std::string> files;
    // Walks the whole root and keeps the files whose folder is an ancestor of directory or
    // directory itself. With root "r" and directory "r/a/b", files directly in r, r/a and r/a/b
    // pass and those in r/a/c do not. The test is textual, so directory must be spelled as a
    // continuation of the root.
    for (std::string& file : ListFiles(rootDirectory, suffix, true)) {
        if (directory == rootDirectory || SpineAssetTool::IsChildPath(FolderOf(file), directory))
            files.push_back(std::move(file));
    }
    return files;
}

std::string StemOf(std::string_view fileName, std::string_view extension) {
    // Removes exactly the given extension and leaves other names whole. This handles double
    // extensions: "hero.atlas.txt" less ".atlas.txt" is "hero", where WithoutExtension would give
    // "hero.atlas".
    std::string name(fileName);
    if (name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return name;
}

std::string WithoutExtension(std::string_view fileName) {
    // Cuts at the last dot only, and a name without a dot comes back whole.
    const size_t dot = fileName.find_last_of('.');
    return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

// directory + "/" + relative when the target stays under the directory.
std::optional<std::string> ComposeUnder(const std::string& directory, const std::string& relative) {
    // The first check looks at the text alone and works even if the directory does not exist yet.
    // An empty normal form is refused too, since it would name the directory itself and not a file
    // in it.
    const RelativePath normal = SafePath::NormalizeRelative(relative);
    if (!normal.ok() || normal.text.empty()) {
        Engine::Logger::Instance().Error("content tool: refused \"" + relative + "\" under \"" + directory +
                                         "\": " + PathErrorText(normal.error));
        return std::nullopt;
    }
    // A directory that exists gets the second check, which resolves the target under it; one that
    // does not exist has nothing on disk to resolve against.
    if (IsDirectory(directory)) {
        const ResolvedPath resolved = SafePath::ResolveUnder(directory, normal.text);
        if (!resolved.ok()) {
            Engine::Logger::Instance().Error("content tool: refused \"" + relative + "\" under \"" +
                                             directory + "\": " + PathErrorText(resolved.error));
            return std::nullopt;
        }
    }
    return JoinPath(directory, relative);
}

// The longest file name the usual file systems hold, in bytes.
constexpr size_t kLongestFileName = 255;

bool RefuseSegment(std::string_view what, std::string_view segment) {
    // Returns true to refuse, and the reason is already logged, so callers just give up. They pass
    // the file name with its extension, so that the length limit covers the suffix: 250 bytes plus
    // ".json" make 255 and pass, 251 do not.
    if (!SpineAssetTool::IsSafeSegment(segment)) {
        Engine::Logger::Instance().Error("content tool: refused the " + std::string(what) + " \"" +
                                         std::string(segment) + "\" as a file name");
        return true;
    }
    if (segment.size() > kLongestFileName) {
        Engine::Logger::Instance().Error("content tool: refused the " + std::string(what) + " \"" +
                                         std::string(segment) + "\": " + std::to_string(segment.size()) +
                                         " bytes, longer than the " + std::to_string(kLongestFileName) +
                                         " a file name may hold");
        return true;
    }
    return false;
}

// ---- Parsed values.

std::unique_ptr<JsonValue> ParseOrThrow(const std::string& text, std::string_view what) {
    // A null result from the parser becomes an exception here, so the callers can use the returned
    // root without a test.
    auto value = Spine::Json::Deserialize(text);
    if (!value)
        throw std::runtime_error("content tool: " + std::string(what) + " is not JSON");
    return value;
}

// Returns the first member of that key, or null for a missing key or a value that is not an
// object. The pointer aims into the member list, so adding or removing members can invalidate it.
JsonValue* MutableMember(JsonValue& object, std::string_view key) {
    if (!object.IsObject())
        return nullptr;
    for (auto& member : object.object) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

const std::string* StringMember(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Get(key);
    return value && value->IsString() ? &value->string : nullptr;
}

// The name of a list entry: the text itself, or its "name" member.
const std::string* EntryName(const JsonValue& entry) {
    if (entry.IsString())
        return &entry.string;
    return StringMember(entry, "name");
}

bool IsIntegral(const JsonValue& value) {
    // The bound is 2 to the 31st, so a value that passes converts to an int or, once tested as
    // non-negative, to a size_t without overflow. NaN and the infinities fail before the rounding
    // test.
    return value.IsNumber() && std::isfinite(value.number) && std::floor(value.number) == value.number &&
           std::fabs(value.number) < 2147483648.0f;
}

void WriteValue(rapidjson::Writer<rapidjson::StringBuffer>& writer, const JsonValue& value) {
    switch (value.type) {
        case JsonValue::Type::Null:
            writer.Null();
            break;
        case JsonValue::Type::Bool:
            writer.Bool(value.boolean);
            break;
        case JsonValue::Type::Number:
            // The float's own text is written raw, because widening it to double first would print
            // 0.1 as 0.10000000149011612. JSON has no form for NaN or infinity, so those become
            // null.
            if (std::isfinite(value.number)) {
                const std::string text = JsonDetail::FloatText(value.number);
                writer.RawValue(text.data(), text.size(), rapidjson::kNumberType);
            } else {
                writer.Null();
            }
            break;
        case JsonValue::Type::String:
            writer.String(value.string.data(), static_cast<rapidjson::SizeType>(value.string.size()));
            break;
        case JsonValue::Type::Array:
            writer.StartArray();
            for (const JsonValue& item : value.array)
                WriteValue(writer, item);
            writer.EndArray();
            break;
        case JsonValue::Type::Object:
            writer.StartObject();
            for (const auto& member : value.object) {
                writer.Key(member.first.data(), static_cast<rapidjson::SizeType>(member.first.size()));
                WriteValue(writer, member.second);
            }
            writer.EndObject();
            break;
    }
}

// The bytes of an atlas page's picture; nullopt, logged, when it cannot be read.
std::optional<std::vector<uint8_t>> ReadPicture(const std::string& path) {
    // Turns a read failure into an empty result so that one unreadable picture does not end a
    // whole run: CheckAtlas passes over it, and CopyAtlas goes on but reports failure.
    try {
        return FileTool::ReadBytes(path);
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error("content tool: cannot read the picture \"" + path +
                                         "\": " + e.what());
        return std::nullopt;
    }
}

}  // namespace

// ---- Paths and texts.

bool SpineAssetTool::IsChildPath(std::string_view parentPath, std::string_view path) {
    // Compares whole path parts, with either separator, so "a/b" is a parent of "a/b/c" but not of
    // "a/bc". A path counts as its own child. Dots are not resolved, and a trailing separator adds
    // an empty last part that must match as well.
    auto parts = [](std::string_view text) {
        std::vector<std::string_view> out;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '/' || text[i] == '\\') {
                out.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        return out;
    };
    const auto parent = parts(parentPath);
    const auto child = parts(path);
    if (child.size() < parent.size())
        return false;
    return std::equal(parent.begin(), parent.end(), child.begin());
}

bool SpineAssetTool::IsPackJson(std::string_view json) {
    return json.find("\"stripWhitespaceX\"") != std::string_view::npos;
}

bool SpineAssetTool::IsSpineJson(std::string_view json) {
    // The quoted key has 10 characters, so within the first 15 it must begin at offset 5 or
    // earlier. That holds for {"skeleton": at the start of a stripped file, but not for a key
    // further in.
    return json.substr(0, 15).find("\"skeleton\"") != std::string_view::npos;
}

std::string SpineAssetTool::StripWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Quoting is not tracked, so whitespace inside strings goes as well: the name "left arm"
    // becomes "leftarm".
    for (char c : text) {
        if (!IsSpace(c))
            out += c;
    }
    return out;
}

std::map<std::string, std::string> SpineAssetTool::ParseMappingLines(std::string_view text) {
    std::map<std::string, std::string> mapping;
    size_t start = 0;
    // The bound includes text.size(), so a last line without a line break is still read. The empty
    // line after a final break has no comma and adds nothing.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t comma = line.find(',');
        if (comma != std::string_view::npos) {
            std::string_view value = line.substr(comma + 1);
            value = value.substr(0, value.find(','));  // text after a second comma is dropped
            // emplace keeps an existing entry, so the first line of a repeated key wins. For
            // "a,b,c" the entry is a to b, and a line such as "a," maps a to an empty text.
            mapping.emplace(std::string(line.substr(0, comma)), std::string(value));
        }
        start = end + 1;
    }
    return mapping;
}

bool SpineAssetTool::IsSafeSegment(std::string_view segment) {
    // Accepts one plain path component. Separators would add folders and the dot names would move
    // between them; a colon can mark a drive or a stream on Windows, and a zero byte would end the
    // name early in C file calls.
    return !segment.empty() && segment != "." && segment != ".." &&
           segment.find_first_of("/\\:") == std::string_view::npos &&
           segment.find('\0') == std::string_view::npos;
}

std::string SpineAssetTool::ToJson(const JsonValue& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    WriteValue(writer, value);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// ---- Listings.

std::vector<SpineAssetData> SpineAssetTool::GetSpineAssetDatas(const std::string& directory,
                                                               const std::string& rootDirectory) {
    std::vector<SpineAssetData> datas;
    if (!IsDirectory(directory))
        return datas;
    for (const std::string& file : AlongThePath(directory, rootDirectory, ".json")) {
        SpineAssetData data;
        data.path = FolderOf(file);
        data.name = StemOf(FileNameOf(file), ".json");
        // The text is stripped before anything looks at it, and the filter in
        // GetSpineAtlasPackDatas and the later cuts work on this stripped form, not on the file's
        // bytes.
        data.json = StripWhitespace(FileTool::ReadStr(file));
        datas.push_back(std::move(data));
    }
    return datas;
}

std::vector<SpineAssetData> SpineAssetTool::GetSpineAtlasPackDatas(const std::string& directory,
                                                                   const std::string& rootDirectory) {
    std::vector<SpineAssetData> datas = GetSpineAssetDatas(directory, rootDirectory);
    // Filters after loading: every .json along the path is read, and those without the pack
    // setting's key are dropped. The order of the rest is kept.
    std::erase_if(datas, [](const SpineAssetData& data) { return !IsPackJson(data.json); });
    return datas;
}

std::map<std::string, SpineAssetData> SpineAssetTool::GetSpineAtlasConstraintDatas(
    const std::string& directory, const std::string& rootDirectory) {
    std::map<std::string, SpineAssetData> datas;
    if (!IsDirectory(directory) || !IsDirectory(rootDirectory))
        return datas;
    for (const std::string& file : AlongThePath(directory, rootDirectory, ".csv")) {
        SpineAssetData data;
        data.path = FolderOf(file);
        data.name = StemOf(FileNameOf(file), ".csv");
        data.json = FileTool::ReadStr(file);
        // The walk visits a folder's own files before its sub-folders, so along one path the file
        // nearest to directory replaces those nearer the root.
        datas[data.name] = std::move(data);  // a file met later replaces one of the same name
    }
    return datas;
}

std::vector<SpineMappingData> SpineAssetTool::GetSpineMappingDatas(const std::string& directory) {
    std::vector<SpineMappingData> datas;
    for (const std::string& file : ListFiles(directory, ".json.txt", true)) {
        SpineMappingData data;
        data.name = StemOf(FileNameOf(file), ".json.txt");
        data.mapping = ParseMappingLines(FileTool::ReadStr(file));
        datas.push_back(std::move(data));
    }
    return datas;
}

std::vector<SpineAtlasData> SpineAssetTool::GetPSDDatas(const std::string& directory) {
    std::vector<SpineAtlasData> datas;
    // The first .csv in walk order whose text begins with "style" is shared by every entry, and
    // the search stops there. Without one, txt stays unset. The .csv search goes into sub-folders,
    // while the .psd files are taken from the directory itself.
    std::optional<std::string> style;
    for (const std::string& file : ListFiles(directory, ".csv", true)) {
        std::string text = FileTool::ReadStr(file);
        if (text.starts_with("style")) {
            style = std::move(text);
            break;
        }
    }
    for (const std::string& file : ListFiles(directory, ".psd", false)) {
        SpineAtlasData data;
        data.name = StemOf(FileNameOf(file), ".psd");
        data.atlas = file;
        data.txt = style;
        datas.push_back(std::move(data));
    }
    return datas;
}

std::vector<SpineAtlasData> SpineAssetTool::GetSpineAtlasDatas(const std::string& directory) {
    std::vector<SpineAtlasData> datas;
    for (const std::string& file : ListFiles(directory, ".atlas.txt", true)) {
        SpineAtlasData data;
        data.name = StemOf(FileNameOf(file), ".atlas.txt");
        data.atlas = file;
        // The pictures are those directly beside the atlas file, keyed by bare name with the path
        // as value. Atlases in one folder therefore list the same pictures.
        for (const std::string& png : ListFiles(FolderOf(file), ".png", false))
            data.textures[StemOf(FileNameOf(png), ".png")] = png;
        datas.push_back(std::move(data));
    }
    return datas;
}

std::map<std::string, std::map<std::string, SpineAtlasData>> SpineAssetTool::GetOriginAtlasDatas(
    const std::string& directory, const std::string& rootDirectory) {
    std::map<std::string, std::map<std::string, SpineAtlasData>> datas;
    if (!IsDirectory(directory) || !IsDirectory(rootDirectory))
        return datas;
    // Of two packs of one file name the shorter path governs (the earlier on a tie).
    std::vector<std::string> chosen;
    for (const std::string& pack : AlongThePath(directory, rootDirectory, ".pack")) {
        // Packs are compared by file name alone, and the length is that of the whole path:
        // "r/x.pack" with 8 characters displaces "r/a/x.pack" with 10. Only a strictly shorter
        // path replaces the earlier one, and it takes over that one's place in the list.
        auto same = std::find_if(chosen.begin(), chosen.end(), [&](const std::string& other) {
            return FileNameOf(other) == FileNameOf(pack);
        });
        if (same == chosen.end())
            chosen.push_back(pack);
        else if (pack.size() < same->size())
            *same = pack;
    }
    for (const std::string& pack : chosen) {
        // Creates the pack's entry even if no picture follows, so a pack without pictures under
        // directory appears with an empty map.
        auto& atlases = datas[pack];
        for (const std::string& picture : ListFiles(FolderOf(pack), ".png", true)) {
            if (!IsChildPath(directory, picture))
                continue;
            const std::string folder = FolderOf(picture);
            std::string name = FileNameOf(folder);
            // The name ends at the first dot, so the folders "body.1" and "body.2" share the entry
            // "body". Its atlas field keeps the folder met first, while the pictures of both are
            // collected.
            name = name.substr(0, name.find('.'));
            auto [it, added] = atlases.try_emplace(name);
            if (added) {
                it->second.name = name;
                it->second.atlas = folder;
            }
            // Keyed by the full path, so pictures of equal name in different folders stay apart.
            // The value is left empty here; CopyAtlas writes the copy's path into that field.
            it->second.textures[picture] = "";
        }
    }
    return datas;
}

std::vector<std::string> SpineAssetTool::CheckAtlas(const SpineAtlasData* atlas) {
    std::vector<std::string> listed;
    if (!atlas)
        return listed;
    // A power of two has a single set bit, so clearing its lowest bit leaves zero: 1024 & 1023 is
    // 0, while 96 & 95 is 64 and gets listed.
    auto notPowerOfTwo = [](int side) { return side > 0 && (side & (side - 1)) != 0; };
    // The map's keys are read as picture paths. A picture that cannot be read or decoded is logged
    // and left out, so an absent path does not show that its sides are powers of two.
    for (const auto& [path, value] : atlas->textures) {
        const std::optional<std::vector<uint8_t>> bytes = ReadPicture(path);
        if (!bytes)
            continue;
        const Engine::DecodedPicture picture = Engine::DecodePicture(*bytes);
        if (!picture.ok) {
            Engine::Logger::Instance().Error("content tool: the picture \"" + path +
                                             "\" does not decode: " + picture.error);
            continue;
        }
        if (notPowerOfTwo(picture.width) || notPowerOfTwo(picture.height))
            listed.push_back(path);
    }
    return listed;
}

// ---- Cuts.

SpineAssetTool::SplitResult SpineAssetTool::Split(SpineAssetData& spine) {
    // Parsed before any cut, because the animation names come from this tree while the pieces come
    // from the text. Text that does not parse, or whose root is not an object, throws and leaves
    // the skeleton unchanged.
    const auto root = ParseOrThrow(spine.json, "the skeleton \"" + spine.name + "\"");
    if (!root->IsObject())
        throw std::runtime_error("content tool: the skeleton \"" + spine.name + "\" is not a JSON object");
    SplitResult result;
    // Cuts spine.json in place, so the model text must be copied afterwards: it is the skeleton
    // with an empty "animations" object. Copied before this call, it would still hold every
    // animation.
    result.animations = SplitAnimations(*root, spine);
    result.model.name = spine.name;
    result.model.json = spine.json;
    return result;
}

std::vector<SpineAssetData> SpineAssetTool::SplitAnimations(const JsonValue& root, SpineAssetData& data) {
    const JsonValue* animations = root.Get("animations");
    if (!animations || !animations->IsObject() || animations->object.empty())
        return {};
    // root must be the parse of data.json as it stands now, since piece i takes its name from
    // parsed member i. The parsed key has its escapes decoded; the raw key used as the fallback
    // does not.
    return CutPieces(data, "animations", false, animations->object.size(),
                     [animations](SpineAssetData& piece, size_t i, const Span& span, bool namesMatch) {
                         piece.name = namesMatch ? animations->object[i].first : std::string(span.key);
                     });
}

std::vector<SpineAssetData> SpineAssetTool::SplitSkins(const JsonValue& root, SpineAssetData& data) {
    const JsonValue* skins = root.Get("skins");
    if (!skins || !skins->IsArray() || skins->array.empty())
        return {};
    return CutPieces(data, "skins", true, skins->array.size(),
                     [skins](SpineAssetData& piece, size_t i, const Span&, bool namesMatch) {
                         std::string skinName;
                         if (namesMatch) {
                             if (const std::string* name = StringMember(skins->array[i], "name"))
                                 skinName = *name;
                         }
                         // The last part becomes the name and the rest the root: "body/arm" gives
                         // "arm" and "body". A skin without a slash has its full name in both
                         // fields. The empty-name test below keeps the erasing loop from running
                         // on a bare "/".
                         const size_t cut = skinName.find_last_of('/');
                         piece.name = cut == std::string::npos ? skinName : skinName.substr(cut + 1);
                         // The folder part: the whole name less every "/" + name.
                         piece.rootName = skinName;
                         const std::string tail = "/" + piece.name;
                         for (size_t at;
                              !piece.name.empty() && (at = piece.rootName.find(tail)) != std::string::npos;)
                             piece.rootName.erase(at, tail.size());
                     });
}

std::string SpineAssetTool::CreateBoneMap(const SpineAssetData& model) {
    const auto root = ParseOrThrow(model.json, "the model \"" + model.name + "\"");
    JsonValue names;
    names.type = JsonValue::Type::Array;
    if (const JsonValue* bones = root->Get("bones"); bones && bones->IsArray()) {
        // A bone without a name still adds an empty text, so an entry's place in this list equals
        // the bone's index in the model. FixSkin reads a bone map by that position.
        for (const JsonValue& bone : bones->array) {
            JsonValue name;
            name.type = JsonValue::Type::String;
            if (const std::string* text = StringMember(bone, "name"))
                name.string = *text;
            names.array.push_back(std::move(name));
        }
    }
    return ToJson(names);
}

std::string SpineAssetTool::CreateBoneRequire(const SpineAssetData& model, const SpineAssetData& skin) {
    const auto modelRoot = ParseOrThrow(model.json, "the model \"" + model.name + "\"");
    const auto skinRoot = ParseOrThrow(skin.json, "the skin \"" + skin.name + "\"");
    // The skin's attachment slots are matched by name against the model's slots, and each match
    // contributes its bone. Parent bones are not followed. The set makes a bone shared by several
    // slots count once.
    std::set<std::string> required;
    const JsonValue* slots = modelRoot->Get("slots");
    if (const JsonValue* attachments = skinRoot->Get("attachments");
        attachments && attachments->IsObject() && slots && slots->IsArray()) {
        for (const auto& slot : attachments->object) {
            for (const JsonValue& entry : slots->array) {
                const std::string* name = StringMember(entry, "name");
                if (name && *name == slot.first) {
                    if (const std::string* bone = StringMember(entry, "bone"))
                        required.insert(*bone);
                    // Slot names are expected to be unique, so the first match ends the search,
                    // even if that slot names no bone.
                    break;
                }
            }
        }
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    if (const JsonValue* bones = modelRoot->Get("bones"); bones && bones->IsArray()) {
        static constexpr const char* kFields[] = {"length", "x",      "y",      "rotation",
                                                  "scaleX", "scaleY", "shearX", "shearY"};
        // Walks the model's bones and not the set, so the output keeps the model's order instead
        // of the alphabetical one. A bone that a slot names but the model does not list is left
        // out.
        for (const JsonValue& bone : bones->array) {
            const std::string* name = StringMember(bone, "name");
            if (!name || !required.contains(*name))
                continue;
            writer.StartObject();
            writer.Key("name");
            writer.String(name->data(), static_cast<rapidjson::SizeType>(name->size()));
            for (const char* field : kFields) {
                // Absent, non-numeric and non-finite fields are omitted, not written as a default,
                // so a reader has to supply its own value for them.
                const JsonValue* value = bone.Get(field);
                if (!value || !value->IsNumber() || !std::isfinite(value->number))
                    continue;
                writer.Key(field);
                // The number as a double read back from its shortest text form.
                writer.Double(std::strtod(JsonDetail::FloatText(value->number).c_str(), nullptr));
            }
            writer.EndObject();
        }
    }
    writer.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void SpineAssetTool::FixSkin(JsonValue& skin, const JsonValue& bones, const JsonValue& slots) {
    const JsonValue* boneMap = skin.Get("boneMap");
    // Rewrites the weighted vertices of the skin's attachments from the skin's own bone numbering
    // to that of bones, matching by name. Vertices can name bones only by position in boneMap, so
    // without that list there is nothing to translate and the call throws.
    JsonValue* target = MutableMember(skin, "skin");
    if (!boneMap || !boneMap->IsArray() || !target || !target->IsObject())
        throw std::runtime_error("FixSkin: the skin file has no \"boneMap\" list or no \"skin\" object");
    // remap[i] is the position in bones of the name at boneMap[i], or -1 if it has none. With the
    // map ["hip","tail"] and the bones ["root","hip"] it becomes {1, -1}. mapNames runs parallel
    // to it for the warnings.
    std::vector<int> remap;
    std::vector<std::string> mapNames;
    for (const JsonValue& entry : boneMap->array) {
        const std::string* name = EntryName(entry);
        mapNames.push_back(name ? *name : std::string());
        int index = -1;
        if (name && bones.IsArray()) {
            for (size_t i = 0; i < bones.array.size(); ++i) {
                const std::string* other = EntryName(bones.array[i]);
                if (other && *other == *name) {
                    index = static_cast<int>(i);
                    break;
                }
            }
        }
        remap.push_back(index);
    }
    JsonValue* attachments = MutableMember(*target, "attachments");
    if (!attachments || !attachments->IsObject())
        return;

    // A finished vertex list that waits to be stored. The pointer leads into the skin's tree and
    // stays valid because the tree is not changed until every attachment has been examined.
    struct Rebuilt {
        JsonValue* vertices;
        JsonValue replacement;
        std::string where;
        std::map<std::string, int> dropped;  // bone name → vertices that lost it
    };
    // Results are collected first and stored in the last loop, so an exception for a later slot or
    // attachment leaves the skin as it was and not half renumbered.
    std::vector<Rebuilt> rebuilt;
    for (auto& slot : attachments->object) {
        const bool known =
            slots.IsArray() && std::any_of(slots.array.begin(), slots.array.end(), [&](auto& e) {
                const std::string* name = EntryName(e);
                return name && *name == slot.first;
            });
        // An unknown slot throws, whereas an unknown bone is only dropped with a warning. If slots
        // is not a list, the first attachment slot already fails here.
        if (!known)
            throw std::runtime_error("Slot not find: " + slot.first);
        if (!slot.second.IsObject())
            continue;
        for (auto& attachment : slot.second.object) {
            JsonValue& map = attachment.second;
            const std::string* type = StringMember(map, "type");
            if (!type)
                continue;
            const std::string where = slot.first + "/" + attachment.first;
            size_t count = 0;
            if (*type == "mesh") {
                const JsonValue* uvs = map.Get("uvs");
                if (!uvs || !uvs->IsArray())
                    continue;
                // count is the number of plain coordinates, two per vertex. The uvs list already
                // holds two numbers per vertex, while a vertexCount has to be doubled below.
                count = uvs->array.size();
            } else if (*type == "boundingbox" || *type == "clipping") {
                const JsonValue* vertexCount = map.Get("vertexCount");
                if (!vertexCount)
                    continue;
                if (!IsIntegral(*vertexCount) || vertexCount->number < 0)
                    throw std::runtime_error("FixSkin: " + where + " has a vertexCount that is not a count");
                count = 2 * static_cast<size_t>(vertexCount->number);
            } else {
                continue;
            }
            JsonValue* vertices = MutableMember(map, "vertices");
            // Exactly count numbers means plain x, y pairs without bone indices, so there is
            // nothing to renumber. A vertex with at least one bone takes 5 or more numbers, which
            // makes weighted lists longer.
            if (count == 0 || !vertices || !vertices->IsArray() || vertices->array.size() == count)
                continue;
            // A weighted mesh: per vertex a bone count, then (bone, x, y, weight) groups.
            Rebuilt entry{vertices, JsonValue(), where, {}};
            entry.replacement.type = JsonValue::Type::Array;
            const auto& in = vertices->array;
            auto& out = entry.replacement.array;
            size_t i = 0;
            for (size_t v = 0; v < count / 2; ++v) {
                if (i >= in.size() || !IsIntegral(in[i]) || in[i].number < 0)
                    throw std::runtime_error("FixSkin: " + where + " has malformed weighted vertices");
                const size_t n = static_cast<size_t>(in[i].number);
                // Dividing the remaining length, not multiplying n by 4, keeps a huge bone count
                // from overflowing. The check above ensures i < in.size(), so the subtraction
                // cannot wrap, and every group read below lies inside the list.
                if (n > (in.size() - i - 1) / 4)
                    throw std::runtime_error("FixSkin: " + where + " has malformed weighted vertices");
                // The number of kept bones is known only after the groups are read, so a
                // placeholder goes in first. It is remembered by index because growing the array
                // can move its elements.
                const size_t countAt = out.size();
                out.emplace_back();
                int kept = 0;
                for (size_t g = 0; g < n; ++g) {
                    const JsonValue& bone = in[i + 1 + 4 * g];
                    if (!IsIntegral(bone) || bone.number < 0 ||
                        bone.number >= static_cast<float>(remap.size()))
                        throw std::runtime_error("FixSkin: " + where + " names a bone outside the bone map");
                    const size_t mapIndex = static_cast<size_t>(bone.number);
                    // The whole group of an unmatched bone goes. With remap {4, -1}, the vertex 2,
                    // 0,5,6,0.75, 1,7,8,0.25 becomes 1, 4,5,6,0.75. A vertex that loses every bone
                    // is written as a single 0, so the vertex count stays right.
                    if (remap[mapIndex] < 0) {
                        ++entry.dropped[mapNames[mapIndex]];
                        continue;
                    }
                    JsonValue index;
                    index.type = JsonValue::Type::Number;
                    index.number = static_cast<float>(remap[mapIndex]);
                    out.push_back(std::move(index));
                    for (size_t k = 2; k <= 4; ++k)
                        out.push_back(in[i + k + 4 * g]);  // x, y and the weight, unrenormalised
                    ++kept;
                }
                out[countAt].type = JsonValue::Type::Number;
                out[countAt].number = static_cast<float>(kept);
                // Steps over the count and its n groups, dropped ones included. After the last
                // vertex i must meet the end exactly; numbers left over mean the list did not have
                // the assumed layout.
                i += 1 + 4 * n;
            }
            if (i != in.size())
                throw std::runtime_error("FixSkin: " + where + " has malformed weighted vertices");
            rebuilt.push_back(std::move(entry));
        }
    }
    for (Rebuilt& entry : rebuilt) {
        *entry.vertices = std::move(entry.replacement);
        for (const auto& [bone, vertices] : entry.dropped) {
            Engine::Logger::Instance().Warning(
                "FixSkin: bone \"" + bone + "\" is not in the model; dropped from " +
                std::to_string(vertices) + " vertices of " + entry.where + " (weights kept as they were)");
        }
    }
}

// ---- Writing.

std::string SpineAssetTool::GetModelName(std::string_view name) {
    // A final "b" marks the back view and is not part of the model's name: "catb" belongs to "cat"
    // and gets turn-back_left, "cat" gets turn-front_left. The bare name "b" gives an empty text,
    // which RefuseSegment then rejects.
    return std::string(name.ends_with("b") ? name.substr(0, name.size() - 1) : name);
}

std::string SpineAssetTool::GetModelTurn(std::string_view name) {
    return name.ends_with("b") ? "turn-back_left" : "turn-front_left";
}

bool SpineAssetTool::WriteModel(const std::string& directory, SpineAssetData& model,
                                const std::string& styleName) {
    const std::string modelName = GetModelName(model.name);
    // Both forms are checked, since the folder uses the shortened name and the file the full one.
    // For "catb" and style "s" the target ends in body_models/s/cat/turn-back_left/catb.json.
    if (RefuseSegment("model name", modelName) || RefuseSegment("model", model.name + ".json"))
        return false;
    const auto target =
        ComposeUnder(directory, "resources/data/body_models/" + styleName + "/" + modelName + "/" +
                                    GetModelTurn(model.name) + "/" + model.name + ".json");
    if (!target)
        return false;
    // CopyAtlas takes its target folder from output and refuses a record where it is empty, so the
    // model or animation has to go through its write method first.
    model.output = *target;
    return Write(*target, model.json);
}

bool SpineAssetTool::WriteAnimation(const std::string& directory, const std::string& modelName,
                                    SpineAssetData& animation, const std::string& folderName,
                                    const std::string& styleName) {
    const size_t cut = animation.name.find_last_of('/');
    // Only the part after the last slash names the folder and the file: "move/run" is stored as
    // run/run.json. The turn folder comes from the full model name, because GetModelName has
    // already removed the "b" that decides it.
    const std::string last = cut == std::string::npos ? animation.name : animation.name.substr(cut + 1);
    const std::string model = GetModelName(modelName);
    if (RefuseSegment("model name", model) || RefuseSegment("animation name", last) ||
        RefuseSegment("animation file", last + ".json"))
        return false;
    const auto target =
        ComposeUnder(directory, "resources/data/" + folderName + "/" + styleName + "/" + model + "/" +
                                    GetModelTurn(modelName) + "/" + last + "/" + last + ".json");
    if (!target)
        return false;
    animation.output = *target;
    return Write(*target, animation.json);
}

bool SpineAssetTool::Write(const std::string& path, std::string_view text, std::string_view encoding) {
    // Case and hyphens are ignored, so "UTF-8" and "utf8" both pass, as does an empty encoding.
    // The text is handed on without conversion; any other encoding is logged and nothing is
    // written.
    std::string name = Engine::AsciiLower(encoding);
    std::erase(name, '-');
    if (!name.empty() && name != "utf8") {
        Engine::Logger::Instance().Error("content tool: the encoding \"" + std::string(encoding) +
                                         "\" is not supported; \"" + path + "\" not written");
        return false;
    }
    return Write(path, text);
}

bool SpineAssetTool::Write(const std::string& path, std::string_view bytes) {
    // The folder is handled before the file is written. FolderOf gives "." for a bare file name,
    // so CheckDir gets a usable path then too.
    FileTool::CheckDir(FolderOf(path));
    return FileTool::WriteFile(bytes, path);
}

bool SpineAssetTool::CopyAtlas(const SpineAssetData* spine, SpineAtlasData* atlas,
                               std::optional<DecviceType> tier) {
    // spine must have been written before, as its output locates the folder. A null argument or an
    // empty output returns false without a log entry.
    if (!spine || !atlas || spine->output.empty())
        return false;
    std::string folder = FolderOf(spine->output);
    if (tier) {
        switch (*tier) {
            case DecviceType::LOWEST:
                folder += "/ext_lowest";
                break;
            case DecviceType::LOW:
                folder += "/ext_low";
                break;
            case DecviceType::MIDDLE:
                folder += "/ext_middle";
                break;
            case DecviceType::HIGH:
                folder += "/ext_height";
                break;
            // ORI adds no sub-folder, so the files go beside the skeleton as they do without a
            // tier. It still counts as a tier, so the atlas record is not updated below.
            case DecviceType::ORI:
                break;
        }
    }
    // Every name is checked before anything is written.
    if (RefuseSegment("atlas name", atlas->name + ".atlas.txt"))
        return false;
    for (const auto& [path, value] : atlas->textures) {
        if (RefuseSegment("picture", FileNameOf(path)))
            return false;
    }
    // The folder is not created here: a missing one, a tier's sub-folder included, ends the copy
    // before any file is written.
    if (!IsDirectory(folder)) {
        Engine::Logger::Instance().Error("content tool: the atlas folder \"" + folder + "\" does not exist");
        return false;
    }
    const std::string text = FileTool::ReadStr(atlas->atlas);
    const std::string output = JoinPath(folder, atlas->name + ".atlas.txt");
    FileTool::WriteStr(text, output);
    // Only a copy without a tier updates the atlas record, so tier copies can follow without
    // replacing the text, output and textures of the main one.
    if (!tier) {
        atlas->txt = text;
        atlas->output = output;
    }
    // An empty atlas text or a failed picture makes the result false, but the remaining pictures
    // are still copied, so false does not mean that nothing was written.
    bool ok = !text.empty();
    for (auto& [path, value] : atlas->textures) {
        const std::optional<std::vector<uint8_t>> read = ReadPicture(path);
        if (!read) {
            ok = false;
            continue;
        }
        const std::vector<uint8_t>& bytes = *read;
        const std::string copy = JoinPath(folder, FileNameOf(path));
        const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!FileTool::WriteFile(view, copy)) {
            ok = false;
            continue;
        }
        // Loads the texture from the bytes already in memory and appends it to pngs, so a second
        // copy without a tier adds to that list. A picture that failed above has no texture and
        // keeps its old value.
        if (!tier) {
            auto texture = Engine::Texture2D::Create(2, 2);
            texture->LoadImage(bytes);
            texture->SetName(WithoutExtension(FileNameOf(path)));
            atlas->pngs.push_back(std::move(texture));
            value = copy;
        }
    }
    return ok;
}

}  // namespace TesselFrameWork
