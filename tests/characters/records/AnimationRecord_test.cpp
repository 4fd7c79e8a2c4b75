/*
 * Checks the binary form of an animation in both directions: JSON is written to a record, and a
 * record is read back into timelines for a small skeleton. Record and Read wrap the two
 * directions, and most tests chain them or compare the bytes between them. Reading resolves names
 * against the skeleton data and can add events to it, so that data is shared state between reads.
 * The last group sends the same reads through the process-wide worker, where answers arrive only
 * while the test pumps its Update.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "characters/records/SpineUtil.h"
#include "characters/runtime/Attachments.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/SkeletonJson.h"
#include "characters/support/PoseFixtures.h"
#include "core/threads/LoomSingleton.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

using namespace Spine;

// The tests lean on these details. The slots A, B and C have indices 0, 1 and 2; A holds a mesh
// with eight vertex values, B a region without vertices, and C nothing. The path uses fixed
// position and length spacing, so both of its values are scaled on reading. The event has defaults
// to fall back on. The text must end with the closing brace, because one test cuts it off to
// append animations.
const char* kSkeleton = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "slots": [{"name": "A", "bone": "root", "attachment": "m"}, {"name": "B", "bone": "arm", "attachment": "r"},
            {"name": "C", "bone": "root"}],
  "ik": [{"name": "reach", "bones": ["arm"], "target": "root"}],
  "transform": [{"name": "tc", "bones": ["arm"], "target": "root"}],
  "path": [{"name": "track", "bones": ["arm"], "target": "C", "positionMode": "fixed", "spacingMode": "length"}],
  "skins": [{"name": "default", "attachments": {
    "A": {"m": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 2, 3, 0],
                "vertices": [1, 2, 3, 4, 5, 6, 7, 8], "hull": 4}},
    "B": {"r": {"width": 1, "height": 1}}}}],
  "events": {"known": {"int": 7, "float": 1.5, "string": "s"}}})";

// The JSON must parse, as the map is used after a check that does not stop the test. The result of
// saving is false for a key time at the limit; it reaches the caller only through inTime, and the
// bytes written so far are returned either way.
ByteArray Record(const std::string& animationJson, const std::string& name = "a", bool* inTime = nullptr) {
    auto map = Json::Deserialize(animationJson);
    EXPECT_TRUE(map) << animationJson;
    DataWriter dw(SpineUtil::RECORD_BUFFER_SIZE);
    const bool ok = SpineUtil::SaveAnimationToBytes(*map, name, dw);
    if (inTime)
        *inTime = ok;
    // Only the first Length bytes are the record; the writer's buffer may be larger.
    return ByteArray(dw.Data().begin(), dw.Data().begin() + dw.Length());
}

// Starts a new reader at offset 0 on each call. It is given a pointer to the bytes, not a copy, so
// they must live until the read returns, which a temporary argument does. The last parameter
// scales lengths such as translations.
std::shared_ptr<Animation> Read(const ByteArray& bytes, SkeletonData& data, float s = 1) {
    DataReader dr;
    dr.Init(&bytes, 0, static_cast<int32_t>(bytes.size()));
    return SpineUtil::ReadAnimation(dr, data, s);
}

// Returns the first timeline that is a T or derives from it, or null if there is none. The
// animation owns the result, so it must be kept alive as long as the pointer is used.
template <class T>
const T* Find(const Animation& animation) {
    for (const auto& timeline : animation.Timelines()) {
        if (auto* t = dynamic_cast<const T*>(timeline.get()))
            return t;
    }
    return nullptr;
}

// Moves the reader forward by one float per value, so the order of the list is the order in the
// record and the next read starts right after it.
void ExpectFloats(DataReader& dr, std::initializer_list<float> values) {
    for (const float v : values)
        EXPECT_EQ(dr.ReadFloat(), v);
}

// ---- Writer ----------------------------------------------------------------------

// A curve reads the same from the skeleton document and from its record.
TEST(AnimationRecordWriter, CurvesReadTheSameInTheDocumentAndTheRecord) {
    struct Case {
        const char* curve;
        float type;
    };
    // Any text counts as stepped, even linear and the empty string, and so does null; only a
    // number gives a Bézier curve.
    const Case cases[] = {{R"("stepped")", CurveTimeline::STEPPED},
                          {R"("linear")", CurveTimeline::STEPPED},
                          {R"("")", CurveTimeline::STEPPED},
                          {"null", CurveTimeline::STEPPED},
                          {"0.25", CurveTimeline::BEZIER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve);
        const std::string animation =
            std::string(R"({"bones": {"arm": {"rotate": [{"time": 0, "angle": 1, "curve": )") + c.curve +
            R"(}, {"time": 1, "angle": 2}]}}})";
        // Removing the closing brace of the skeleton text opens it up for an animations member,
        // and the brace is added back at the end.
        std::string document = kSkeleton;
        document.pop_back();
        auto fromDocument =
            SpineTest::LoadSkeleton(document + R"(, "animations": {"a": )" + animation + "}}");
        const auto* read = Find<RotateTimeline>(*fromDocument->FindAnimation("a"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetCurveType(0), c.type);
        // A fresh skeleton that does not have the animation yet: with one of that name and with
        // timelines in it, Read would return the existing animation instead of parsing the record.
        auto data = SpineTest::LoadSkeleton(kSkeleton);
        auto recorded = Read(Record(animation), *data);
        ASSERT_TRUE(recorded);
        const auto* fromRecord = Find<RotateTimeline>(*recorded);
        ASSERT_TRUE(fromRecord);
        EXPECT_EQ(fromRecord->GetCurveType(0), c.type);
    }
}

TEST(AnimationRecordWriter, AnEventOnlyAnimationIsTheFiftyNineBytes) {
    const ByteArray bytes = Record(R"({"events": [{"time": 0.5, "name": "e"}]})");
    // The header takes 14 bytes: two int32 values, 1 and 3, then the name as a byte length of 2
    // and one two-byte character.
    ByteArray expected = {1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 'a', 0};
    expected.insert(expected.end(), 28, 0);  // seven empty sections
    // One event: a count of 1, the name with its length, the time 0.5 as the float bytes 0, 0, 0,
    // 0x3F, and three zero bytes for the int, float and string it does not give. That is 17 bytes,
    // and 14 + 28 + 17 = 59.
    const ByteArray tail = {1, 0, 0, 0, 2, 0, 0, 0, 'e', 0, 0, 0, 0, 0x3F, 0, 0, 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    ASSERT_EQ(expected.size(), 59u);
    EXPECT_EQ(bytes, expected);
}

// Reads the record field by field, so the position is part of the check: one byte too many or too
// few shifts every value after it.
TEST(AnimationRecordWriter, CurveBytesAndFrameDefaults) {
    const ByteArray bytes = Record(R"({"bones": {"b": {
        "shear": [{"time": 0, "y": 2, "curve": "stepped"}, {"time": 1, "x": 3, "curve": 0.25}, {"time": 2}],
        "scale": [{"time": 0, "x": 2}],
        "rotate": [{"time": 0.5, "angle": 9}]}}})");
    DataReader dr;
    dr.Init(&bytes, 0, static_cast<int32_t>(bytes.size()));
    // Skips the header of two numbers and the name to reach the first section.
    dr.ReadInt32();
    dr.ReadInt32();
    dr.ReadString();
    EXPECT_EQ(dr.ReadInt32(), 0);  // slots
    EXPECT_EQ(dr.ReadInt32(), 1);  // bones
    EXPECT_EQ(dr.ReadString(), "b");
    // The number of timelines of this bone. They follow in the order of the JSON, and each begins
    // with its type byte: shear 3, scale 2, rotate 0.
    EXPECT_EQ(dr.ReadInt32(), 3);
    // Shear: x defaults to 0; text curve is stepped, a number a Bézier with
    // c2 0, c3 1, c4 1; the last frame has no curve.
    EXPECT_EQ(dr.ReadByte(), 3);
    EXPECT_EQ(dr.ReadInt32(), 3);
    ExpectFloats(dr, {0, 0, 2});
    EXPECT_EQ(dr.ReadByte(), 1);
    ExpectFloats(dr, {1, 3, 0});
    EXPECT_EQ(dr.ReadByte(), 2);
    ExpectFloats(dr, {0.25f, 0, 1, 1});
    ExpectFloats(dr, {2, 0, 0});
    // Scale: y defaults to 1; one frame, no curve.
    EXPECT_EQ(dr.ReadByte(), 2);
    EXPECT_EQ(dr.ReadInt32(), 1);
    ExpectFloats(dr, {0, 2, 1});
    // A single rotate frame: time and angle only.
    EXPECT_EQ(dr.ReadByte(), 0);
    EXPECT_EQ(dr.ReadInt32(), 1);
    ExpectFloats(dr, {0.5f, 9});
    EXPECT_EQ(dr.ReadInt32(), 0);  // ik follows at once
}

TEST(AnimationRecordWriter, SectionRules) {
    // A two-colour timeline is its type and count only; linear curves are 111.
    const ByteArray twoColor = Record(R"({"slots": {"s": {"twoColor": [{}, {}, {}, {}, {}]}}})");
    // One slot, its name, one timeline of type 2 with 5 frames: 19 bytes in all.
    const ByteArray expectedSlots = {1, 0, 0, 0, 2, 0, 0, 0, 's', 0, 1, 0, 0, 0, 2, 5, 0, 0, 0};
    EXPECT_TRUE(std::equal(expectedSlots.begin(), expectedSlots.end(), twoColor.begin() + 14));
    // The header's 14 bytes, these 19 and seven empty section counts of 4 bytes make 61, which
    // leaves no room for frame data.
    EXPECT_EQ(twoColor.size(), 14 + expectedSlots.size() + 7 * 4);

    // "draworder" counts only without "drawOrder".
    const ByteArray both = Record(R"({"drawOrder": [{"time": 0}], "draworder": [{"time": 0}, {"time": 1}]})");
    const ByteArray lower = Record(R"({"draworder": [{"time": 0}, {"time": 1}]})");
    int32_t bothCount, lowerCount;
    // The draw order count lies behind the 14-byte header and six empty sections of 4 bytes. It is
    // copied out with memcpy because position 38 is not aligned for an int32.
    std::memcpy(&bothCount, both.data() + 14 + 24, 4);
    std::memcpy(&lowerCount, lower.data() + 14 + 24, 4);
    EXPECT_EQ(bothCount, 1);
    EXPECT_EQ(lowerCount, 2);

    // A deform frame without vertices: its offset and "no vertices".
    const ByteArray deform = Record(R"({"deform": {"default": {"A": {"m": [{"time": 0, "offset": 4}]}}}})");
    const ByteArray deformTail = {4, 0, 0, 0, 0};
    // The 8 bytes left off at the end are the zero counts of the draw order and event sections,
    // which follow the deform section.
    EXPECT_TRUE(std::equal(deformTail.begin(), deformTail.end(), deform.end() - 8 - deformTail.size()));

    EXPECT_EQ(SpineUtil::GetSlotAnimationType("other"), 0);
    EXPECT_EQ(SpineUtil::GetBoneAnimationType("shear"), 3);
}

TEST(AnimationRecordWriter, KeyTimeLimitAndFiles) {
    TesselTest::TempDir dir;
    const auto json = dir.Path() / "in.json";
    const auto out = dir.Path() / "out.bytes";
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the conversion opens it.
    auto write = [&](const std::string& text) { std::ofstream(json, std::ios::binary) << text; };
    // Only the first animation of a file is converted: the output is as long as the record of
    // first alone. Its key at 19.99 is just inside the limit.
    write(R"({"first": {"bones": {"b": {"rotate": [{"time": 19.99}]}}}, "second": {"events": []}})");
    EXPECT_TRUE(SpineUtil::ConvertAnimationJsonToBytes(json, out));
    const auto size = std::filesystem::file_size(out);
    EXPECT_EQ(size, Record(R"({"bones": {"b": {"rotate": [{"time": 19.99}]}}})", "first").size());
    // Without this the old output would still be there, and the checks below that no file exists
    // would fail.
    std::filesystem::remove(out);

    // A key at exactly 20 is already too late, whether it belongs to an event or a deform frame.
    // The conversion then answers false, without throwing, and leaves no output file.
    for (const char* late :
         {R"({"x": {"events": [{"time": 20, "name": "e"}]}})", R"({"x": {"drawOrder": [{"time": 25}]}})",
          R"({"x": {"deform": {"s": {"l": {"m": [{"time": 20}]}}}}})"}) {
        write(late);
        EXPECT_FALSE(SpineUtil::ConvertAnimationJsonToBytes(json, out)) << late;
        EXPECT_FALSE(std::filesystem::exists(out)) << late;
    }
    bool inTime = true;
    Record(R"({"events": [{"time": 20, "name": "e"}]})", "a", &inTime);
    EXPECT_FALSE(inTime);

    write("{}");
    // A file without animations is a success with an empty output, unlike the refusals above,
    // which write no file.
    EXPECT_TRUE(SpineUtil::ConvertAnimationJsonToBytes(json, out));
    EXPECT_EQ(std::filesystem::file_size(out), 0u);
    std::filesystem::remove(out);

    // Malformed input throws and leaves no file.
    for (const char* bad : {"{", R"({"x": {"events": [{"time": 1}]}})",
                            R"({"x": {"slots": {"s": {"color": [{"color": "fff"}]}}}})",
                            R"({"x": {"bones": {"b": {"rotate": [{"angle": "big"}]}}}})"}) {
        // In turn: JSON that is cut off, an event without a name, a colour of three digits, and
        // text where a number belongs.
        write(bad);
        EXPECT_ANY_THROW(SpineUtil::ConvertAnimationJsonToBytes(json, out)) << bad;
        EXPECT_FALSE(std::filesystem::exists(out)) << bad;
    }
}

TEST(AnimationRecordWriter, ColourHelpers) {
    float r, g, b, a;
    // Upper and lower case digits may be mixed: 80 is 128 and Cc is 204, each divided by 255.
    SpineUtil::ToColor("ff8000Cc", r, g, b, a);
    EXPECT_FLOAT_EQ(r, 1);
    EXPECT_FLOAT_EQ(g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(a, 204 / 255.0f);
    // A character that is not a hex digit counts as 0 and does not throw; only the length of the
    // text is checked strictly.
    EXPECT_EQ(SpineUtil::HexCharToNumber('z'), 0);
    // The index counts colour pairs, not characters: index 2 of 0010ff is ff, so 255/255 = 1. The
    // last argument is the length the text must have.
    EXPECT_FLOAT_EQ(SpineUtil::ToColor("0010ff", 2, 6), 1);
    // A plain try block, because both the message, compared letter for letter, and the parameter
    // name are inspected.
    try {
        SpineUtil::ToColor("fff", r, g, b);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Color hexidecimal length must be 6, recieved: fff");
        EXPECT_EQ(e.ParamName, "hexString");
    }
    EXPECT_THROW(SpineUtil::ToColor("ff", r, g, b, a), ArgumentError);
    // The first pair exists, but the text has 4 characters instead of the 6 asked for, so it is
    // refused.
    EXPECT_THROW(SpineUtil::ToColor("ffff", 0, 6), ArgumentError);
}

// ---- Reader ----------------------------------------------------------------------

class AnimationRecordReader : public ::testing::Test {
  protected:
    // Built anew for each test, since reading adds events and some tests register animations that
    // later reads would find.
    std::shared_ptr<SkeletonData> data = SpineTest::LoadSkeleton(kSkeleton);
};

TEST_F(AnimationRecordReader, BonesAreScaledAndConstraintsKeyed) {
    const ByteArray bytes = Record(R"({"bones": {"arm": {"translate": [{"time": 0, "x": 10, "y": -4}],
                                                         "scale": [{"time": 0, "x": 2, "y": 2}]}},
        "ik": {"reach": [{"time": 0, "softness": 3, "bendPositive": false, "stretch": true}]},
        "transform": {"tc": [{"time": 0, "rotateMix": 0.5, "curve": "stepped"}, {"time": 1}]},
        "path": {"track": {"position": [{"time": 0, "position": 5, "curve": 0.5}, {"time": 1, "curve": "stepped"},
                                        {"time": 2, "curve": "stepped"}],
                           "spacing": [{"time": 0, "spacing": 10}],
                           "other": [{}, {}]}}})");
    // With a scale of 0.01 the translation 10 becomes 0.1 and -4 becomes -0.04, while the bone's
    // scale factor 2 is not a length and stays 2.
    auto animation = Read(bytes, *data, 0.01f);
    ASSERT_TRUE(animation);
    const auto* translate = Find<TranslateTimeline>(*animation);
    ASSERT_TRUE(translate);
    // Frames are stored flat, with the time at index 0 and x and y after it.
    EXPECT_FLOAT_EQ(translate->frames[1], 0.1f);
    EXPECT_FLOAT_EQ(translate->frames[2], -0.04f);
    const auto* scale = Find<ScaleTimeline>(*animation);
    EXPECT_EQ(scale->frames[1], 2);
    const auto* ik = Find<IkConstraintTimeline>(*animation);
    EXPECT_EQ(ik->frames[3], -1);           // bend direction
    EXPECT_FLOAT_EQ(ik->frames[2], 0.03f);  // softness times s
    EXPECT_EQ(ik->frames[5], 1);            // stretch
    const auto* transform = Find<TransformConstraintTimeline>(*animation);
    EXPECT_EQ(transform->GetCurveType(0), CurveTimeline::STEPPED);
    const auto* position = Find<PathConstraintPositionTimeline>(*animation);
    ASSERT_TRUE(position);
    EXPECT_FLOAT_EQ(position->frames[1], 0.05f);  // fixed position: scaled
    EXPECT_EQ(position->GetCurveType(0), CurveTimeline::BEZIER);
    EXPECT_EQ(position->GetCurveType(1), CurveTimeline::STEPPED);
    const auto* spacing = Find<PathConstraintSpacingTimeline>(*animation);
    EXPECT_FLOAT_EQ(spacing->frames[1], 0.1f);  // length spacing: scaled
    // The latest key is the path position's at time 2; the timeline called other neither extends
    // the animation nor upsets what is read.
    EXPECT_FLOAT_EQ(animation->Duration(), 2);
}

TEST_F(AnimationRecordReader, ATwoColourTimelineIsSkippedAndWhatFollowsIsRead) {
    const ByteArray bytes =
        Record(R"({"slots": {"A": {"twoColor": [{}, {}], "color": [{"time": 0.5, "color": "ff000080"}],
                                                      "attachment": [{"time": 1, "name": null}]},
                                                "unknown": {"color": [{"time": 3}]}}})");
    auto animation = Read(bytes, *data);
    ASSERT_TRUE(animation);
    // The colour and attachment timelines remain. The two-colour one has only its type and count
    // in the record, so the reader must not consume frames for it, or the colour that follows
    // would be misread.
    ASSERT_EQ(animation->Timelines().Count(), 2);
    const auto* color = Find<ColorTimeline>(*animation);
    ASSERT_TRUE(color);
    // Index 4 is the alpha of the first key, after time, red, green and blue: 0x80 is 128.
    EXPECT_FLOAT_EQ(color->frames[4], 128 / 255.0f);
    // A null name is a key in its own right, one that empties the slot, and is kept apart from a
    // key with a name.
    EXPECT_FALSE(Find<AttachmentTimeline>(*animation)->hasAttachmentName[0]);
    EXPECT_EQ(animation->Duration(), 1);  // the unknown slot's timeline is not kept
}

TEST_F(AnimationRecordReader, ExistingAnimationsAndRepeatedReads) {
    const ByteArray bytes = Record(R"({"bones": {"arm": {"rotate": [{"time": 0, "angle": 5}]}}})");
    auto first = Read(bytes, *data);
    // Reading does not register its result in the skeleton data, so the second read parses the
    // record again and gives a separate object with equal frames.
    auto second = Read(bytes, *data);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(static_cast<const RotateTimeline&>(*first->Timelines()[0]).frames,
              static_cast<const RotateTimeline&>(*second->Timelines()[0]).frames);

    data->AddAnimation(first);
    const ByteArray cut(bytes.begin(), bytes.begin() + 14);  // only the header
    EXPECT_EQ(Read(cut, *data), first);  // a name with timelines: that animation, nothing more read

    // An animation without timelines does not count as loaded, so the record is parsed. It does
    // serve as the fallback when that parse fails, where otherwise null would be returned.
    auto empty = std::make_shared<Animation>("hollow", ExposedList<std::shared_ptr<Timeline>>(), 0.0f);
    data->AddAnimation(empty);
    const ByteArray hollow = Record(R"({"bones": {"arm": {"rotate": [{"time": 0}]}}})", "hollow");
    auto parsed = Read(hollow, *data);
    EXPECT_NE(parsed, empty);  // no timelines: the record is read
    EXPECT_EQ(Read(ByteArray(hollow.begin(), hollow.end() - 3), *data), empty);  // cut: the existing one
}

TEST_F(AnimationRecordReader, CutRecordsAndBoneNotFound) {
    TesselTest::LogCapture log;
    const ByteArray bytes =
        Record(R"({"bones": {"ghost": {"rotate": [{"time": 0}]}, "arm": {"rotate": [{"time": 0}]}}})");
    auto animation = Read(bytes, *data);
    ASSERT_TRUE(animation);
    // The ghost timeline is read past and dropped, so the one for arm behind it still arrives. An
    // unknown bone costs one log line, not the whole animation.
    EXPECT_EQ(animation->Timelines().Count(), 1);
    EXPECT_EQ(log.Count("Animation:a Bone not found: ghost Skeleton: test"), 1);
    // Tries every length short of the full record. Wherever the input ends, the answer is null and
    // never an animation with part of its timelines.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(Read(ByteArray(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)), *data),
                  nullptr)
            << n;
}

TEST_F(AnimationRecordReader, AVersionOneRecordHasNoTransformOrPathSections) {
    // Written by hand, since Record produces version 3. The second number is the version, 1 here,
    // and the deform section comes right after slots, bones and ik.
    DataWriter dw(256);
    dw.WriteInt32(1), dw.WriteInt32(1), dw.WriteString(std::string_view("old"));
    dw.WriteInt32(0), dw.WriteInt32(0), dw.WriteInt32(0);                             // slots, bones, ik
    dw.WriteInt32(1), dw.WriteString(std::string_view("default")), dw.WriteInt32(1);  // deform
    dw.WriteString(std::string_view("A")), dw.WriteInt32(1), dw.WriteString(std::string_view("m"));
    // One frame at 0.5 with offset 0 and no vertices of its own, so it takes over the mesh's setup
    // values.
    dw.WriteInt32(1), dw.WriteFloat(0.5f), dw.WriteInt32(0), dw.WriteBool(false);
    dw.WriteInt32(0), dw.WriteInt32(0);  // draw order, events
    const ByteArray bytes(dw.Data().begin(), dw.Data().begin() + dw.Length());
    auto animation = Read(bytes, *data);
    ASSERT_TRUE(animation);
    const auto* deform = Find<DeformTimeline>(*animation);
    ASSERT_TRUE(deform);
    EXPECT_EQ(deform->frameVertices[0], (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));  // the setup vertices
}

TEST_F(AnimationRecordReader, DeformFramesAndTheirFaults) {
    // Offset 6 and 4 values on 8 setup values: 10 entries.
    auto animation = Read(
        Record(
            R"({"deform": {"default": {"A": {"m": [{"time": 0, "offset": 6, "vertices": [10, 20, 30, 40]}]}}}})"),
        *data, 2);
    ASSERT_TRUE(animation);
    // Values before the offset keep the setup. From there the scaled input is added: 7 + 10 * 2 =
    // 27 and 8 + 20 * 2 = 48. Past the eight setup values there is nothing to add to, so 30 and 40
    // become 60 and 80.
    EXPECT_EQ(Find<DeformTimeline>(*animation)->frameVertices[0],
              (std::vector<float>{1, 2, 3, 4, 5, 6, 27, 48, 60, 80}));

    struct Case {
        const char* what;
        std::string json;
    };
    // Each case must give null rather than throw or reserve memory for an array of the claimed
    // size; the third offset alone would ask for two billion floats.
    const Case failing[] = {
        {"a negative offset",
         R"({"deform": {"default": {"A": {"m": [{"time": 0, "offset": -1, "vertices": [1]}]}}}})"},
        {"an attachment without vertices", R"({"deform": {"default": {"B": {"r": [{"time": 0}]}}}})"},
        {"an offset whose array the input cannot pay for",
         R"({"deform": {"default": {"A": {"m": [{"time": 0, "offset": 2000000000, "vertices": [1]}]}}}})"},
    };
    for (const Case& c : failing)
        EXPECT_EQ(Read(Record(c.json), *data), nullptr) << c.what;

    // An offset whose end is past int32.
    DataWriter dw(256);
    dw.WriteInt32(1), dw.WriteInt32(3), dw.WriteString(std::string_view("far"));
    for (int i = 0; i < 5; ++i)
        dw.WriteInt32(0);  // slots, bones, ik, transform, path
    dw.WriteInt32(1), dw.WriteString(std::string_view("default")), dw.WriteInt32(1);
    dw.WriteString(std::string_view("A")), dw.WriteInt32(1), dw.WriteString(std::string_view("m"));
    // The offset is the largest int32, so adding the two values' count no longer fits the type;
    // the reader has to refuse it before using the sum.
    dw.WriteInt32(1), dw.WriteFloat(0), dw.WriteInt32(INT32_MAX), dw.WriteBool(true);
    dw.WriteFloatArray({1, 2});
    dw.WriteInt32(0), dw.WriteInt32(0);
    EXPECT_EQ(Read(ByteArray(dw.Data().begin(), dw.Data().begin() + dw.Length()), *data), nullptr);
}

TEST_F(AnimationRecordReader, DrawOrderFrames) {
    // The text goes inside the frame object, hence its leading comma. A failed read is reported as
    // -99, which cannot be mistaken for a slot index.
    auto orderOf = [&](const std::string& offsets) -> std::vector<int> {
        auto animation = Read(Record(R"({"drawOrder": [{"time": 0)" + offsets + "}]}"), *data);
        if (!animation)
            return {-99};
        return Find<DrawOrderTimeline>(*animation)->drawOrders[0];
    };
    // Each entry of the result is the slot drawn at that place. C moves from 2 to 0, and A and B
    // fill the free places in their old order: 2, 0, 1.
    EXPECT_EQ(orderOf(R"(, "offsets": [{"slot": "C", "offset": -2}])"), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(orderOf(""), (std::vector<int>{0, 1, 2}));
    // The unknown slot is skipped and A still moves from 0 to 1, which lets B go first.
    EXPECT_EQ(orderOf(R"(, "offsets": [{"slot": "nobody", "offset": 1}, {"slot": "A", "offset": 1}])"),
              (std::vector<int>{1, 0, 2}));
    // B would land at 1 + 5 = 6, outside the three places, so the entry is ignored and the order
    // stays as set up.
    EXPECT_EQ(orderOf(R"(, "offsets": [{"slot": "B", "offset": 5}])"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(orderOf(R"(, "offsets": [{"slot": "A", "offset": 1}, {"slot": "B", "offset": 1},
                                     {"slot": "C", "offset": 1}, {"slot": "A", "offset": 1}])"),
              (std::vector<int>{-99}));  // more entries than slots fails the parse
}

TEST_F(AnimationRecordReader, EventsLookUpOrAddTheirData) {
    const int before = data->EventCount();
    auto animation = Read(Record(R"({"events": [{"time": 0, "name": "known", "float": 9},
                                                {"time": 1, "name": "fresh", "int": 4, "string": "x"}]})"),
                          *data);
    ASSERT_TRUE(animation);
    const auto* events = Find<EventTimeline>(*animation);
    // The record gives only a float for this event, so the int and the string come from the
    // skeleton's event data.
    EXPECT_EQ(events->events[0]->Int, 7);
    EXPECT_EQ(events->events[0]->Float, 9);
    EXPECT_EQ(events->events[0]->String, "s");
    EXPECT_EQ(events->events[1]->Int, 4);
    EXPECT_EQ(events->events[1]->String, "x");
    // Only fresh is new; known was found and not added a second time.
    EXPECT_EQ(data->EventCount(), before + 1);
    EXPECT_EQ(events->events[1]->Data, data->FindEvent("fresh"));

    // A failed parse keeps the event data it added.
    ByteArray cut = Record(R"({"events": [{"time": 0, "name": "kept"}, {"time": 1, "name": "kept2"}]})");
    // The last event ends with a 4-byte time and three flag bytes, so cutting 5 bytes ends the
    // input inside its time. By then the first event has been read and its data added.
    cut.resize(cut.size() - 5);
    EXPECT_EQ(Read(cut, *data), nullptr);
    EXPECT_TRUE(data->FindEvent("kept"));
}

// ---- Reading on the worker ---------------------------------------------------------

class AnimationRecordAsync : public AnimationRecordReader {
  protected:
    // The worker is shared by the whole process, so each test resets it to keep reads left over
    // from another test out of its results.
    void SetUp() override { LoomSingleton::Worker().Reset(); }
    void TearDown() override {
        // The hooks go first: a test's hook refers to its local variables, which no longer exist
        // once the test body has ended.
        LoomSingleton::Worker().SetHooks({});
        LoomSingleton::Worker().Reset();
    }
    // Update runs the waiting callbacks on the calling thread, so a wait that only slept would
    // never see the answer.
    template <typename Done>
    void PumpUntil(Done done) {
        TesselTest::PollUntil(
            done, [] { LoomSingleton::Worker().Update(); }, "the read's answer");
    }
};

TEST_F(AnimationRecordAsync, CallbacksComeOnTheMainThreadInStartOrder) {
    auto first =
        std::make_shared<const ByteArray>(Record(R"({"events": [{"time": 0, "name": "known"}]})", "one"));
    // Three bytes of padding stand before the second record; the overload used for it takes the
    // start offset, 3, as its second argument.
    ByteArray padded = {9, 9, 9};
    const ByteArray second = Record(R"({"bones": {"arm": {"rotate": [{"time": 0}]}}})", "two");
    padded.insert(padded.end(), second.begin(), second.end());
    const auto mainId = std::this_thread::get_id();
    // Needs no lock, because the callbacks run on the thread that pumps the worker, which is this
    // one.
    std::vector<std::string> answers;
    bool onMain = true;
    SpineUtil::ReadAnimation(first, data, 1, [&](std::shared_ptr<Animation> a) {
        onMain = onMain && std::this_thread::get_id() == mainId;
        answers.push_back(a ? a->Name() : "none");
    });
    SpineUtil::ReadAnimation(
        std::make_shared<const ByteArray>(padded), 3, data, 1,
        [&](std::shared_ptr<Animation> a) { answers.push_back(a ? a->Name() : "none"); });
    // Two bytes are not even a full header. The callback still comes, with null, so a caller
    // waiting for an answer gets one.
    SpineUtil::ReadAnimation(
        std::make_shared<const ByteArray>(ByteArray{1, 0}), data, 1,
        [&](std::shared_ptr<Animation> a) { answers.push_back(a ? a->Name() : "none"); });
    EXPECT_TRUE(answers.empty());  // never within the starting call
    PumpUntil([&] { return answers.size() == 3; });
    EXPECT_EQ(answers, (std::vector<std::string>{"one", "two", "none"}));
    EXPECT_TRUE(onMain);
}

TEST_F(AnimationRecordAsync, AMissingArrayIsReportedByTheWorkerAndNeverCalledBack) {
    // Atomic because the hook may run on the worker's thread while the main thread reads the
    // count.
    std::atomic<int> reports{0};
    LoomSingleton::Worker().SetHooks({[&](const std::string&, LoomAction) { ++reports; }, nullptr});
    bool called = false, after = false;
    SpineUtil::ReadAnimation(nullptr, data, 1, [&](std::shared_ptr<Animation>) { called = true; });
    // Answers come in start order, so once this second read has called back, the first one has had
    // its turn and called can be judged.
    SpineUtil::ReadAnimation(std::make_shared<const ByteArray>(Record("{}")), data, 1,
                             [&](std::shared_ptr<Animation>) { after = true; });
    PumpUntil([&] { return after && reports.load() == 1; });
    EXPECT_FALSE(called);
}

TEST_F(AnimationRecordAsync, AShutDownWorkerDropsTheRead) {
    // Shut down before the read is started, so the request is dropped without an answer, not even
    // a null one.
    LoomSingleton::Worker().Dispos();
    bool called = false;
    SpineUtil::ReadAnimation(std::make_shared<const ByteArray>(Record("{}")), data, 1,
                             [&](std::shared_ptr<Animation>) { called = true; });
    for (int i = 0; i < 5; ++i)
        LoomSingleton::Worker().Update();
    EXPECT_FALSE(called);
}

// Both threads touch the skeleton data's animation and event lists: the
// worker looks up and adds events while the main thread registers animations
// and adds a JSON animation that brings a new event.
TEST_F(AnimationRecordAsync, APendingReadWhileTheMainThreadAddsAnimations) {
    // Two hundred events with different names, so the worker adds to the event list again and
    // again while the main thread is busy below.
    std::string events;
    for (int i = 0; i < 200; ++i)
        events += std::string(i ? ", " : "") + R"({"time": 0, "name": "w)" + std::to_string(i) + R"("})";
    auto bytes = std::make_shared<const ByteArray>(Record(R"({"events": [)" + events + "]}", "worker"));
    bool done = false;
    // Set only for a real animation, so a failed read shows up as a wait that never ends well.
    SpineUtil::ReadAnimation(bytes, data, 1, [&](std::shared_ptr<Animation> a) { done = a != nullptr; });
    LoomSingleton::Worker().Update();  // starts the worker
    SkeletonJson json(std::make_shared<RegionlessAttachmentLoader>());
    // The loop does not pump, which leaves the read pending. Each round adds an empty animation
    // directly and another through JSON that brings its own event.
    for (int i = 0; i < 20; ++i) {
        data->AddAnimation(std::make_shared<Animation>("main" + std::to_string(i),
                                                       ExposedList<std::shared_ptr<Timeline>>(), 0.0f));
        json.AddAnimation(R"({"json)" + std::to_string(i) + R"(": {"events": [{"time": 0, "name": "m)" +
                              std::to_string(i) + R"("}]}})",
                          *data);
    }
    PumpUntil([&] { return done; });
    // The last item of each side is looked up: the worker's final event, the main thread's final
    // event and its final animation.
    EXPECT_TRUE(data->FindEvent("w199"));
    EXPECT_TRUE(data->FindEvent("m19"));
    EXPECT_TRUE(data->FindAnimation("json19"));
}

}  // namespace
}  // namespace TesselFrameWork
