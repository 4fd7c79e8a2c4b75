/*
 * Turns atlas text into pages and packed regions, loads each page's texture and finds regions by
 * name. Lines go through a TextReader into AtlasText::Parse, which completes an AtlasData before
 * Atlas::Load calls the texture loader. For each page the texture comes before ComputeUVs, since a
 * page without a size in its text takes it from the texture. An atlas keeps working lists and
 * origin lists; they share their objects until SetScale builds fresh working lists from the origin
 * ones. A separate counter tells drawing code that an attachment's source changed.
 */
#include "characters/runtime/Atlas.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "characters/runtime/Json.h"
#include "characters/runtime/SpineException.h"
#include "core/paths/SafePath.h"

namespace Spine {

namespace {
// A plain integer without a lock, so reading and marking belong on one thread. Readers compare it
// with a value they kept; the number itself has no meaning.
uint64_t drawSourceChanges = 0;
}  // namespace

uint64_t DrawSourceChanges() {
    return drawSourceChanges;
}

void MarkDrawSourceChanged() {
    ++drawSourceChanges;
}

// Hands out the text between pos_ and the next line feed. For "a\r\nb" the first call gives "a"
// and moves pos_ to 3, the second gives "b" and moves it to 5, one past the size, which is why the
// end test uses >=. A final line feed adds no empty line after it.
bool TextReader::ReadLine(std::string& line) {
    if (pos_ >= text_.size())
        return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos)
        end = text_.size();
    size_t stop = end;
    // The stop > pos_ test keeps an empty line from looking at the character before its own start,
    // which at position 0 would be outside the text.
    if (stop > pos_ && text_[stop - 1] == '\r')
        --stop;
    line.assign(text_.substr(pos_, stop - pos_));
    pos_ = end + 1;
    return true;
}

// The size test comes first so that a skin name longer than fromPage fails. A page text "hero_2"
// matches the skin "hero", and an empty skin name matches every region.
bool AtlasRegion::IsFromPage(std::string_view skinName) const {
    if (fromPage.empty())
        return true;
    return fromPage.size() >= skinName.size() &&
           std::string_view(fromPage).substr(0, skinName.size()) == skinName;
}

namespace {

// substr clamps its count to the text's length, so a text shorter than the prefix compares unequal
// instead of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Used inside a record, where the end of the text means the record is cut short. Parse calls
// ReadLine itself between records, where the end is normal.
std::string NextLine(TextReader& reader) {
    std::string line;
    if (!reader.ReadLine(line))
        throw SpineException("Unexpected end of atlas text");
    return line;
}

// value × factor rounded up, refused when it is not a finite int.
int ScaleUp(float value, float factor) {
    // Multiplying in double keeps the product from overflowing float. Rounding goes towards
    // positive infinity: 33 × 0.5 gives 17, and -3 × 0.5 gives -1.
    const double scaled = std::ceil(static_cast<double>(value) * static_cast<double>(factor));
    // The range must be checked before the cast, because converting a double outside int's range
    // is undefined. A NaN factor is caught by isfinite.
    if (!std::isfinite(scaled) || scaled < std::numeric_limits<int>::min() ||
        scaled > std::numeric_limits<int>::max()) {
        throw SpineException("Atlas scale out of range");
    }
    return static_cast<int>(scaled);
}

// Runs in the constructors' initializer lists, so a null loader is refused before a line is read
// or a page is taken over.
std::shared_ptr<TextureLoader> Require(std::shared_ptr<TextureLoader> loader) {
    if (!loader)
        throw SpineException("textureLoader cannot be null.");
    return loader;
}

}  // namespace

namespace AtlasText {

std::string Trim(std::string_view text) {
    const char* space = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

// The whole trimmed text must be a number that fits an int: " 12 " gives 12, while "12px", "1.5"
// and an empty text throw. from_chars takes no leading plus sign, so one is removed first.
int ParseInt(std::string_view raw) {
    const std::string text = Trim(raw);
    std::string_view digits(text);
    if (!digits.empty() && digits[0] == '+')
        digits.remove_prefix(1);
    int value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
        throw SpineException("Invalid number: " + std::string(raw));
    }
    return value;
}

// Leaves value untouched on failure, so callers can keep a default. from_chars also reads "inf"
// and "nan", which the isfinite test turns into a failure.
bool TryParseFloat(std::string_view raw, float& value) {
    const std::string text = Trim(raw);
    std::string_view digits(text);
    if (!digits.empty() && digits[0] == '+')
        digits.remove_prefix(1);
    float parsed = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
        !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

Format ParseFormat(std::string_view name) {
    // The position in this table becomes the enum value, so the order must stay that of Format.
    // The match is exact and case-sensitive.
    static const char* names[] = {"Alpha",    "Intensity", "LuminanceAlpha", "RGB565",
                                  "RGBA4444", "RGB888",    "RGBA8888"};
    for (int i = 0; i < 7; ++i) {
        if (name == names[i])
            return static_cast<Format>(i);
    }
    throw SpineException("Unknown format: " + std::string(name));
}

TextureFilter ParseFilter(std::string_view name) {
    // Tied to the order of TextureFilter in the same way: "MipMapLinearLinear" at position 6
    // becomes the enum's value 6.
    static const char* names[] = {"Nearest",
                                  "Linear",
                                  "MipMap",
                                  "MipMapNearestNearest",
                                  "MipMapLinearNearest",
                                  "MipMapNearestLinear",
                                  "MipMapLinearLinear"};
    for (int i = 0; i < 7; ++i) {
        if (name == names[i])
            return static_cast<TextureFilter>(i);
    }
    throw SpineException("Unknown texture filter: " + std::string(name));
}

// Appends to the list item by item, so a bad item throws with the earlier ones already added.
// Parse passes a new list and hands it over afterwards, which keeps a half-filled list out of its
// result.
void ParseConstraints(std::string_view json, AtlasConstraintList& into) {
    auto root = Json::Deserialize(json);
    if (!root || !root->IsArray()) {
        throw SpineException("Invalid constraint line: " + std::string(json));
    }
    for (const JsonValue& item : root->array) {
        const JsonValue* name = item.Get("name");
        const JsonValue* translateMix = item.Get("translateMix");
        const JsonValue* offsetRotation = item.Get("offsetRotation");
        const JsonValue* offsetX = item.Get("offsetX");
        const JsonValue* offsetY = item.Get("offsetY");
        if (!name || !name->IsString() || !translateMix || !translateMix->IsNumber() || !offsetRotation ||
            !offsetRotation->IsNumber() || !offsetX || !offsetX->IsNumber() || !offsetY ||
            !offsetY->IsNumber()) {
            throw SpineException("Invalid constraint line: " + std::string(json));
        }
        into.push_back(AtlasConstraint{name->string, translateMix->number, offsetRotation->number,
                                       offsetX->number, offsetY->number});
    }
}

// A rotated region lies on its side in the page, so its height runs along u and its width along v.
// On a 256 × 128 page, a rotated region at 64, 32 with width 32 and height 16 gets u 0.25, v 0.25,
// u2 80 / 256 = 0.3125 and v2 64 / 128 = 0.5.
void ComputeUVs(AtlasRegion& region, int pageWidth, int pageHeight) {
    if (pageWidth <= 0 || pageHeight <= 0) {
        region.u = region.v = region.u2 = region.v2 = 0;
        return;
    }
    // In double: positions and sizes from a record may be any int32.
    const double w = pageWidth, h = pageHeight;
    const double x = region.x, y = region.y, width = region.width, height = region.height;
    region.u = static_cast<float>(x / w);
    region.v = static_cast<float>(y / h);
    region.u2 = static_cast<float>((x + (region.rotate ? height : width)) / w);
    region.v2 = static_cast<float>((y + (region.rotate ? width : height)) / h);
}

}  // namespace AtlasText

// Cuts at the first colon and ignores the key before it, so a value may itself hold colons.
// Records are therefore read by the order of their lines, not by their keys.
std::string Atlas::ReadValue(TextReader& reader) {
    const std::string line = NextLine(reader);
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        throw SpineException("Invalid line: " + line);
    return AtlasText::Trim(std::string_view(line).substr(colon + 1));
}

// Returns how many values the line held, from 1 to 4; "size: 64, 32" fills two entries and returns
// 2. Entries past that count keep what an earlier call left there.
int Atlas::ReadTuple(TextReader& reader, std::array<std::string, 4>& tuple) {
    const std::string line = NextLine(reader);
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        throw SpineException("Invalid line: " + line);
    const std::string_view view(line);
    size_t lastMatch = colon + 1;
    int i = 0;
    for (; i < 3; ++i) {
        const size_t comma = line.find(',', lastMatch);
        if (comma == std::string::npos)
            break;
        tuple[static_cast<size_t>(i)] = AtlasText::Trim(view.substr(lastMatch, comma - lastMatch));
        lastMatch = comma + 1;
    }
    // The last value takes the rest of the line. With five numbers the fourth entry becomes "4,5",
    // which ParseInt then refuses.
    tuple[static_cast<size_t>(i)] = AtlasText::Trim(view.substr(lastMatch));
    return i + 1;
}

// The page pointer is the parser's state. While it is null, the next ordinary line names a page;
// once set, each ordinary line starts a region of that page, until a blank line clears it.
// Constraint and scale lines are accepted between records in either state and leave it alone.
AtlasText::Extras AtlasText::Parse(TextReader& reader, AtlasData& out) {
    Extras extras;
    std::array<std::string, 4> tuple;
    std::shared_ptr<AtlasPage> page;
    std::string line;
    while (reader.ReadLine(line)) {
        if (Trim(line).empty()) {
            page = nullptr;
            continue;
        }
        // The prefix has 11 characters, so a size of 12 asks for at least one character after it;
        // a bare "constraint:" is taken as a name. A later constraint line replaces the earlier
        // list.
        if (StartsWith(line, "constraint:") && line.size() >= 12) {
            auto list = std::make_shared<AtlasConstraintList>();
            ParseConstraints(std::string_view(line).substr(11), *list);
            out.Constraints = std::move(list);
            extras.hasConstraints = true;
            continue;
        }
        if (StartsWith(line, "scale:") && line.size() >= 7) {
            float value = 0;
            // A value that is no finite number does not fail here: the line falls through and is
            // read as a page or region name.
            if (TryParseFloat(std::string_view(line).substr(6), value)) {
                out.scale = value;
                extras.hasScale = true;
                continue;
            }
        }
        if (page) {
            auto region = std::make_shared<AtlasRegion>();
            // An optional line ahead of the region's name. Its text is kept untrimmed, and the
            // name must follow on the next line. Without it the region takes the page's name, so
            // the skin lookup matches against that.
            if (StartsWith(line, "fromPage:") && line.size() >= 10) {
                region->fromPage = line.substr(9);
                line = NextLine(reader);
            } else {
                region->fromPage = page->name;
            }
            // Every space is dropped, so "left arm" is stored as "leftarm" and must be looked up
            // in that form.
            for (char c : line) {
                if (c != ' ')
                    region->name.push_back(c);
            }
            region->page = page;
            const std::string rotateValue = Atlas::ReadValue(reader);
            if (rotateValue == "true") {
                region->degrees = 90;
            } else if (rotateValue == "false") {
                region->degrees = 0;
            } else {
                region->degrees = ParseInt(rotateValue);
            }
            // Only 90 sets the flag. Another angle, such as 180, stays in degrees while the
            // region's coordinates are computed as unrotated.
            region->rotate = region->degrees == 90;
            Atlas::ReadTuple(reader, tuple);
            region->x = ParseInt(tuple[0]);
            region->y = ParseInt(tuple[1]);
            Atlas::ReadTuple(reader, tuple);
            const int width = ParseInt(tuple[0]);
            const int height = ParseInt(tuple[1]);
            // The smallest int has no positive counterpart, so std::abs on it would be undefined.
            if (width == std::numeric_limits<int>::min() || height == std::numeric_limits<int>::min()) {
                throw SpineException("Invalid region size: " + region->name);
            }
            region->width = std::abs(width);
            region->height = std::abs(height);
            // Splits and pads are optional and known only by having four values. Each time four
            // are found the next line is read, so after this block tuple holds the original size
            // whichever lines were present.
            if (Atlas::ReadTuple(reader, tuple) == 4) {
                region->splits = std::array<int, 4>{ParseInt(tuple[0]), ParseInt(tuple[1]),
                                                    ParseInt(tuple[2]), ParseInt(tuple[3])};
                if (Atlas::ReadTuple(reader, tuple) == 4) {
                    region->pads = std::array<int, 4>{ParseInt(tuple[0]), ParseInt(tuple[1]),
                                                      ParseInt(tuple[2]), ParseInt(tuple[3])};
                    Atlas::ReadTuple(reader, tuple);
                }
            }
            region->originalWidth = ParseInt(tuple[0]);
            region->originalHeight = ParseInt(tuple[1]);
            Atlas::ReadTuple(reader, tuple);
            region->offsetX = static_cast<float>(ParseInt(tuple[0]));
            region->offsetY = static_cast<float>(ParseInt(tuple[1]));
            region->index = ParseInt(Atlas::ReadValue(reader));
            // The back list belongs to the current page, because each page adds its own list when
            // it is stored. That keeps regions[i] matched to pages[i].
            out.regions.back().push_back(std::move(region));
            continue;
        }
        page = std::make_shared<AtlasPage>();
        page->name = line;
        // The size line is optional: two values mean a size and the format follows on the next
        // line, otherwise this line already holds the format.
        if (Atlas::ReadTuple(reader, tuple) == 2) {
            page->width = ParseInt(tuple[0]);
            page->height = ParseInt(tuple[1]);
            Atlas::ReadTuple(reader, tuple);
        }
        page->format = ParseFormat(tuple[0]);
        Atlas::ReadTuple(reader, tuple);
        page->minFilter = ParseFilter(tuple[0]);
        page->magFilter = ParseFilter(tuple[1]);
        const std::string direction = Atlas::ReadValue(reader);
        // Any other word leaves both directions at the default ClampToEdge.
        if (direction == "x") {
            page->uWrap = TextureWrap::Repeat;
        } else if (direction == "y") {
            page->vWrap = TextureWrap::Repeat;
        } else if (direction == "xy") {
            page->uWrap = page->vWrap = TextureWrap::Repeat;
        }
        out.pages.push_back(page);
        out.regions.emplace_back();
    }
    return extras;
}

Atlas::Atlas(std::string_view text, const std::string& imagesDir, std::shared_ptr<TextureLoader> loader)
    : textureLoader(Require(std::move(loader))) {
    TextReader reader(text);
    Load(reader, imagesDir);
}

Atlas::Atlas(TextReader& reader, const std::string& imagesDir, std::shared_ptr<TextureLoader> loader)
    : textureLoader(Require(std::move(loader))) {
    Load(reader, imagesDir);
}

void Atlas::LoadTexture(AtlasPage& page, const std::string& imagesDir) {
    // Page names come with downloaded atlases: they must stay inside the
    // images folder.
    const TesselFrameWork::RelativePath relative = TesselFrameWork::SafePath::NormalizeRelative(page.name);
    // A name that normalizes to nothing is refused too, since it would point at the folder instead
    // of an image.
    if (!relative || relative.text.empty()) {
        throw SpineException("Invalid page name: " + page.name);
    }
    const std::string path = imagesDir.empty() ? relative.text : imagesDir + "/" + relative.text;
    textureLoader->Load(page, path);
    // A size given in the text wins. The loader is asked only when one is missing and a texture
    // was set, and both numbers must be positive to be taken.
    if ((page.width <= 0 || page.height <= 0) && page.rendererObject) {
        int width = 0, height = 0;
        if (textureLoader->TextureSize(page.rendererObject, width, height) && width > 0 && height > 0) {
            page.width = width;
            page.height = height;
        }
    }
}

// Parsing finishes before the first texture loads, so malformed text throws without using the
// loader.
void Atlas::Load(TextReader& reader, const std::string& imagesDir) {
    AtlasData parsed;
    const AtlasText::Extras extras = AtlasText::Parse(reader, parsed);
    // AtlasData's scale starts at 0, so the flag is needed to fall back to 1 when no scale line
    // was read. In the same way constraints_ stays null without a constraint line.
    originScale_ = scale_ = extras.hasScale ? parsed.scale : 1.0f;
    if (extras.hasConstraints)
        constraints_ = parsed.Constraints;
    for (size_t i = 0; i < parsed.pages.size(); ++i) {
        const auto& page = parsed.pages[i];
        LoadTexture(*page, imagesDir);
        pages.push_back(page);
        origin_pages.push_back(page);
        for (const auto& region : parsed.regions[i]) {
            AtlasText::ComputeUVs(*region, page->width, page->height);
            regions.push_back(region);
            origin_regions.push_back(region);
            // For a repeated name the map ends up with the last region, while FindRegion returns
            // the first one in the list.
            dic_regions[region->name] = region;
        }
    }
}

// Writes into the caller's objects: the texture and perhaps the size go into its pages, the page
// link and coordinates into its regions.
Atlas::Atlas(const AtlasData& atlasData, const std::string& imagesDir, std::shared_ptr<TextureLoader> loader)
    : textureLoader(Require(std::move(loader))) {
    originScale_ = scale_ = atlasData.scale;
    constraints_ = atlasData.Constraints;
    for (size_t i = 0; i < atlasData.pages.size(); ++i) {
        const std::shared_ptr<AtlasPage>& page = atlasData.pages[i];
        if (!page)
            throw SpineException("Atlas data has a missing page");
        pages.push_back(page);
        origin_pages.push_back(page);
        LoadTexture(*page, imagesDir);
        // A page past the end of the region lists is kept, with no regions.
        if (i >= atlasData.regions.size())
            continue;
        for (const auto& region : atlasData.regions[i]) {
            if (!region)
                throw SpineException("Atlas data has a missing region");
            region->page = page;
            AtlasText::ComputeUVs(*region, page->width, page->height);
            regions.push_back(region);
            origin_regions.push_back(region);
            dic_regions[region->name] = region;
        }
    }
}

// Members are initialized in the order of their declaration, so the copies into pages and regions
// are made before the arguments are moved away. Texture coordinates stay as given.
Atlas::Atlas(PageList pageList, RegionList regionList)
    : pages(pageList),
      origin_pages(std::move(pageList)),
      regions(regionList),
      origin_regions(std::move(regionList)) {
    for (const auto& region : regions) {
        if (region)
            dic_regions[region->name] = region;
    }
}

std::shared_ptr<AtlasRegion> Atlas::FindRegion(std::string_view name) const {
    for (const auto& region : regions) {
        if (region->name == name)
            return region;
    }
    return nullptr;
}

// Tells apart regions of one name that come from different pages; the first whose fromPage starts
// with the skin name wins.
std::shared_ptr<AtlasRegion> Atlas::FindRegion(std::string_view name, std::string_view skinName) const {
    for (const auto& region : regions) {
        if (region->name == name && region->IsFromPage(skinName))
            return region;
    }
    return nullptr;
}

// Starts from the origin lists each time, so 0.5 followed by 2 gives twice the loaded size.
// Texture coordinates are fractions of the page and carry over unchanged. Attachments that already
// hold a region keep the old object until a new one is applied.
void Atlas::SetScale(float factor) {
    // Everything is computed before the working lists change, so a refused
    // factor leaves the atlas as it was.
    RegionList scaledRegions;
    scaledRegions.reserve(origin_regions.size());
    for (const auto& source : origin_regions) {
        auto clone = source->Clone();
        clone->x = ScaleUp(static_cast<float>(source->x), factor);
        clone->y = ScaleUp(static_cast<float>(source->y), factor);
        clone->offsetX = static_cast<float>(ScaleUp(source->offsetX, factor));
        clone->offsetY = static_cast<float>(ScaleUp(source->offsetY, factor));
        clone->width = ScaleUp(static_cast<float>(source->width), factor);
        clone->height = ScaleUp(static_cast<float>(source->height), factor);
        clone->originalWidth = ScaleUp(static_cast<float>(source->originalWidth), factor);
        clone->originalHeight = ScaleUp(static_cast<float>(source->originalHeight), factor);
        scaledRegions.push_back(std::move(clone));
    }
    PageList scaledPages;
    scaledPages.reserve(origin_pages.size());
    for (const auto& source : origin_pages) {
        auto clone = source->Clone();
        clone->width = ScaleUp(static_cast<float>(source->width), factor);
        clone->height = ScaleUp(static_cast<float>(source->height), factor);
        // A cloned region still points at the origin page, so it is moved to that page's clone.
        // Otherwise it would report the unscaled page size.
        for (auto& region : scaledRegions) {
            if (region->page == source)
                region->page = clone;
        }
        scaledPages.push_back(std::move(clone));
    }
    pages = std::move(scaledPages);
    regions = std::move(scaledRegions);
    // The map still holds the previous working regions and must be refilled from the new ones.
    dic_regions.clear();
    for (const auto& region : regions)
        dic_regions[region->name] = region;
    scale_ = originScale_ * factor;
}

// Clones carry the same texture pointer as their origin pages, so walking origin_pages as well
// would unload a texture twice. An atlas without a loader has nothing to unload through.
void Atlas::Dispose() {
    if (!textureLoader)
        return;
    for (const auto& page : pages) {
        if (page->rendererObject)
            textureLoader->Unload(page->rendererObject);
    }
}

// Mirrors v, so 0.25 becomes 0.75 and a second call restores it. Before SetScale the regions are
// shared with origin_regions and the flip carries into later scaling; afterwards it touches the
// clones alone and the next SetScale drops it. Attachments that copied their coordinates earlier
// do not change.
void Atlas::FlipV() {
    for (const auto& region : regions) {
        region->v = 1 - region->v;
        region->v2 = 1 - region->v2;
    }
}

}  // namespace Spine
