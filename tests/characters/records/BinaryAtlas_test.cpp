/*
 * Converts a text atlas to a binary record, loads it back and compares the fields, then checks
 * that bad text and damaged records raise exceptions. The Record helper sends text through
 * SaveAtlasToBytes into a DataWriter and hands the bytes to LoadAtlasFromBytes, so most tests
 * cross both directions at once. The converter test takes the same path through files on disk.
 * Failure cases also check what is left behind: a writer back at its earlier length, or no output
 * file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "characters/records/SpineUtil.h"
#include "characters/runtime/SpineException.h"
#include "support/TempDir.h"

using namespace TesselFrameWork;
using Spine::AtlasData;

namespace {

// Each oddity here feeds an assertion in the round trip: two constraint lines, a region name with
// a space, a negative height, both true and numeric rotate values, a fromPage line between
// regions, and a second page without a size. The name hat appears on both pages, so a region can't
// be identified by name alone.
const char* kAtlas =
    R"(constraint:[{"name":"first","translateMix":1,"offsetRotation":0,"offsetX":0,"offsetY":0}]
constraint:[{"name":"tc1","translateMix":0.5,"offsetRotation":10,"offsetX":1,"offsetY":2}]

body.png
size: 64, 32
format: RGBA8888
filter: Linear, MipMapLinearNearest
repeat: x
arm left
  rotate: true
  xy: 2, 4
  size: 10, -20
  split: 1, 2, 3, 4
  orig: 12, 22
  offset: 1, 1
  index: -1
fromPage:hair01.png
hat
  rotate: 270
  xy: 20, 0
  size: 8, 8
  split: 0, 0, 0, 0
  pad: 1, 1, 1, 1
  orig: 8, 8
  offset: 0, 0
  index: 3

second.png
format: Alpha
filter: Nearest, Nearest
repeat: xy
hat
  rotate: false
  xy: 0, 0
  size: 4, 4
  orig: 4, 4
  offset: 0, 0
  index: -1
)";

// The writer's buffer has a fixed size, so the result is cut to Length(). Without the cut, zero
// padding would follow the record, and the test that tries each shorter prefix would include
// prefixes holding a complete record.
ByteArray Record(const std::string& text, const std::string& name = "parts") {
    DataWriter dw(SpineUtil::RECORD_BUFFER_SIZE);
    SpineUtil::SaveAtlasToBytes(name, text, dw);
    return ByteArray(dw.Data().begin(), dw.Data().begin() + dw.Length());
}

}  // namespace

TEST(BinaryAtlas, RecordRoundTripKeepsEveryField) {
    const ByteArray bytes = Record(kAtlas);
    DataReader head;
    // A length of 0 passes the range check and does not limit the reads that follow.
    head.Init(&bytes, 0, 0);
    EXPECT_EQ(head.ReadInt32(), SpineUtil::ATLAS_MARK);
    EXPECT_EQ(head.ReadInt32(), 1);
    EXPECT_EQ(head.ReadString(), "parts");

    auto data = SpineUtil::LoadAtlasFromBytes(&bytes);
    EXPECT_EQ(data->name, "parts");
    EXPECT_EQ(data->scale, 0.0f);              // no scale line
    ASSERT_EQ(data->Constraints->size(), 1u);  // only the last constraint line
    EXPECT_EQ((*data->Constraints)[0].name, "tc1");
    EXPECT_EQ((*data->Constraints)[0].offsetY, 2.0f);
    ASSERT_EQ(data->pages.size(), 2u);
    ASSERT_EQ(data->regions.size(), 2u);
    const auto& body = *data->pages[0];
    EXPECT_EQ(body.name, "body.png");
    EXPECT_EQ(body.width, 64);
    // The filter line gives the minifying filter first and the magnifying one second.
    EXPECT_EQ(body.minFilter, Spine::TextureFilter::Linear);
    EXPECT_EQ(body.magFilter, Spine::TextureFilter::MipMapLinearNearest);
    // "repeat: x" turns on repeating for U only, leaving V clamped; "xy" on the second page covers
    // V too.
    EXPECT_EQ(body.uWrap, Spine::TextureWrap::Repeat);
    EXPECT_EQ(body.vWrap, Spine::TextureWrap::ClampToEdge);
    const auto& second = *data->pages[1];
    EXPECT_EQ(second.width, 0);  // no size line
    EXPECT_EQ(second.format, Spine::Format::Alpha);
    EXPECT_EQ(second.vWrap, Spine::TextureWrap::Repeat);

    ASSERT_EQ(data->regions[0].size(), 2u);
    const auto& arm = *data->regions[0][0];
    // The space in "arm left" is dropped on the way through the record.
    EXPECT_EQ(arm.name, "armleft");
    EXPECT_TRUE(arm.rotate);
    // "rotate: true" stands for 90 degrees. The hat below has 270 with the flag still false, so
    // code that needs the angle must read degrees and not rotate.
    EXPECT_EQ(arm.degrees, 90);
    EXPECT_EQ(arm.height, 20);  // absolute
    EXPECT_EQ(arm.originalWidth, 12);
    EXPECT_EQ(arm.offsetX, 1.0f);
    EXPECT_EQ(arm.index, -1);
    // With no fromPage line before it, a region takes the name of its own page. The later fromPage
    // line changes the hat but not this region.
    EXPECT_EQ(arm.fromPage, "body.png");
    ASSERT_TRUE(arm.splits.has_value());
    EXPECT_EQ(*arm.splits, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(arm.pads.has_value());
    const auto& hat = *data->regions[0][1];
    EXPECT_EQ(hat.fromPage, "hair01.png");
    EXPECT_FALSE(hat.rotate);
    EXPECT_EQ(hat.degrees, 270);
    EXPECT_TRUE(hat.pads.has_value());
    const auto& plain = *data->regions[1][0];
    EXPECT_FALSE(plain.splits || plain.pads);
    // The hair01.png override from the first page does not carry over to the next one.
    EXPECT_EQ(plain.fromPage, "second.png");
}

TEST(BinaryAtlas, ScaleLineAndShortConstraintLine) {
    auto data =
        SpineUtil::LoadAtlasFromBytes(Record("scale: 0.5\n\np.png\nformat: RGB888\nfilter: Linear, Linear\n"
                                             "repeat: none\n"));
    EXPECT_EQ(data->scale, 0.5f);
    EXPECT_EQ(data->pages.size(), 1u);
    // "constraint:" alone is no constraint line: it becomes a page header.
    auto header =
        SpineUtil::LoadAtlasFromBytes(Record("constraint:\nformat: RGB888\nfilter: Linear, Linear\n"
                                             "repeat: none\n"));
    ASSERT_EQ(header->pages.size(), 1u);
    EXPECT_EQ(header->pages[0]->name, "constraint:");
    // A region without splits or pads has no split or pad integers.
    const std::string base = "p.png\nformat: RGB888\nfilter: Linear, Linear\nrepeat: none\n";
    const std::string region =
        "r\n rotate: false\n xy: 0, 0\n size: 1, 1\n orig: 1, 1\n offset: 0, 0\n index: 0\n";
    const std::string split =
        "r\n rotate: false\n xy: 0, 0\n size: 1, 1\n split: 1, 1, 1, 1\n orig: 1, 1\n"
        " offset: 0, 0\n index: 0\n";
    // The two texts differ only in the split line, which adds four 32-bit integers, 4 * 4 = 16
    // bytes. The presence flags must therefore take the same space whether or not the values
    // follow.
    EXPECT_EQ(Record(base + split).size(), Record(base + region).size() + 16);
}

TEST(BinaryAtlas, MalformedTextWritesNothing) {
    const std::string base = "p.png\nformat: RGB888\nfilter: Linear, Linear\nrepeat: none\n";
    // An empty message means that only the exception type is checked. The cases cover a missing
    // colon, unknown format and filter names, a non-numeric coordinate, a region cut off early, a
    // constraint with missing fields and a constraint that is an object instead of an array.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"p.png\nformat RGB888\n", "Invalid line: format RGB888"},
        {"p.png\nformat: RGB999\nfilter: Linear, Linear\nrepeat: none\n", ""},
        {"p.png\nformat: RGB888\nfilter: Linear, Fuzzy\nrepeat: none\n", ""},
        {base + "r\n rotate: false\n xy: 0, x\n", ""},
        {base + "r\n rotate: false\n xy: 0, 0\n", ""},  // ends inside a region
        {"constraint:[{\"name\":\"a\"}]\n", ""},
        {"constraint:{\"name\":\"a\"}\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DataWriter dw(1024);
        // Starting with four bytes already written tells a rollback to the earlier position apart
        // from a plain reset to 0.
        dw.WriteInt32(5);
        try {
            SpineUtil::SaveAtlasToBytes("x", c.text, dw);
            ADD_FAILURE();
        } catch (const Spine::SpineException& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
        EXPECT_EQ(dw.Length(), 4);
        // The remaining 1024 - 4 = 1020 bytes must still be zero, so a failed save may not leave
        // partial data past the restored length.
        EXPECT_EQ(ByteArray(dw.Data().begin() + 4, dw.Data().end()), ByteArray(1020, 0));
    }
    // A record larger than the writer's buffer.
    DataWriter tiny(16);
    // The start of the record alone needs 18 bytes: two integers (8), the counted name "x" (4 + 1
    // + 1) and the scale (4).
    EXPECT_THROW(SpineUtil::SaveAtlasToBytes("x", kAtlas, tiny), std::out_of_range);
    EXPECT_EQ(tiny.Length(), 0);
}

TEST(BinaryAtlas, ConverterNamesTheAtlasAndWritesNoFileOnFailure) {
    TesselTest::TempDir dir;
    const auto text = dir / "hero.atlas.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the converter opens it.
    std::ofstream(text) << kAtlas;
    const auto out = dir / "hero.bytes";
    SpineUtil::ConvertAtlasTextToBytes(text, out);
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const ByteArray bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both extensions go: "hero.atlas.txt" gives "hero", where removing one would leave
    // "hero.atlas".
    EXPECT_EQ(SpineUtil::LoadAtlasFromBytes(&bytes)->name, "hero");
    EXPECT_EQ(bytes, Record(kAtlas, "hero"));

    const auto bad = dir / "bad.atlas";
    std::ofstream(bad) << "p.png\nformat RGB888\n";
    const auto badOut = dir / "bad.bytes";
    EXPECT_THROW(SpineUtil::ConvertAtlasTextToBytes(bad, badOut), Spine::SpineException);
    EXPECT_FALSE(std::filesystem::exists(badOut));
}

TEST(BinaryAtlas, ShortOrHostileRecordsFail) {
    const ByteArray bytes = Record(kAtlas);
    // The loop stops short of the full size because that last cut would be the complete, valid
    // record.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const ByteArray part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        // Any standard exception is accepted, since the cut can fall in any field.
        EXPECT_THROW(SpineUtil::LoadAtlasFromBytes(&part), std::exception) << cut;
    }
    EXPECT_THROW(SpineUtil::LoadAtlasFromBytes(static_cast<const ByteArray*>(nullptr)), BadDataError);
    // Negative and oversized constraint counts.
    for (uint8_t last : {0xFF, 0x7F}) {
        DataWriter w(64);
        w.WriteInt32(2), w.WriteInt32(1), w.WriteString("x"), w.WriteFloat(0);
        // The top byte decides the sign: 0xFF makes the count -1, and 0x7F makes it 2147483647,
        // far more than the record could hold.
        w.WriteInt32(static_cast<int32_t>(0x00FFFFFFu | (static_cast<uint32_t>(last) << 24)));
        const ByteArray record(w.Data().begin(), w.Data().begin() + w.Length());
        EXPECT_THROW(SpineUtil::LoadAtlasFromBytes(&record), Spine::SpineException);
    }
}
