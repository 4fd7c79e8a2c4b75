/*
 * Checks that animations and skins can be added to loaded skeleton data from separate JSON
 * documents, and what is kept, skipped or refused when a document does not fit the skeleton. The
 * fixture reads a skeleton for each test and puts its own collector in place of the static
 * SkeletonJson::Debugger. Tests then call AddAnimation or AddSkin and look at three things: the
 * returned names, the changed data and the collected reports. Two tests at the end stand outside
 * the fixture and cover the default reporter and the sharing of definitions between copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "characters/runtime/Animation.h"
#include "characters/runtime/SkeletonJson.h"
#include "characters/runtime/SpineException.h"
#include "characters/support/Fixtures.h"
#include "platform/log/Logger.h"

using namespace Spine;

namespace {

// Collects what the runtime reports and restores the default reporter.
class SkeletonDocuments : public ::testing::Test {
  protected:
    // The collector goes in before the skeleton is read, so reports made during that read are
    // collected too.
    void SetUp() override {
        saved_ = SkeletonJson::Debugger;
        SkeletonJson::Debugger = [this](const SkeletonData*, Engine::LogType type,
                                        const std::string& message) {
            reports.push_back({type, message});
        };
        data = SpineTest::ReadFixture();
    }
    // Debugger and DEBUG are static and outlive the test. The collector captures this, so leaving
    // it in place would let a later test call into a destroyed fixture.
    void TearDown() override {
        SkeletonJson::Debugger = saved_;
        SkeletonJson::DEBUG = false;
    }
    // Uses a new reader for each call, so nothing but data carries over from one document to the
    // next. The regionless loader lets attachments be made without an atlas.
    std::vector<std::string> AddAnimation(const std::string& json) {
        SkeletonJson reader(std::make_shared<RegionlessAttachmentLoader>());
        return reader.AddAnimation(json, *data);
    }
    std::vector<std::string> AddSkin(const std::string& json) {
        SkeletonJson reader(std::make_shared<RegionlessAttachmentLoader>());
        return reader.AddSkin(json, *data);
    }
    // Looks for a part of the message, so a test need not spell out the full text; the log type
    // must match exactly.
    bool Reported(Engine::LogType type, const std::string& part) const {
        for (const auto& [t, m] : reports) {
            if (t == type && m.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    // Gives the order at the first key of the animation's draw order timeline, or an empty list if
    // it has none. The animation must exist, as the result of the lookup is used unchecked. The
    // check of Type() is what makes the static_cast valid.
    std::vector<int> DrawOrderOf(const std::string& animation) const {
        for (const auto& t : data->FindAnimation(animation)->Timelines()) {
            if (t->Type() == TimelineType::DrawOrder)
                return static_cast<const DrawOrderTimeline&>(*t).drawOrders[0];
        }
        return {};
    }

    std::shared_ptr<SkeletonData> data;
    std::vector<std::pair<Engine::LogType, std::string>> reports;

  private:
    SkeletonJson::DebugCallback saved_;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(SkeletonDocuments, AddAnimationKeepsExistingAndSkipsWhatTheSkeletonLacks) {
    SkeletonJson::DEBUG = true;
    auto walk = data->FindAnimation("walk");
    // What is lacking decides how much is lost. An unknown bone costs its own timelines, so noBone
    // keeps the one for b2, and an unknown deform skin leaves an animation with no timelines. An
    // unknown slot, constraint or deform attachment drops the whole animation. An unknown event is
    // created with default values.
    const Names names = AddAnimation(R"({
        "walk": {"bones": {"b1": {"rotate": [{"time": 9}]}}},
        "noBone": {"bones": {"ghost": {"rotate": [{"time": 1}]}, "b2": {"rotate": [{"time": 1}]}}},
        "noSlot": {"slots": {"ghost": {"attachment": [{"time": 0, "name": "x"}]}}},
        "noIk": {"ik": {"ghost": [{"time": 0}]}},
        "noPath": {"path": {"ghost": {"mix": [{"time": 0}]}}},
        "noDeformSkin": {"deform": {"ghost": {"s1": {"mesh1": [{"time": 0}]}}}},
        "noDeformAttachment": {"deform": {"default": {"s1": {"ghost": [{"time": 0}]}}}},
        "newEvent": {"events": [{"time": 0.5, "name": "fresh"}]}
    })");
    // The returned names include walk although the existing animation was kept, so a name in this
    // list means that the animation is there, not that it was read from this document.
    EXPECT_EQ(names, (Names{"walk", "noBone", "noDeformSkin", "newEvent"}));
    EXPECT_EQ(data->FindAnimation("walk"), walk);  // not replaced
    EXPECT_EQ(data->FindAnimation("noBone")->Timelines().size(), 1u);
    EXPECT_EQ(data->FindAnimation("noSlot"), nullptr);
    EXPECT_TRUE(data->FindAnimation("noDeformSkin")->Timelines().empty());
    auto fresh = data->FindEvent("fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Int, 0);
    EXPECT_EQ(fresh->String, "");
    EXPECT_TRUE(
        Reported(Engine::LogType::Warning, "Animation:noBone Bone not found: ghost Skeleton: fixture"));
    EXPECT_TRUE(
        Reported(Engine::LogType::Warning, "Animation:noSlot Slot not found: ghost Skeleton: fixture"));
    EXPECT_TRUE(Reported(Engine::LogType::Warning, "Animation:noIk IKConstraint not found: ghost"));
    EXPECT_TRUE(Reported(Engine::LogType::Warning, "Animation:noPath Path constraint not found: ghost"));
    EXPECT_TRUE(Reported(Engine::LogType::Warning, "VertexAttachment not found: ghost Skin: default"));
}

// DEBUG is off unless a test turns it on. Errors do not depend on it: the next test sees them
// without setting it.
TEST_F(SkeletonDocuments, WarningsOnlyWithDebug) {
    AddAnimation(R"({"noSlot": {"slots": {"ghost": {"attachment": [{"time": 0, "name": "x"}]}}}})");
    EXPECT_TRUE(reports.empty());
}

TEST_F(SkeletonDocuments, AddAnimationReportsMalformedDocuments) {
    EXPECT_TRUE(AddAnimation("[1, 2").empty());
    EXPECT_TRUE(Reported(Engine::LogType::Error, "[1, 2Animation Json Deserialize Error"));
    // An exception stops the walk; what was read before stays.
    const Names names = AddAnimation(R"({"first": {"bones": {"b1": {"rotate": [{"time": 1}]}}},
                                         "broken": {"bones": {"b1": {"rotate": [{"time": "soon"}]}}},
                                         "never": {}})");
    EXPECT_EQ(names, (Names{"first"}));
    EXPECT_TRUE(Reported(Engine::LogType::Error, "Error reading animation: broken\r\n"));
    EXPECT_EQ(data->FindAnimation("never"), nullptr);
    // Numbers outside int32 fail the read instead of wrapping.
    EXPECT_TRUE(
        AddAnimation(R"({"big": {"ik": {"ik1": [{"time": 0}]}, "events": [{"name": "ev1", "int": 1e20}]}})")
            .empty());
    // NaN has no int value, and 2147483648 is one more than the largest int. The lower limit
    // -2147483648 is itself an int and must pass.
    EXPECT_THROW(CheckedInt(std::numeric_limits<float>::quiet_NaN(), "index"), SpineException);
    EXPECT_THROW(CheckedInt(2147483648.0f, "index"), SpineException);
    EXPECT_EQ(CheckedInt(-2147483648.0f, "index"), std::numeric_limits<int>::min());
}

// Each document after the first adds one offset that cannot be applied to the same good one for
// s1. Dropping the bad offset alone must leave the order of the plain case.
TEST_F(SkeletonDocuments, DrawOrderOffsets) {
    SkeletonJson::DEBUG = true;
    AddAnimation(R"({
        "plain": {"drawOrder": [{"offsets": [{"slot": "s1", "offset": 2}]}]},
        "ghost": {"drawOrder": [{"offsets": [{"slot": "ghost", "offset": 1}, {"slot": "s1", "offset": 2}]}]},
        "before": {"drawOrder": [{"offsets": [{"slot": "s1", "offset": 2}, {"slot": "s0", "offset": 3}]}]},
        "outside": {"drawOrder": [{"offsets": [{"slot": "s1", "offset": 2}, {"slot": "s6", "offset": 5}]}]},
        "taken": {"drawOrder": [{"offsets": [{"slot": "s1", "offset": 2}, {"slot": "s4", "offset": -1}]}]}
    })");
    // Position in the list is the place in the order and the value is the slot index. s1 moves
    // from place 1 to 1 + 2 = 3, and the other slots fill the free places in their old order: 0,
    // 2, 3, then 1, then 4 to 7.
    const std::vector<int> plain = DrawOrderOf("plain");
    EXPECT_EQ(plain, (std::vector<int>{0, 2, 3, 1, 4, 5, 6, 7}));
    EXPECT_EQ(DrawOrderOf("ghost"), plain);
    EXPECT_EQ(DrawOrderOf("before"), plain);  // s0 comes before the last applied offset's slot
    // s6 with offset 5 would go to place 11, but the eight slots have places 0 to 7.
    EXPECT_EQ(DrawOrderOf("outside"), plain);
    EXPECT_EQ(DrawOrderOf("taken"), plain);  // place 3 is s1's already
    EXPECT_TRUE(Reported(Engine::LogType::Warning, "Animation:ghost Slot not found: ghost, Skin: fixture"));
    EXPECT_TRUE(
        Reported(Engine::LogType::Warning, "Animation:outside Slot DrawOrder Index Changed Error: s6"));
    EXPECT_TRUE(Reported(Engine::LogType::Warning, "Animation:taken Slot DrawOrder Index Changed Error: s4"));
}

TEST_F(SkeletonDocuments, AddSkinMapsBonesAndBringsBonePoses) {
    // The mesh is weighted, as 15 vertex numbers do not match 6 uv numbers. Each vertex is a bone
    // count, a position in boneMap, x, y and a weight, so the three vertices use positions 0, 2
    // and 0.
    const Names names = AddSkin(R"({
        "skin": {"name": "default2", "bones": ["b5"], "attachments": {
            "s2": {"w": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                         "vertices": [1, 0, 1, 1, 1, 1, 2, 2, 1, 1, 1, 0, 3, 3, 1]}}}},
        "boneMap": ["b3", "unused", "b1"],
        "requireBones": [{"name": "b5", "x": 4, "rotation": 30}]
    })");
    EXPECT_EQ(names, (Names{"default2"}));
    auto skin = data->FindSkin("default2");
    ASSERT_NE(skin, nullptr);
    auto mesh = std::dynamic_pointer_cast<MeshAttachment>(skin->GetAttachment(2, "w"));
    ASSERT_NE(mesh, nullptr);
    // boneMap positions 0 and 2 are the skeleton's b3 (3) and b1 (1).
    EXPECT_EQ(mesh->bones, (std::vector<int>{1, 3, 1, 1, 1, 3}));
    ASSERT_EQ(skin->RequireBones.size(), 1u);
    // The pose is a BoneData of its own: it has no parent link, and fields the document leaves
    // out, such as scaleX, have their defaults.
    const BoneData& pose = *skin->RequireBones[0];
    EXPECT_EQ(pose.name, "b5");
    EXPECT_EQ(pose.parent, nullptr);
    EXPECT_FLOAT_EQ(pose.x, 4);
    EXPECT_FLOAT_EQ(pose.rotation, 30);
    EXPECT_FLOAT_EQ(pose.scaleX, 1);
    EXPECT_EQ(skin->Bones.size(), 1u);
}

// A skin that already has attachments wins over the document, yet its name is still returned. One
// without attachments is filled from the document, and the number of skins stays the same.
TEST_F(SkeletonDocuments, AddSkinReplacesOnlyEmptySkins) {
    auto existing = data->FindSkin("costume/hat");
    EXPECT_EQ(AddSkin(R"({"skin": {"name": "costume/hat", "attachments": {}}, "boneMap": []})"),
              (Names{"costume/hat"}));
    EXPECT_EQ(data->FindSkin("costume/hat"), existing);
    data->skins.Add(std::make_shared<Skin>(std::string("empty")));
    const int count = data->skins.Count();
    AddSkin(R"({"skin": {"name": "empty", "attachments": {"s3": {"x": {}}}}, "boneMap": []})");
    EXPECT_EQ(data->skins.Count(), count);
    EXPECT_EQ(data->FindSkin("empty")->AttachmentCount(), 1);
    AddSkin(R"({"skin": {"name": "default", "attachments": {}}, "boneMap": []})");
    EXPECT_NE(data->defaultSkin->AttachmentCount(), 0);  // the fixture's default skin stays
}

// Every refused document must return no names, report an error last and leave the number of skins
// as it was, so no half-read skin is left in the data.
TEST_F(SkeletonDocuments, AddSkinRefusesBonesItCannotMap) {
    const int count = data->skins.Count();
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        // the boneMap names a bone the skeleton lacks
        {R"({"skin": {"name": "a", "attachments": {"s2": {"w": {"type": "mesh", "uvs": [0, 0],
            "triangles": [], "vertices": [1, 1, 0, 0, 1]}}}}, "boneMap": ["b1", "ghost"]})",
         "bone index: 1"},
        // a weighted vertex index past the end of the boneMap
        {R"({"skin": {"name": "b", "attachments": {"s2": {"w": {"type": "mesh", "uvs": [0, 0],
            "triangles": [], "vertices": [1, 7, 0, 0, 1]}}}}, "boneMap": ["b1"]})",
         "bone index: 7"},
        {R"({"skin": {"name": "c", "bones": ["ghost"]}, "boneMap": []})",
         "Skin bone not found: ghost, skin: c"},
        {R"({"skin": {"name": "d", "attachments": {"ghost": {}}}, "boneMap": []})",
         "Attachment slot not found: ghost, skin: d"},
        {R"({"boneMap": []})", "Skin Json Deserialize Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Clears the reports of the case before, which could otherwise satisfy the check that
        // something was reported.
        reports.clear();
        EXPECT_TRUE(AddSkin(c.json).empty());
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().first, Engine::LogType::Error);
        const std::string& message = reports.back().second;
        // Compares the end of the message and leaves its beginning open. If the report were
        // shorter than the expected text, the unsigned subtraction would wrap and substr would
        // throw, which also fails the test.
        EXPECT_EQ(message.substr(message.size() - std::strlen(c.message)), c.message);
    }
    EXPECT_EQ(data->skins.Count(), count);
}

// A linked mesh is left out with an error, but it does not stop the skin: the ordinary mesh beside
// it is read and the skin is added.
TEST_F(SkeletonDocuments, AddSkinLeavesOutLinkedMeshes) {
    const Names names = AddSkin(R"({"skin": {"name": "linked", "attachments": {"s1": {
        "copy": {"type": "linkedmesh", "parent": "mesh1"},
        "own": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 0, 1]}
    }}}, "boneMap": []})");
    EXPECT_EQ(names, (Names{"linked"}));
    auto skin = data->FindSkin("linked");
    EXPECT_EQ(skin->GetAttachment(1, "copy"), nullptr);
    EXPECT_NE(skin->GetAttachment(1, "own"), nullptr);
    EXPECT_TRUE(Reported(Engine::LogType::Error, "Linked mesh not supported in skin documents: copy"));
}

TEST(SkeletonDebugger, DefaultWritesTheTaggedMessageToTheEngineLog) {
    std::vector<std::string> seen;
    // The handler keeps warnings alone, so log lines of other types cannot disturb the comparison.
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& message, const std::string&, Engine::LogType type) {
            if (type == Engine::LogType::Warning)
                seen.push_back(message);
        });
    SkeletonData data;
    data.name = "hero";
    SkeletonJson::Debugger(&data, Engine::LogType::Warning, "look");
    // The handler holds a reference to the local list seen, so it has to be removed before the
    // test returns.
    Engine::Logger::Instance().Unsubscribe(id);
    EXPECT_EQ(seen, (std::vector<std::string>{"[hero]:look"}));
}

TEST(SkeletonSharing, PerInstanceCopiesShareDefinitionsAndTheLock) {
    auto source = SpineTest::ReadFixture();
    SkeletonData copy;
    // Skins are left out of the sharing, so each copy starts with none and can hold its own. The
    // lock is shared along with the definitions.
    copy.ShareDefinitionsOf(*source);
    EXPECT_EQ(&copy.Mutex(), &source->Mutex());
    EXPECT_EQ(copy.bones, source->bones);
    SkeletonJson reader(std::make_shared<RegionlessAttachmentLoader>());
    // The animation is added through source after the copy was made. Finding it through copy shows
    // that both use one set of animations and not a snapshot.
    reader.AddAnimation(R"({"later": {}})", *source);
    EXPECT_NE(copy.FindAnimation("later"), nullptr);
    EXPECT_TRUE(copy.skins.empty());
}
