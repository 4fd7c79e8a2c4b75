// The content tool: cuts of skeleton texts (exact pieces, cuts that names
// like an animation's do not move), skins, bone lists and remapping, the
// listings, atlas checks and copies, and the writes with their refusals.
#include "tools/content/SpineAssetTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/PictureCodec.h"
#include "platform/render/Texture.h"
#include "resources/files/FileTool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using TesselFrameWork::DecviceType;
using TesselFrameWork::FileTool;
using TesselFrameWork::SpineAssetData;
using TesselFrameWork::SpineAssetTool;
using TesselFrameWork::SpineAtlasData;

// An export whose "events" member comes before "animations", whose 'idle'
// fires an event named "walk" and keys a bone named "walk", and whose events
// timeline ("events":) would look like the next top-level member.
const char* const kIdle =
    R"("idle":{"bones":{"walk":{"rotate":[{"angle":5}]}},"events":[{"time":0.5,"name":"walk"}]})";
// Each of these two constants is a whole member, name and colon included but no comma, so a cut
// from Split can be compared with it byte for byte.
const char* const kWalk = R"("walk":{"slots":{"body":{"attachment":[{"name":"body"}]}}})";

// Builds the export from the same two constants that the cuts are compared with. The comma between
// them belongs to neither piece, so a cut that takes it along, or leaves it behind in the model,
// fails the comparison.
std::string Export() {
    return std::string(
               R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"},{"name":"walk","parent":"root"}],)") +
           R"("slots":[{"name":"body","bone":"root"}],"events":{"walk":{}},"animations":{)" + kIdle + "," +
           kWalk + "}}";
}

// Makes the parent folders first, because an output stream does not create them. Binary mode keeps
// "\n" as one byte on every platform, which the exact comparisons of copied text need.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // tool can read the whole file at once.
    std::ofstream(path, std::ios::binary) << text;
}

// Writes a real PNG of one colour. The tests look at its size, name and place, not at its pixels,
// so any colour would do.
void WritePicture(const fs::path& path, int width, int height) {
    // The cast makes the product a size_t; otherwise it would be computed as int before being used
    // as the count.
    std::vector<Engine::Color32> pixels(static_cast<size_t>(width) * height,
                                        Engine::Color32{200, 40, 40, 255});
    const auto png = Engine::EncodePng(pixels, width, height);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

std::string ReadText(const fs::path& path) {
    return FileTool::ReadStr(path.string());
}

}  // namespace

// Split works on the text and not by writing a parsed tree back, so each piece must equal its
// source exactly. The strings chosen here hold the names "walk" and "events" in places where a
// plain text search would find the wrong one.
TEST(SpineAssetToolSplit, CutsEachAnimationsMemberTextAndLeavesAnEmptyAnimationsObject) {
    SpineAssetData spine;
    spine.name = "girl_01";
    spine.json = Export();
    const auto split = SpineAssetTool::Split(spine);
    // The animations come back in the order of the text, and the checks below index them on that
    // basis.
    ASSERT_EQ(split.animations.size(), 2u);
    EXPECT_EQ(split.animations[0].name, "idle");
    EXPECT_EQ(split.animations[0].json, kIdle);  // the event and bone named "walk" move no cut
    EXPECT_EQ(split.animations[1].name, "walk");
    EXPECT_EQ(split.animations[1].json, kWalk);  // the "events": timeline is not the next member
    EXPECT_EQ(split.model.name, "girl_01");
    const std::string expected =
        R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"},{"name":"walk","parent":"root"}],)"
        R"("slots":[{"name":"body","bone":"root"}],"events":{"walk":{}},"animations":{}})";
    EXPECT_EQ(split.model.json, expected);
    // Split also cuts the record it is given: after the call the argument holds the same text as
    // split.model. A caller who still needs the full export has to copy it first.
    EXPECT_EQ(spine.json, expected);

    // A member after "animations" stays in the model.
    SpineAssetData later;
    // Here "animations" is the first member and another follows it, so the cut has to end at the
    // closing brace of the object and not at the end of the text.
    later.json = std::string(R"({"animations":{)") + kIdle + R"(},"skins":[]})";
    const auto second = SpineAssetTool::Split(later);
    ASSERT_EQ(second.animations.size(), 1u);
    EXPECT_EQ(second.animations[0].json, kIdle);
    EXPECT_EQ(second.model.json, R"({"animations":{},"skins":[]})");

    // No animations: nothing cut; not JSON: an error.
    SpineAssetData none;
    none.json = R"({"bones":[],"animations":{}})";
    EXPECT_TRUE(SpineAssetTool::Split(none).animations.empty());
    // With nothing to cut, the text must come back unchanged, its empty "animations" object
    // included.
    EXPECT_EQ(none.json, R"({"bones":[],"animations":{}})");
    SpineAssetData broken;
    // Three braces are opened and one is closed, so the text ends inside "animations". Split
    // reports this by throwing and not by returning an empty result, which would look like a model
    // without animations.
    broken.json = R"({"animations":{"idle":{})";
    EXPECT_THROW(SpineAssetTool::Split(broken), std::runtime_error);
}

// A skin name is split at its slash: "hair/hair_01" gives rootName "hair" and name "hair_01". A
// name without a slash, such as "default", serves as both.
TEST(SpineAssetToolSplit, SkinsAreCutWithTheirFolderAndShortNames) {
    SpineAssetData data;
    const std::string hair = R"({"name":"hair/hair_01","attachments":{"hair":{"hair":{"x":1}}}})";
    // The attachment is named "skins" on purpose: the same word as the member being cut, this time
    // as a value deep inside one of its elements.
    const std::string plain = R"({"name":"default","attachments":{"body":{"body":{"name":"skins"}}}})";
    data.json = R"({"bones":[],"skins":[)" + hair + "," + plain + R"(],"animations":{}})";
    // SplitSkins takes the parsed tree as well as the text, so the tree has to be made from this
    // very text before the cut changes it.
    const auto root = Spine::Json::Deserialize(data.json);
    ASSERT_TRUE(root);
    const auto skins = SpineAssetTool::SplitSkins(*root, data);
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[0].name, "hair_01");
    EXPECT_EQ(skins[0].rootName, "hair");
    // The cut skin keeps its full name "hair/hair_01" inside the text; just the record's name and
    // rootName hold the separated parts.
    EXPECT_EQ(skins[0].json, hair);
    EXPECT_EQ(skins[1].name, "default");
    EXPECT_EQ(skins[1].rootName, "default");
    EXPECT_EQ(skins[1].json, plain);
    // As with Split, the cut happens in the caller's record. Both elements and the comma between
    // them go, and the array itself stays as an empty one.
    EXPECT_EQ(data.json, R"({"bones":[],"skins":[],"animations":{}})");
}

TEST(SpineAssetToolBones, BoneMapAndTheBonesASkinRequires) {
    SpineAssetData model;
    model.json =
        R"({"bones":[{"name":"root"},{"name":"hip","parent":"root","length":12.5,"x":1.1,"rotation":90},)"
        R"({"name":"head","parent":"hip","y":-3,"scaleX":2}],)"
        R"("slots":[{"name":"body","bone":"hip"},{"name":"face","bone":"head"},{"name":"body","bone":"root"}]})";
    // The position of a name in this array is the bone number that weighted vertices use, so the
    // order must be that of the model's bones. FixSkin reads such an array as "boneMap".
    EXPECT_EQ(SpineAssetTool::CreateBoneMap(model), R"(["root","hip","head"])");
    SpineAssetData skin;
    // Slots lead from the skin to its bones: "body" gives hip and "face" gives head. The later
    // "body" slot on root adds nothing, and "none", a slot the model does not have, is passed over
    // without an error. The entries leave out "parent", and a parent is not added for its child's
    // sake: root is missing although hip hangs from it.
    skin.json = R"({"name":"s","attachments":{"body":{"a":{}},"face":{"b":{}},"none":{}}})";
    // The first slot of a name decides; bones in model order; numbers as doubles of their text.
    EXPECT_EQ(
        SpineAssetTool::CreateBoneRequire(model, skin),
        R"([{"name":"hip","length":12.5,"x":1.1,"rotation":90.0},{"name":"head","y":-3.0,"scaleX":2.0}])");
}

// An old bone number is turned into a name through "boneMap" and then into the position of that
// name in the new bones: a goes from 0 to 1, c from 2 to 0, and b, number 1, has no new place.
TEST(SpineAssetToolBones, FixSkinRemapsWeightedVerticesAndLogsTheDroppedBone) {
    // Bone map: a, b, c; the new model has c and a only (b is dropped).
    const char* const skinText =
        R"({"boneMap":["a","b","c"],"skin":{"attachments":{"body":{)"
        R"("mesh":{"type":"mesh","uvs":[0,0,1,1],"vertices":[2,0,1,2,0.25,2,3,4,0.75,1,1,5,6,1]},)"
        R"("plain":{"type":"mesh","uvs":[0,0,1,1],"vertices":[1,2,3,4]},)"
        R"("box":{"type":"boundingbox","vertexCount":1,"vertices":[1,2,7,8,1]},)"
        R"("region":{"x":3}}}}})";
    // Not const, because FixSkin edits the parsed tree in place and the results are read from this
    // same object.
    auto skin = Spine::Json::Deserialize(skinText);
    const auto bones = Spine::Json::Deserialize(R"([{"name":"c"},{"name":"a"}])");
    const auto slots = Spine::Json::Deserialize(R"([{"name":"body"}])");
    ASSERT_TRUE(skin && bones && slots);
    TesselTest::LogCapture log;
    // A weighted vertex is a bone count followed by bone, x, y and weight for each bone. In "mesh"
    // the four uvs numbers mean two vertices: the first reads 2, then 0,1,2,0.25 and 2,3,4,0.75;
    // the second reads 1, then 1,5,6,1. Dropping b leaves the second one as a bare count of 0, so
    // the number of vertices still fits the uvs.
    SpineAssetTool::FixSkin(*skin, *bones, *slots);
    const auto& attachments = *skin->Get("skin")->Get("attachments")->Get("body");
    // Vertex 1: bones a (kept as 1) and c (kept as 0), weights unchanged; vertex 2: bone b dropped.
    EXPECT_EQ(SpineAssetTool::ToJson(*attachments.Get("mesh")->Get("vertices")),
              "[2,1,1,2,0.25,0,3,4,0.75,0]");
    // Four numbers for two vertices are plain x, y pairs, so there are no bone numbers to remap
    // and the 1 and 3 must not be taken for any.
    EXPECT_EQ(SpineAssetTool::ToJson(*attachments.Get("plain")->Get("vertices")), "[1,2,3,4]");
    // A bounding box has no uvs; its vertexCount of 1 would need two plain numbers. It has five,
    // so it is weighted, and its bone 2, which is c, becomes 0.
    EXPECT_EQ(SpineAssetTool::ToJson(*attachments.Get("box")->Get("vertices")), "[1,0,7,8,1]");
    // The log line names the slot and the attachment and gives the number of vertices affected, so
    // one bone lost from a mesh is one line here.
    EXPECT_EQ(log.Count("bone \"b\" is not in the model; dropped from 1 vertices of body/mesh"), 1);

    // A slot the model lacks fails, and the skin stays as it was.
    auto other = Spine::Json::Deserialize(skinText);
    const auto noSlots = Spine::Json::Deserialize(R"([{"name":"head"}])");
    // Caught by hand and not with EXPECT_THROW because the message is checked too: it has to name
    // the slot that is absent.
    try {
        SpineAssetTool::FixSkin(*other, *bones, *noSlots);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Slot not find: body");
    }
    // Both sides go through the same parser and writer, so a difference in spacing or number
    // format cannot hide or fake a change.
    EXPECT_EQ(SpineAssetTool::ToJson(*other), SpineAssetTool::ToJson(*Spine::Json::Deserialize(skinText)));

    // Malformed weighted vertices fail without a change.
    const char* const cases[] = {
        R"({"boneMap":["a"],"skin":{"attachments":{"body":{"m":{"type":"mesh","uvs":[0,0],"vertices":[9,0,1,2,1]}}}}})",
        R"({"boneMap":["a"],"skin":{"attachments":{"body":{"m":{"type":"mesh","uvs":[0,0],"vertices":[1,5,1,2,1]}}}}})",
        R"({"boneMap":["a"],"skin":{"attachments":{"body":{"m":{"type":"mesh","uvs":[0,0],"vertices":[1,0,1,2,1,7]}}}}})",
        R"({"boneMap":["a"],"skin":{"attachments":{"body":{"m":{"type":"clipping","vertexCount":0.5,"vertices":[1]}}}}})",
    };
    // Each text has a slot and a bone that exist, so just the numbers are at fault. With one
    // vertex expected, the first claims 9 bones but has data for one, the second uses bone 5 of a
    // map with one name, and the third has a 7 left over after its vertex. The last has a
    // vertexCount that is not a whole number.
    for (const char* text : cases) {
        auto bad = Spine::Json::Deserialize(text);
        ASSERT_TRUE(bad) << text;
        EXPECT_THROW(SpineAssetTool::FixSkin(*bad, *bones, *slots), std::runtime_error) << text;
        // An error must not leave a half-remapped skin behind, since its bone numbers would then
        // belong partly to the old model and partly to the new.
        EXPECT_EQ(SpineAssetTool::ToJson(*bad), SpineAssetTool::ToJson(*Spine::Json::Deserialize(text)))
            << text;
    }
}

// Both writers build their path from the style, the model name without its turn letter, and a turn
// folder. On success they store the path in the record's output, which CopyAtlas later uses to
// find the model's folder.
TEST(SpineAssetToolWrite, ModelAndAnimationGoIntoTheStyleTree) {
    TesselTest::TempDir dir;
    SpineAssetData spine;
    spine.name = "girl_01";
    spine.json = Export();
    auto split = SpineAssetTool::Split(spine);
    const std::string out = dir.Path().string();
    ASSERT_TRUE(SpineAssetTool::WriteModel(out, split.model, "s"));
    EXPECT_EQ(split.model.output, out + "/resources/data/body_models/s/girl_01/turn-front_left/girl_01.json");
    const std::string model = ReadText(split.model.output);
    EXPECT_NE(model.find(R"("animations":{})"), std::string::npos);
    EXPECT_EQ(model, split.model.json);
    // The animation is filed by the name of the model it belongs to, so "girl_01" selects both the
    // folder and the turn, while the animation's own name gives the last folder and the file.
    ASSERT_TRUE(SpineAssetTool::WriteAnimation(out, "girl_01", split.animations[0], "anim", "s"));
    EXPECT_EQ(split.animations[0].output,
              out + "/resources/data/anim/s/girl_01/turn-front_left/idle/idle.json");
    // The file holds the member exactly as cut, name and colon included and without outer braces,
    // so it is not a JSON document by itself.
    EXPECT_EQ(ReadText(split.animations[0].output), kIdle);

    // A back view and an animation in a folder.
    SpineAssetData back;
    // The trailing "b" selects the back turn and is removed from the folder name, so front and
    // back share the folder girl_01. The file keeps the full name, girl_01b.json.
    back.name = "girl_01b";
    back.json = "{}";
    ASSERT_TRUE(SpineAssetTool::WriteModel(out, back, "s"));
    EXPECT_EQ(back.output, out + "/resources/data/body_models/s/girl_01/turn-back_left/girl_01b.json");
    SpineAssetData folded;
    // Only the part after the slash goes into the path: "emotes/wave" becomes wave/wave.json,
    // without an "emotes" folder.
    folded.name = "emotes/wave";
    folded.json = R"("emotes/wave":{})";
    ASSERT_TRUE(SpineAssetTool::WriteAnimation(out, "girl_01b", folded, "anim", "s"));
    EXPECT_EQ(folded.output, out + "/resources/data/anim/s/girl_01/turn-back_left/wave/wave.json");
}

TEST(SpineAssetToolWrite, NamesFromContentThatWouldLeaveTheirFolderWriteNothing) {
    TesselTest::TempDir dir;
    const std::string out = (dir.Path() / "out").string();
    TesselTest::LogCapture log;
    // As the last part of an animation's name is what counts, "x/.." is refused for its ".." and
    // "emotes/" for its empty end. Backslash and colon are refused too, although some platforms
    // allow them in a file name.
    for (const char* name : {"..", ".", "", "a\\b", "c:d", "x/..", "emotes/"}) {
        SpineAssetData animation;
        animation.name = name;
        animation.json = "{}";
        EXPECT_FALSE(SpineAssetTool::WriteAnimation(out, "girl_01", animation, "anim", "s")) << name;
        // An empty output tells later steps that nothing was written, so a refusal must not leave
        // the intended path there.
        EXPECT_TRUE(animation.output.empty()) << name;
    }
    // A model name is stricter than an animation's: "a/b" is refused as a whole instead of being
    // reduced to its last part.
    for (const char* name : {"..", "a/b", "b\\c", "b:", "b"}) {  // "b" leaves an empty model name
        SpineAssetData model;
        model.name = name;
        model.json = "{}";
        EXPECT_FALSE(SpineAssetTool::WriteModel(out, model, "s")) << name;
    }
    // The caller's style is taken as given, but the target must stay under the folder.
    SpineAssetData model;
    model.name = "girl_01";
    model.json = "{}";
    // Two steps up from body_models lead to out/resources/escape. That is still inside the output
    // folder, yet it is refused, so the limit is tighter than the output folder itself.
    EXPECT_FALSE(SpineAssetTool::WriteModel(out, model, "../../escape"));
    // A slash in the style is fine as long as the result stays below, so styles may be nested
    // folders.
    EXPECT_TRUE(SpineAssetTool::WriteModel(out, model, "nested/style"));
    // The check comes before any folder is made: seven refused animations have not left even an
    // empty "anim" behind.
    EXPECT_FALSE(fs::exists(dir.Path() / "out" / "resources" / "data" / "anim"));
    EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "escape"));
    // Seven animations, five models and the one style make 13 refusals, and each has to leave at
    // least one line in the log. The refused encoding below comes after this count.
    EXPECT_GE(log.Count("refused"), 13);

    // The encoding is named by the caller, and one that is not supported makes the write fail
    // instead of falling back to another.
    EXPECT_FALSE(SpineAssetTool::Write((dir.Path() / "t.txt").string(), "text", "latin-1"));
    EXPECT_TRUE(SpineAssetTool::Write((dir.Path() / "t.txt").string(), "text", "UTF-8"));
    EXPECT_EQ(ReadText(dir.Path() / "t.txt"), "text");
}

// A name too long for a file is refused as such, not as a path that leaves its folder.
TEST(SpineAssetToolWrite, NamesTooLongForAFileSayWhy) {
    TesselTest::TempDir dir;
    const std::string out = (dir.Path() / "out").string();
    // The length is that of the animation's name, which the path uses twice: as a folder and, five
    // bytes longer with ".json", as the file.
    struct Case {
        size_t length;
        const char* reason;
    };
    const Case cases[] = {
        {300, "300 bytes, longer than the 255 a file name may hold"},
        {251, "256 bytes, longer than the 255"},  // the folder fits, "<name>.json" does not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // A new capture for each case, so the counts of 1 and 0 below cannot include lines from
        // the case before.
        TesselTest::LogCapture log;
        SpineAssetData animation;
        animation.name = std::string(c.length, 'L');
        animation.json = "{}";
        EXPECT_FALSE(SpineAssetTool::WriteAnimation(out, "girl_01", animation, "anim", "s"));
        EXPECT_TRUE(animation.output.empty());
        EXPECT_EQ(log.Count(c.reason), 1);
        EXPECT_EQ(log.Count("leaves its root"), 0);
    }
    SpineAssetData fits;
    // 250 bytes and the five of ".json" make exactly 255, the largest file name the tool accepts.
    fits.name = std::string(250, 'L');
    fits.json = "{}";
    EXPECT_TRUE(SpineAssetTool::WriteAnimation(out, "girl_01", fits, "anim", "s"));
    EXPECT_TRUE(fs::exists(fits.output)) << "the longest that fits";
}

TEST(SpineAssetToolPaths, ModelNamesTurnsAndChildPaths) {
    EXPECT_EQ(SpineAssetTool::GetModelName("girl_01b"), "girl_01");
    EXPECT_EQ(SpineAssetTool::GetModelTurn("girl_01b"), "turn-back_left");
    EXPECT_EQ(SpineAssetTool::GetModelName("girl_01"), "girl_01");
    EXPECT_EQ(SpineAssetTool::GetModelTurn("girl_01"), "turn-front_left");
    struct Case {
        const char* parent;
        const char* path;
        bool child;
    } cases[] = {
        {"a/b", "a/b/c", true}, {"a\\b", "a/b", true},   {"a/b", "a/bc", false}, {"a/b/", "a/b", false},
        {"a/b/", "a/b/", true}, {"a/b/c", "a/b", false}, {"A/b", "a/b", false},  {"", "", true},
    };
    // The comparison is by text. Backslash and slash are equal, a path counts as its own child,
    // and the match must end at a separator, so "a/bc" is not under "a/b". Letter case matters,
    // and so does a trailing slash on the parent: "a/b/" does not contain "a/b".
    for (const Case& c : cases)
        EXPECT_EQ(SpineAssetTool::IsChildPath(c.parent, c.path), c.child) << c.parent << " " << c.path;
    EXPECT_TRUE(SpineAssetTool::IsSpineJson(R"({"skeleton":{"hash":1}})"));
    // Having a "skeleton" member somewhere is not enough: this text has one, empty and in second
    // place, and is not taken for a skeleton.
    EXPECT_FALSE(SpineAssetTool::IsSpineJson(R"({"bones":[],"skeleton":{}})"));
    EXPECT_TRUE(SpineAssetTool::IsPackJson(R"({"pot":true,"stripWhitespaceX":true})"));
    // The carriage return is removed, so "a" maps to "1". Fields after the second are ignored, the
    // first line of a repeated key wins over "a,3", a line without a comma is skipped, and an
    // empty key is kept.
    const auto mapping = SpineAssetTool::ParseMappingLines("a,1\r\nb,2,dropped\na,3\nno comma\n,empty\n");
    EXPECT_EQ(mapping, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"", "empty"}}));
}

// The listings take a directory and a root above it. They visit the folders on the way from the
// root to the directory and everything below the directory; a side branch such as "other" is left
// out.
TEST(SpineAssetToolListings, ListsAlongThePathAndPicksTheShallowerPack) {
    TesselTest::TempDir dir;
    const fs::path root = dir.Path() / "src";
    // The spaces and the newline are deliberate: the listed text is expected in compact form, so a
    // listing does not return the bytes of the file.
    WriteText(root / "top.json", "{ \"skeleton\" : { \"spine\" : \"3.8\" } }\n");
    WriteText(root / "a" / "mid.json", "{\"stripWhitespaceX\": true}");
    WriteText(root / "a" / "b" / "deep.json", "{}");
    WriteText(root / "other" / "aside.json", "{}");
    WriteText(root / "a" / "b" / "names.json.txt", "head,face\nhead,other\n");
    WriteText(root / "x.csv", "first");
    WriteText(root / "a" / "x.csv", "second");
    WriteText(root / "parts.pack", "shallow");
    WriteText(root / "a" / "b" / "parts.pack", "deep");
    // The folder name has a dot in it, and the atlas is listed under the part before the dot,
    // "hair", while its path keeps the full "hair.v2".
    WritePicture(root / "a" / "b" / "hair.v2" / "h1.png", 4, 4);
    WritePicture(root / "a" / "b" / "hair.v2" / "h2.png", 4, 4);
    WritePicture(root / "a" / "hat" / "h3.png", 4, 4);  // outside the directory
    const std::string r = root.string();
    const std::string d = (root / "a" / "b").string();

    const auto assets = SpineAssetTool::GetSpineAssetDatas(d, r);
    // The three are not all skeletons: mid holds pack settings and deep is an empty object. This
    // listing takes .json files without judging their content, so a caller has to filter with
    // IsSpineJson.
    ASSERT_EQ(assets.size(), 3u);
    // A folder's own files first, then its sub-folders.
    EXPECT_EQ(assets[0].name, "top");
    EXPECT_EQ(assets[0].json, R"({"skeleton":{"spine":"3.8"}})");
    EXPECT_EQ(assets[1].name, "mid");
    EXPECT_EQ(assets[2].name, "deep");
    EXPECT_EQ(assets[2].path, d);
    // With the root as the directory itself, everything is below it, so other/aside.json joins the
    // list as the fourth.
    EXPECT_EQ(SpineAssetTool::GetSpineAssetDatas(r, r).size(), 4u);
    // A directory that does not exist gives an empty list and not an exception.
    EXPECT_TRUE(SpineAssetTool::GetSpineAssetDatas((root / "missing").string(), r).empty());
    const auto packs = SpineAssetTool::GetSpineAtlasPackDatas(d, r);
    ASSERT_EQ(packs.size(), 1u);
    // Found by content: mid.json is the only file here with "stripWhitespaceX", and that member
    // alone is enough.
    EXPECT_EQ(packs[0].name, "mid");

    const auto constraints = SpineAssetTool::GetSpineAtlasConstraintDatas(d, r);
    ASSERT_EQ(constraints.size(), 1u);
    // The key is the file name without its extension, so both x.csv files share one entry. The
    // root's file is read first and the deeper one replaces it, which lets a folder override what
    // lies above.
    EXPECT_EQ(constraints.at("x").json, "second");  // met later

    const auto mappings = SpineAssetTool::GetSpineMappingDatas(r);
    ASSERT_EQ(mappings.size(), 1u);
    // Both extensions of names.json.txt are removed. Inside the file the first line for "head"
    // wins, unlike the csv files, where the later one does.
    EXPECT_EQ(mappings[0].name, "names");
    EXPECT_EQ(mappings[0].mapping.at("head"), "face");

    const auto origin = SpineAssetTool::GetOriginAtlasDatas(d, r);
    ASSERT_EQ(origin.size(), 1u);
    // The key is the full path of the .pack file. The one in a/b lies closer to the pictures, but
    // the one nearer the root is chosen.
    EXPECT_EQ(origin.begin()->first, (root / "parts.pack").string());
    const auto& atlases = origin.begin()->second;
    ASSERT_EQ(atlases.size(), 1u);
    const SpineAtlasData& hair = atlases.at("hair");
    EXPECT_EQ(hair.atlas, (root / "a" / "b" / "hair.v2").string());
    EXPECT_EQ(hair.textures.size(), 2u);
}

TEST(SpineAssetToolAtlas, CheckListsSidesThatAreNotPowersOfTwoAndCopyFillsTheTiers) {
    TesselTest::TempDir dir;
    const fs::path src = dir.Path() / "src";
    // 300 is not a power of two, while 512 and 256 are, so of the two pictures just this one
    // should be reported.
    WritePicture(src / "parts.png", 512, 300);
    WritePicture(src / "parts2.png", 512, 256);
    WriteText(src / "parts.atlas.txt", "parts.png\nsize: 512,300\n");
    const auto atlases = SpineAssetTool::GetSpineAtlasDatas(src.string());
    ASSERT_EQ(atlases.size(), 1u);
    SpineAtlasData atlas = atlases[0];
    EXPECT_EQ(atlas.name, "parts");
    // The atlas text names parts.png alone, yet parts2.png is listed as a texture of the same
    // atlas.
    ASSERT_EQ(atlas.textures.size(), 2u);

    // The keys are the source pictures and the values their copies. The values start empty, and a
    // full CopyAtlas fills them in.
    SpineAtlasData byPath;
    byPath.textures[(src / "parts.png").string()] = "";
    byPath.textures[(src / "parts2.png").string()] = "";
    EXPECT_EQ(SpineAssetTool::CheckAtlas(&byPath), std::vector<std::string>{(src / "parts.png").string()});
    EXPECT_TRUE(SpineAssetTool::CheckAtlas(nullptr).empty());

    SpineAssetData model;
    model.name = "girl_01";
    model.json = "{}";
    // CopyAtlas takes its target from the folder of model.output, so the model has to be written
    // first.
    ASSERT_TRUE(SpineAssetTool::WriteModel(dir.Path().string(), model, "s"));
    const fs::path folder = fs::path(model.output).parent_path();
    byPath.name = "parts";
    byPath.atlas = (src / "parts.atlas.txt").string();

    // A tier needs its folder; MIDDLE leaves the record untouched.
    EXPECT_FALSE(SpineAssetTool::CopyAtlas(&model, &byPath, DecviceType::MIDDLE));
    fs::create_directories(folder / "ext_middle");
    const auto before = byPath.textures;
    ASSERT_TRUE(SpineAssetTool::CopyAtlas(&model, &byPath, DecviceType::MIDDLE));
    EXPECT_EQ(ReadText(folder / "ext_middle" / "parts.atlas.txt"), "parts.png\nsize: 512,300\n");
    EXPECT_TRUE(fs::exists(folder / "ext_middle" / "parts2.png"));
    EXPECT_FALSE(byPath.txt);
    EXPECT_TRUE(byPath.output.empty());
    EXPECT_TRUE(byPath.pngs.empty());
    EXPECT_EQ(byPath.textures, before);

    // Without a tier the files go next to the model, and now the record is filled as well: output,
    // the atlas text, the loaded pictures and the target of each texture.
    ASSERT_TRUE(SpineAssetTool::CopyAtlas(&model, &byPath));
    EXPECT_EQ(byPath.output, (folder / "parts.atlas.txt").string());
    EXPECT_EQ(byPath.txt, "parts.png\nsize: 512,300\n");
    ASSERT_EQ(byPath.pngs.size(), 2u);
    EXPECT_EQ(byPath.pngs[0]->width(), 512);
    // The picture of height 300 is copied and loaded at its own size; CopyAtlas does not insist on
    // what CheckAtlas reports.
    EXPECT_EQ(byPath.pngs[0]->height(), 300);
    EXPECT_EQ(byPath.pngs[0]->Name(), "parts");
    EXPECT_EQ(byPath.textures.at((src / "parts.png").string()), (folder / "parts.png").string());

    // Without spine output nothing happens; a picture or atlas name that would leave the folder writes
    // nothing.
    SpineAssetData unwritten;
    EXPECT_FALSE(SpineAssetTool::CopyAtlas(&unwritten, &byPath));
    // A copy of a record that has just been copied successfully, so the name is the only thing
    // that can make this call fail. The path checked below is where "../up" would lead.
    SpineAtlasData escaping = byPath;
    escaping.name = "../up";
    EXPECT_FALSE(SpineAssetTool::CopyAtlas(&model, &escaping));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "up.atlas.txt"));
}
