/*
 * One fixture skeleton is read through the JSON reader, written out as binary by a test helper,
 * read back through the binary reader and compared, so the two readers check each other. The JSON
 * read has to come first, because the binary bytes are built from its result. The other tests feed
 * in broken or oversized input and expect a SpineException, never a crash, a read past the end or
 * runaway memory. The raw JSON parser is tested apart, as it reports failure by returning null
 * instead of throwing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "characters/runtime/Animation.h"
#include "characters/runtime/SkeletonBinary.h"
#include "characters/runtime/SkeletonJson.h"
#include "characters/runtime/SpineException.h"
#include "characters/support/Fixtures.h"
#include "characters/support/SkeletonBinaryWriter.h"

using namespace Spine;

namespace {

// Uses a loader that needs no atlas, so attachments are read without regions. A failed read throws
// before data is touched, and the exception passes straight on to the test that expects it. The
// name is assigned by hand, not taken from the bytes.
std::shared_ptr<SkeletonData> ReadBinary(const std::vector<uint8_t>& bytes) {
    SkeletonBinary binary(std::make_shared<RegionlessAttachmentLoader>());
    auto data = binary.ReadSkeletonData(bytes);
    data->name = "fixture";
    return data;
}

// The writer gets both the parsed data and the raw JSON document of the same fixture. A mismatch
// after the round trip can therefore lie in either reader or in the writer.
std::vector<uint8_t> FixtureBytes(const SkeletonData& data) {
    auto doc = Json::Deserialize(SpineTest::kEveryKindSkeleton);
    return SpineTest::WriteSkeletonBinary(data, *doc);
}

}  // namespace

TEST(SkeletonReaders, JsonAndBinaryFormsGiveEqualData) {
    auto fromJson = SpineTest::ReadFixture();
    auto fromBinary = ReadBinary(FixtureBytes(*fromJson));
    SpineTest::ExpectSameSkeleton(*fromJson, *fromBinary);
    // The fixture really holds every kind.
    EXPECT_EQ(fromJson->bones->Count(), 6);
    EXPECT_EQ(fromJson->skins.Count(), 2);
    auto walk = fromJson->FindAnimation("walk");
    ASSERT_NE(walk, nullptr);
    // A set, so several timelines of one kind count once. The fixture must keep all 15 kinds, or
    // the comparison above would pass without covering one; adding a kind to it means raising this
    // number.
    std::set<TimelineType> kinds;
    for (const auto& t : walk->Timelines())
        kinds.insert(t->Type());
    EXPECT_EQ(kinds.size(), 15u);
}

TEST(SkeletonReaders, JsonFieldsFollowTheFormat) {
    auto data = SpineTest::ReadFixture();
    const BoneData& b1 = *data->FindBone("b1");
    EXPECT_EQ(b1.parent, data->FindBone("root"));
    EXPECT_FLOAT_EQ(b1.scaleX, 1.25f);
    EXPECT_EQ(data->FindBone("b5")->transformMode, TransformMode::NoScaleOrReflection);
    EXPECT_TRUE(data->FindBone("b5")->skinRequired);
    const SlotData& s0 = *data->FindSlot("s0");
    EXPECT_TRUE(s0.hasSecondColor);
    // Each pair of hex digits becomes a channel from 0 to 1: 0x20 is 32, and 32 / 255 is about
    // 0.125.
    EXPECT_FLOAT_EQ(s0.g2, 0x20 / 255.0f);
    EXPECT_EQ(s0.blendMode, BlendMode::Additive);
    EXPECT_FALSE(data->FindSlot("s3")->hasAttachmentName);

    // SkinName is the part after the slash, while FindSkin takes the full name.
    auto hat = data->FindSkin("costume/hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->SkinName(), "hat");
    // The lookup key and the attachment's own name may differ: slot 3 holds it under hat, but it
    // calls itself hat_small. Path, checked below for region1, is a third and separate name.
    auto hatAttachment = hat->GetAttachment(3, "hat");
    ASSERT_NE(hatAttachment, nullptr);
    EXPECT_EQ(hatAttachment->Name(), "hat_small");
    auto region = std::dynamic_pointer_cast<RegionAttachment>(data->defaultSkin->GetAttachment(0, "region1"));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Path, "parts/region1");
    EXPECT_FALSE(region->Valid);  // read without atlases

    // A linked mesh takes its geometry from its parent, here 8 floats for four vertices. With
    // deform sharing off, deformAttachment is the mesh itself, so deform keys made for the parent
    // do not apply to it.
    auto linked = std::dynamic_pointer_cast<MeshAttachment>(data->defaultSkin->GetAttachment(1, "linked1"));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->ParentMesh(), data->defaultSkin->GetAttachment(1, "mesh1"));
    EXPECT_EQ(linked->vertices.size(), 8u);
    EXPECT_EQ(linked->deformAttachment, linked.get());  // "deform": false

    auto weighted =
        std::dynamic_pointer_cast<MeshAttachment>(data->defaultSkin->GetAttachment(2, "weighted"));
    ASSERT_NE(weighted, nullptr);
    // Each vertex stores its bone count and then that many bone indices: 1 | 1, then 2 | 1, 2,
    // then 1 | 4. That makes three vertices, and with two floats each worldVerticesLength is 6.
    EXPECT_EQ(weighted->bones, (std::vector<int>{1, 1, 2, 1, 2, 1, 4}));
    EXPECT_EQ(weighted->worldVerticesLength, 6);

    auto walk = data->FindAnimation("walk");
    EXPECT_FLOAT_EQ(walk->Duration(), 2.0f);
    for (const auto& t : walk->Timelines()) {
        if (t->Type() == TimelineType::Color) {
            // The static casts in this loop rely on the Type check just before them.
            auto& color = static_cast<const ColorTimeline&>(*t);
            EXPECT_EQ(color.GetCurveType(0), CurveTimeline::STEPPED);
            EXPECT_EQ(color.GetCurveType(1), CurveTimeline::BEZIER);
            // A stepped curve holds the first key's value until the next key, so 70% of the way
            // through the percentage is still 0. The Bezier check needs a wide tolerance because
            // the curve is approximated by short straight segments.
            EXPECT_FLOAT_EQ(color.GetCurvePercent(0, 0.7f), 0.0f);
            EXPECT_NEAR(color.GetCurvePercent(1, 0.5f), 0.5f, 0.05f);
        }
        if (t->Type() == TimelineType::DrawOrder) {
            auto& order = static_cast<const DrawOrderTimeline&>(*t);
            // Entry i names the slot drawn at place i: slot 1 first, then slot 5, with the others
            // following in setup order. The empty list at the second key stands for the setup
            // order itself.
            EXPECT_EQ(order.drawOrders[0], (std::vector<int>{1, 5, 0, 2, 3, 4, 6, 7}));
            EXPECT_TRUE(order.drawOrders[1].empty());
        }
        if (t->Type() == TimelineType::Event) {
            auto& events = static_cast<const EventTimeline&>(*t);
            EXPECT_EQ(events.events[0]->Int, 7);
            EXPECT_FLOAT_EQ(events.events[0]->Float, 1.5f);  // the definition's
            EXPECT_EQ(events.events[0]->String, "step");
        }
        if (t->Type() == TimelineType::Deform) {
            auto& deform = static_cast<const DeformTimeline&>(*t);
            if (deform.slotIndex == 1) {
                // The frame's array covers all four vertices of the mesh as final positions, so it
                // has the mesh's full eight floats.
                EXPECT_EQ(deform.frameVertices[1], (std::vector<float>{0, 0, 11, 1, 12, 12, 0, 10}));
            }
        }
    }
}

TEST(SkeletonReaders, MalformedJsonFailsWithTheRuntimeError) {
    // The mesh cases with five vertex numbers for one uv pair are read as weighted, since plain
    // vertices would match the uvs in length. [1, 9, 0, 0, 1] thus means one bone, index 9, then
    // x, y and weight, while index 0 is the only bone there. 3e9 is above the int32 limit of
    // 2147483647, so it must be refused before it is converted. In the deform case, offset 5 plus
    // 2 values makes 7, past the mesh's 6 floats.
    const char* cases[] = {
        "not json",
        R"({"bones": [{"name": "a", "parent": "missing"}]})",
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "zz"}]})",
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "12"}]})",
        // a weighted vertex naming a bone past the skeleton's
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default",
           "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0], "triangles": [],
           "vertices": [1, 9, 0, 0, 1]}}}}]})",
        // a NaN-free but out-of-int32 count
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default",
           "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0], "triangles": [],
           "vertices": [3e9, 0, 0, 0, 1]}}}}]})",
        // a negative bone count in a weighted vertex
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default",
           "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0], "triangles": [],
           "vertices": [-1, 0, 0, 0, 1]}}}}]})",
        // a triangle past the vertices
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default",
           "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0,1,1,0,1], "triangles": [0,1,3],
           "vertices": [0,0,1,1,0,1]}}}}]})",
        // a deform offset past the vertices
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default",
           "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0,1,1,0,1], "triangles": [0,1,2],
           "vertices": [0,0,1,1,0,1]}}}}], "animations": {"a": {"deform": {"default": {"s": {"m":
           [{"time": 0, "offset": 5, "vertices": [1, 1]}]}}}}}})",
        // a linked mesh naming itself
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default",
           "attachments": {"s": {"m": {"type": "linkedmesh", "parent": "m"}}}}]})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        // A new reader for each case, so nothing left over from a failed read can affect the next
        // one. The trace above names the JSON that failed.
        SkeletonJson reader(std::make_shared<RegionlessAttachmentLoader>());
        EXPECT_THROW(reader.ReadSkeletonData(json), SpineException);
    }
}

TEST(SkeletonReaders, JsonNumbersAreSinglePrecisionAndMembersKeepTheirOrder) {
    auto value = Json::Deserialize(R"({"z": 0.1, "a": [1e40, -1e-50, 16777217], "m": "\u00e9\ud83d\ude00"})");
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(value->object.size(), 3u);
    // Members are kept as a list of pairs in text order; a sorted map would put a before z.
    EXPECT_EQ(value->object[0].first, "z");
    EXPECT_EQ(value->object[1].first, "a");
    EXPECT_EQ(value->Get("z")->number, 0.1f);
    EXPECT_TRUE(std::isinf(value->Get("a")->array[0].number));
    EXPECT_EQ(value->Get("a")->array[1].number, 0.0f);
    EXPECT_EQ(value->Get("a")->array[2].number, 16777216.0f);
    EXPECT_EQ(value->Get("m")->string, "\xC3\xA9\xF0\x9F\x98\x80");
    // Brackets nested 300 deep are refused although they balance, which bounds how deep the parser
    // goes. A trailing comma is refused as well. Both return null.
    EXPECT_EQ(Json::Deserialize(std::string(300, '[') + std::string(300, ']')), nullptr);
    EXPECT_EQ(Json::Deserialize(R"({"a": 1,})"), nullptr);
}

TEST(SkeletonReaders, MalformedBinaryFailsWithoutReadingPastTheEnd) {
    auto data = SpineTest::ReadFixture();
    const std::vector<uint8_t> bytes = FixtureBytes(*data);
    // Every truncation fails cleanly (the sanitizers check the reads).
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        // Cuts run 0, 7, 14 and so on, beginning with empty input. Each goes into a vector of just
        // that length, so a read past the cut leaves the allocation, where a sanitizer can see it;
        // a view into the full bytes would hide it.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(ReadBinary(part), SpineException) << cut;
    }
    // A huge string count (a negative varint) and a count larger than the input.
    const std::vector<uint8_t> header = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> negative = header;
    // The header stops right before the string count. As a varint, four bytes of 0xFF give 28 set
    // bits and 0x0F adds the top four, so all 32 are set and the count is -1 as a signed int.
    negative.insert(negative.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
    EXPECT_THROW(ReadBinary(negative), SpineException);
    std::vector<uint8_t> oversized = header;
    // Three groups of seven set bits make 2^21 - 1 = 2097151 strings, with no bytes left to hold
    // them.
    oversized.insert(oversized.end(), {0xFF, 0xFF, 0x7F});
    EXPECT_THROW(ReadBinary(oversized), SpineException);
}

TEST(SkeletonReaders, BinaryIndicesAreCheckedAgainstTheirLists) {
    // Header, no strings, two bones where the second names itself as parent.
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> bone = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0,    0};  // floats, mode 0, skin 0
    // A string's length byte is one more than its length, so 2 comes before the single letter a.
    // The first bone has no parent index; its floats follow the name directly.
    bytes.insert(bytes.end(), {2, 2, 'a'});                     // two bones; "a"
    bytes.insert(bytes.end(), bone.begin(), bone.end());
    bytes.insert(bytes.end(), {2, 'b', 1});  // "b", parent index 1: itself
    bytes.insert(bytes.end(), bone.begin(), bone.end());
    EXPECT_THROW(ReadBinary(bytes), SpineException);
}

TEST(SkeletonReaders, KeysThatOnlyRepeatSetupVerticesCannotExhaustMemory) {
    // 5000 vertices, then 100000 deform keys of a few bytes each that would
    // each copy all of them.
    std::string uvs, vertices;
    for (int i = 0; i < 5000; ++i) {
        uvs += std::string(i ? "," : "") + "0,0";
        vertices += std::string(i ? "," : "") + "1,1";
    }
    std::string keys;
    // An empty key takes about 3 bytes of JSON but would expand to 10000 floats, or 40000 bytes.
    // With 100000 keys, some 300 KB of text would ask for about 4 GB, so the reader has to stop on
    // expansion, not on input size.
    for (int i = 0; i < 100000; ++i)
        keys += std::string(i ? "," : "") + "{}";
    const std::string json = R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
        "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [)" +
                             uvs + R"(], "triangles": [], "vertices": [)" + vertices +
                             R"(]}}}}], "animations": {"a": {"deform": {"default": {"s": {"m": [)" + keys +
                             "]}}}}}}";
    SkeletonJson reader(std::make_shared<RegionlessAttachmentLoader>());
    // The message is checked as well as the type, because a mistake in the JSON assembled above
    // would also throw a SpineException and pass for the limit.
    try {
        reader.ReadSkeletonData(json);
        ADD_FAILURE();
    } catch (const SpineException& e) {
        EXPECT_NE(std::string(e.what()).find("expands far beyond"), std::string::npos) << e.what();
    }
}

// Names are looked up through an index: a long chain named parent by parent,
// with constraints and slots naming its bones, reads with every link right
// (and in linear time: a scan per name made this minutes long).
TEST(SkeletonReaders, ALongJsonChainFindsEveryNameOnce) {
    // A scan for each parent name would pass about 10000 bones on average, some 200 million string
    // comparisons for the chain.
    constexpr int kBones = 20000;
    std::string json = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i < kBones; ++i)
        json += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) +
                R"(", "x": 1})";
    json += R"(], "slots": [)";
    for (int i = 0; i < kBones; i += 100)
        json += std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": "b)" +
                std::to_string(i) + R"("})";
    // The target and the animated bone are the last two of the chain, the costliest to find for a
    // search from the front.
    json += R"(], "ik": [{"name": "reach", "bones": ["b1"], "target": "b)" + std::to_string(kBones - 1) +
            R"("}], "animations": {"a": {"bones": {"b)" + std::to_string(kBones - 2) +
            R"(": {"rotate": [{"time": 0, "angle": 5}]}}}}})";
    SkeletonJson reader(std::make_shared<RegionlessAttachmentLoader>());
    auto data = reader.ReadSkeletonData(json);
    // Asserted, not expected, since the loop below indexes up to kBones. The loop asserts too, so
    // one broken link does not print thousands of failures.
    ASSERT_EQ(data->bones->Count(), kBones);
    for (int i = 1; i < kBones; ++i)
        ASSERT_EQ((*data->bones)[static_cast<size_t>(i)]->parent,
                  (*data->bones)[static_cast<size_t>(i - 1)].get());
    // Slots were made for each hundredth bone, so index 5 is s500 on b500.
    EXPECT_EQ((*data->slots)[5]->boneData->name, "b500");
    EXPECT_EQ((*data->ikConstraints)[0]->target->name, "b" + std::to_string(kBones - 1));
    // The cast gives null for another kind of timeline, which the next line catches before
    // boneIndex is read. Bone numbers match list positions, so kBones - 2 is both the name's
    // number and the index.
    const auto* rotate = dynamic_cast<const RotateTimeline*>(data->FindAnimation("a")->Timelines()[0].get());
    ASSERT_TRUE(rotate);
    EXPECT_EQ(rotate->boneIndex, kBones - 2);
}
