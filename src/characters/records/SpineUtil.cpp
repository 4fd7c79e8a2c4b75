/*
 * Converts atlas text to the binary atlas record and loads such a record back into AtlasData. For
 * saving, the text is parsed into an AtlasData, WriteRecord lays it out in a scratch writer, and
 * the finished bytes are copied to the target writer and, in the file converter, on to disk.
 * Loading walks the same fields with a DataReader. The record has no field tags, so WriteRecord
 * and LoadAtlasFromBytes must agree on order and types, and a change to one needs the same change
 * in the other and in the minimum sizes below.
 */
#include "characters/records/SpineUtil.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "characters/runtime/SpineException.h"

namespace TesselFrameWork {

using Spine::AtlasConstraint;
using Spine::AtlasData;
using Spine::AtlasPage;
using Spine::AtlasRegion;

namespace {

// Bytes each item takes at least, so that a count can be checked against what
// is left before anything is allocated.
constexpr int64_t kMinConstraintBytes = 5 + 16;
// An empty counted string takes 5 bytes (length 4 plus its closing 0). A page adds seven int32
// fields and its region count: 5 + 28 + 4 = 37.
constexpr int64_t kMinPageBytes = 5 + 7 * 4 + 4;
// Name 5, six int32 24, two floats 8, rotate 1, degrees and index 8, fromPage 5 and the two
// presence flags 2 make 53 bytes; splits and pads are optional and so not counted.
constexpr int64_t kMinRegionBytes = 5 + 6 * 4 + 8 + 1 + 8 + 5 + 2;

// Reads a count and rejects it if that many smallest items could not fit in the bytes after it.
// With 21 bytes per constraint, a count of 3 needs 63 bytes left. Passing does not prove the items
// are complete; the later reads still check themselves.
int32_t ReadCount(DataReader& reader, int64_t minBytes) {
    const int32_t count = reader.ReadInt32();
    const int64_t left = static_cast<int64_t>(reader.m_Data.size()) - reader.m_Index;
    // The product is formed in 64 bits, since a large int32 count times the item size would
    // overflow 32.
    if (count < 0 || static_cast<int64_t>(count) * minBytes > left) {
        throw Spine::SpineException("Invalid count in atlas record: " + std::to_string(count));
    }
    return count;
}

std::array<int, 4> ReadFour(DataReader& reader) {
    std::array<int, 4> values{};
    for (int& v : values)
        v = reader.ReadInt32();
    return values;
}

// Writes straight through without undoing anything on failure, so a throw can leave part of a
// record in dw; SaveAtlasToBytes therefore passes a scratch writer. It expects data.regions to
// have an entry for each page, at the same position.
void WriteRecord(const AtlasData& data, DataWriter& dw) {
    dw.WriteInt32(SpineUtil::ATLAS_MARK);
    dw.WriteInt32(SpineUtil::ATLAS_VERSION);
    dw.WriteString(std::string_view(data.name));
    dw.WriteFloat(data.scale);
    dw.WriteInt32(static_cast<int32_t>(data.Constraints->size()));
    for (const AtlasConstraint& c : *data.Constraints) {
        dw.WriteString(std::string_view(c.name));
        dw.WriteFloat(c.translateMix);
        dw.WriteFloat(c.offsetRotation);
        dw.WriteFloat(c.offsetX);
        dw.WriteFloat(c.offsetY);
    }
    dw.WriteInt32(static_cast<int32_t>(data.pages.size()));
    for (size_t i = 0; i < data.pages.size(); ++i) {
        const AtlasPage& page = *data.pages[i];
        dw.WriteString(std::string_view(page.name));
        dw.WriteInt32(static_cast<int32_t>(page.format));
        dw.WriteInt32(static_cast<int32_t>(page.minFilter));
        dw.WriteInt32(static_cast<int32_t>(page.magFilter));
        dw.WriteInt32(static_cast<int32_t>(page.uWrap));
        dw.WriteInt32(static_cast<int32_t>(page.vWrap));
        dw.WriteInt32(page.width);
        dw.WriteInt32(page.height);
        const auto& regions = data.regions[i];
        dw.WriteInt32(static_cast<int32_t>(regions.size()));
        for (const auto& regionPtr : regions) {
            const AtlasRegion& r = *regionPtr;
            dw.WriteString(std::string_view(r.name));
            dw.WriteInt32(r.x);
            dw.WriteInt32(r.y);
            dw.WriteInt32(r.width);
            dw.WriteInt32(r.height);
            dw.WriteInt32(r.originalWidth);
            dw.WriteInt32(r.originalHeight);
            dw.WriteFloat(r.offsetX);
            dw.WriteFloat(r.offsetY);
            dw.WriteBool(r.rotate);
            dw.WriteInt32(r.degrees);
            dw.WriteInt32(r.index);
            dw.WriteString(std::string_view(r.fromPage));
            // The flag is written even when there are no splits, because the reader uses it to
            // decide whether four int32 follow. The same holds for pads.
            dw.WriteBool(r.splits.has_value());
            if (r.splits) {
                for (int v : *r.splits)
                    dw.WriteInt32(v);
            }
            dw.WriteBool(r.pads.has_value());
            if (r.pads) {
                for (int v : *r.pads)
                    dw.WriteInt32(v);
            }
        }
    }
}

// "hero.atlas.txt" has the stem "hero.atlas" and gives "hero". The search starts over after each
// removal, so a ".atlas" formed by joining the remaining parts is removed too.
std::string AtlasNameOf(const std::filesystem::path& file) {
    std::string name = file.stem().string();
    for (size_t at = name.find(".atlas"); at != std::string::npos; at = name.find(".atlas")) {
        name.erase(at, 6);
    }
    return name;
}

}  // namespace

// Parsing comes first, so malformed text throws before dw is involved. The record goes in at the
// cursor of dw, which allows several records in one buffer.
void SpineUtil::SaveAtlasToBytes(const std::string& name, std::string_view text, DataWriter& dw) {
    AtlasData data;
    data.name = name;
    Spine::TextReader reader(text);
    Spine::AtlasText::Parse(reader, data);
    // The record is written into a scratch writer first, so that a record
    // that does not fit leaves dw as it was.
    const int32_t room = static_cast<int32_t>(dw.m_Data.size()) - dw.m_Index;
    // The scratch buffer is as large as the room left in dw: with 100 bytes and the cursor at 40
    // it gets 60, and a longer record throws inside WriteRecord. The lower bound of 0 keeps the
    // constructor from seeing a negative size.
    DataWriter scratch(std::max<int32_t>(room, 0));
    WriteRecord(data, scratch);
    DataUtil::CopyTo(ByteView(scratch.m_Data).first(static_cast<size_t>(scratch.Length())), 0, dw.m_Data,
                     dw.m_Index, scratch.Length());
    // CopyTo writes past the cursor without moving it, so it is advanced here, and only once the
    // copy has succeeded.
    dw.m_Index += scratch.Length();
}

// The record is completed in memory before to_file is opened for writing, so a parse error or an
// oversized record leaves an existing file alone.
void SpineUtil::ConvertAtlasTextToBytes(const std::filesystem::path& txt_file,
                                        const std::filesystem::path& to_file) {
    std::ifstream in(txt_file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + txt_file.string());
    std::ostringstream text;
    text << in.rdbuf();
    DataWriter dw(RECORD_BUFFER_SIZE);
    SaveAtlasToBytes(AtlasNameOf(txt_file), text.str(), dw);
    // Saves Length() bytes rather than the whole buffer, whose unused rest is zeros.
    if (!DataUtil::SaveFileBytes(to_file, dw.m_Data, 0, dw.Length())) {
        throw std::runtime_error("cannot write " + to_file.string());
    }
}

std::shared_ptr<AtlasData> SpineUtil::LoadAtlasFromBytes(const ByteArray* data) {
    if (data == nullptr)
        throw BadDataError();
    return LoadAtlasFromBytes(ByteView(*data));
}

// Builds the atlas in a local shared_ptr and returns it only after the last field, so a throw
// midway discards the partial result. Bytes after the record are ignored.
std::shared_ptr<AtlasData> SpineUtil::LoadAtlasFromBytes(ByteView data) {
    DataReader reader;
    // The size is capped to fit the int32 parameter of Init.
    reader.Init(data, 0, static_cast<int32_t>(std::min<size_t>(data.size(), INT32_MAX)));
    reader.ReadInt32();  // mark
    reader.ReadInt32();  // version
    auto atlas = std::make_shared<AtlasData>();
    atlas->name = reader.ReadString();
    atlas->scale = reader.ReadFloat();
    // The count is checked before reserve, so a damaged value cannot trigger a huge allocation;
    // pages and regions do the same.
    const int32_t constraintCount = ReadCount(reader, kMinConstraintBytes);
    atlas->Constraints->reserve(static_cast<size_t>(constraintCount));
    for (int32_t i = 0; i < constraintCount; ++i) {
        AtlasConstraint c;
        c.name = reader.ReadString();
        c.translateMix = reader.ReadFloat();
        c.offsetRotation = reader.ReadFloat();
        c.offsetX = reader.ReadFloat();
        c.offsetY = reader.ReadFloat();
        atlas->Constraints->push_back(std::move(c));
    }
    const int32_t pageCount = ReadCount(reader, kMinPageBytes);
    atlas->pages.reserve(static_cast<size_t>(pageCount));
    atlas->regions.reserve(static_cast<size_t>(pageCount));
    for (int32_t i = 0; i < pageCount; ++i) {
        auto page = std::make_shared<AtlasPage>();
        page->name = reader.ReadString();
        page->format = static_cast<Spine::Format>(reader.ReadInt32());
        page->minFilter = static_cast<Spine::TextureFilter>(reader.ReadInt32());
        page->magFilter = static_cast<Spine::TextureFilter>(reader.ReadInt32());
        page->uWrap = static_cast<Spine::TextureWrap>(reader.ReadInt32());
        page->vWrap = static_cast<Spine::TextureWrap>(reader.ReadInt32());
        page->width = reader.ReadInt32();
        page->height = reader.ReadInt32();
        const int32_t regionCount = ReadCount(reader, kMinRegionBytes);
        std::vector<std::shared_ptr<AtlasRegion>> regions;
        regions.reserve(static_cast<size_t>(regionCount));
        for (int32_t r = 0; r < regionCount; ++r) {
            auto region = std::make_shared<AtlasRegion>();
            region->name = reader.ReadString();
            region->x = reader.ReadInt32();
            region->y = reader.ReadInt32();
            region->width = reader.ReadInt32();
            region->height = reader.ReadInt32();
            region->originalWidth = reader.ReadInt32();
            region->originalHeight = reader.ReadInt32();
            region->offsetX = reader.ReadFloat();
            region->offsetY = reader.ReadFloat();
            region->rotate = reader.ReadBool();
            region->degrees = reader.ReadInt32();
            region->index = reader.ReadInt32();
            region->fromPage = reader.ReadString();
            // Each flag decides whether 16 more bytes belong to the region, which therefore takes
            // at least 53, 69 or 85 bytes. Misreading one would shift every field after it.
            if (reader.ReadBool())
                region->splits = ReadFour(reader);
            if (reader.ReadBool())
                region->pads = ReadFour(reader);
            regions.push_back(std::move(region));
        }
        // Page and region list are added together, so pages[i] and regions[i] belong to each
        // other, as WriteRecord expects.
        atlas->pages.push_back(std::move(page));
        atlas->regions.push_back(std::move(regions));
    }
    return atlas;
}

}  // namespace TesselFrameWork
