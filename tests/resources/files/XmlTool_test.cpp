/*
 * Drives XmlTool through real files in a temporary directory and judges it by what a call returns
 * and by the raw bytes left on disk. Within a test the calls work on the same path, so later reads
 * depend on the appends made before them. Get and Put read and write those bytes without going
 * through XmlTool, and Nested builds deep input. The rule that recurs is that a refused append
 * leaves the file byte for byte as it was.
 */
#include "resources/files/XmlTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

// Binary mode keeps line endings as stored, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty string rather than an error.
std::string Get(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(XmlToolTest, LoadCreatesOnceAndNodesAppend) {
    TesselTest::TempDir dir;
    const std::string path = (dir / "notes.xml").string();
    ASSERT_TRUE(XmlTool::LoadXML(path, "Notes"));
    const std::string created = Get(path);
    EXPECT_NE(created.find(R"(<?xml version="1.0" encoding="utf-8" standalone="yes"?>)"), std::string::npos);
    EXPECT_NE(created.find("<Notes"), std::string::npos);

    // The returned element carries the attribute value as passed in, while the file holds its
    // escaped form: "a&b" here becomes "a&amp;b" on disk.
    auto element = XmlTool::AppendNode(path, "Note", {{"id", "7"}, {"kind", "a&b"}}, "first <text>");
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->attributes[1].second, "a&b");
    EXPECT_NE(Get(path).find(R"(<Note id="7" kind="a&amp;b">first &lt;text&gt;</Note>)"), std::string::npos);

    // An existing file is left as it is.
    const std::string before = Get(path);
    // True means the file is usable, not that it was created: the root stays Notes although Other
    // was asked for.
    EXPECT_TRUE(XmlTool::LoadXML(path, "Other"));
    EXPECT_EQ(Get(path), before);

    // The child goes inside the existing Note, after its text. The last argument names the parent,
    // and a parent that is not found makes the call fail.
    EXPECT_TRUE(XmlTool::AppendNodeToNode(path, "Child", "uid", "9", "inner", "Note"));
    EXPECT_FALSE(XmlTool::AppendNodeToNode(path, "Child", "uid", "9", "inner", "NoSuchFather"));
    EXPECT_FALSE(XmlTool::AppendNodeToNode(path, "", "uid", "9", "inner", "Note"));
    EXPECT_EQ(XmlTool::ReadNodeFromXML(path, "Child"), "inner");
    // An element's text includes that of its descendants, joined with no separator: "first <text>"
    // from Note and "inner" from Child.
    EXPECT_EQ(XmlTool::ReadNodeFromXML(path, "Note"), "first <text>inner");
    // An absent node and an empty one cannot be told apart by this return value.
    EXPECT_EQ(XmlTool::ReadNodeFromXML(path, "Missing"), "");
    EXPECT_EQ(XmlTool::ReadAll(path), "first <text>inner");
}

TEST(XmlToolTest, MissingAndBrokenFiles) {
    TesselTest::TempDir dir;
    const std::string missing = (dir / "none.xml").string();
    EXPECT_FALSE(XmlTool::AppendNode(missing, "A", {}, "").has_value());
    EXPECT_FALSE(XmlTool::AppendNodeToNode(missing, "A", "id", "1", "", "Root"));
    EXPECT_EQ(XmlTool::ReadNodeFromXML(missing, "A"), "");
    // ReadAll keeps the two failures apart: a missing file reads as empty text, while a malformed
    // one throws. ReadNodeFromXML gives an empty string for both.
    EXPECT_EQ(XmlTool::ReadAll(missing), "");

    const std::string broken = (dir / "broken.xml").string();
    // The temporary stream is closed at the end of this statement, so the calls below see the
    // whole text.
    std::ofstream(broken) << "<Root><A>unclosed</Root>";
    EXPECT_FALSE(XmlTool::AppendNode(broken, "A", {}, "x").has_value());
    EXPECT_EQ(XmlTool::ReadNodeFromXML(broken, "A"), "");
    EXPECT_THROW(XmlTool::ReadAll(broken), std::runtime_error);
    EXPECT_EQ(Get(broken), "<Root><A>unclosed</Root>");
}

void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Nested(2) gives "<r><a><a>x</a></a></r>". With the default name the length is 7 * depth + 8
// bytes, so it grows linearly with depth.
std::string Nested(int depth, const char* name = "a") {
    std::string text = "<r>";
    for (int i = 0; i < depth; ++i)
        text += std::string("<") + name + ">";
    text += "x";
    for (int i = 0; i < depth; ++i)
        text += std::string("</") + name + ">";
    return text + "</r>";
}

TEST(XmlToolTest, DeepNestingFailsEachOperationCleanlyAndModerateDepthSavesLinearly) {
    TesselTest::TempDir dir;
    const std::string deep = (dir / "deep.xml").string();
    // Well-formed but 100000 levels deep, so a refusal here comes from the depth and not from a
    // syntax error.
    const std::string text = Nested(100000);
    Put(deep, text);
    EXPECT_THROW(XmlTool::ReadAll(deep), std::runtime_error);
    EXPECT_EQ(XmlTool::ReadNodeFromXML(deep, "a"), "");
    EXPECT_FALSE(XmlTool::AppendNode(deep, "b", {}, "y").has_value());
    EXPECT_FALSE(XmlTool::AppendNodeToNode(deep, "b", "id", "1", "y", "a"));
    EXPECT_EQ(Get(deep), text) << "left untouched";

    // Within the bound the walks answer, and a rewrite stays in proportion to the input.
    const std::string moderate = (dir / "moderate.xml").string();
    Put(moderate, Nested(200));
    EXPECT_EQ(XmlTool::ReadAll(moderate), "x");
    EXPECT_EQ(XmlTool::ReadNodeFromXML(moderate, "a"), "x");
    ASSERT_TRUE(XmlTool::AppendNode(moderate, "b", {}, "y").has_value());
    // Nested(200) is 1408 bytes, which puts the limit at 4224. Indenting the opening tags by one
    // space per level would alone add about 20000 bytes and fail this.
    EXPECT_LT(Get(moderate).size(), 3 * Nested(200).size());
    EXPECT_EQ(XmlTool::ReadAll(moderate), "xy");
}

TEST(XmlToolTest, NamesThatAreNotXmlNamesAreRefusedAndTheFileKept) {
    TesselTest::TempDir dir;
    const std::string path = (dir / "store.xml").string();
    ASSERT_TRUE(XmlTool::LoadXML(path, "root"));
    ASSERT_TRUE(XmlTool::AppendNode(path, "item", {{"id", "1"}}, "kept").has_value());
    const std::string before = Get(path);
    // These cover a space, markup characters, starts that XML allows only later in a name, an
    // empty name, and a byte that cannot occur in UTF-8.
    for (const std::string bad : {"bad name", "<x", "1st", "-a", ".a", "", "a>b", "a\xFF", "a=b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(XmlTool::AppendNode(path, bad, {{"id", "2"}}, "x").has_value());
        // Attribute names follow the same rule as element names, so a valid element with a bad
        // attribute is refused whole.
        EXPECT_FALSE(XmlTool::AppendNode(path, "item", {{bad, "2"}}, "x").has_value());
        EXPECT_FALSE(XmlTool::AppendNodeToNode(path, bad, "id", "2", "x", "item"));
        // The empty attribute name is checked for AppendNode only.
        if (!bad.empty()) {
            EXPECT_FALSE(XmlTool::AppendNodeToNode(path, "child", bad, "2", "x", "item"));
        }
        const std::string fresh = (dir / "fresh.xml").string();
        // The root name has to be checked before the file is created, or a refusal would leave an
        // empty or broken file behind.
        EXPECT_FALSE(XmlTool::LoadXML(fresh, bad));
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
    EXPECT_EQ(Get(path), before);
    EXPECT_EQ(XmlTool::ReadNodeFromXML(path, "item"), "kept");
    // Hyphen, dot and digits are fine after the first character, and a colon or non-ASCII letters
    // are accepted too. Each name is tried as element and attribute at once.
    for (const std::string good : {"a-b.c_d", "_x", "ns:tag", "\xE4\xB8\xAD\xE6\x96\x87"})
        EXPECT_TRUE(XmlTool::AppendNode(path, good, {{good, "v"}}, "t").has_value()) << good;
    EXPECT_EQ(XmlTool::ReadNodeFromXML(path, "ns:tag"), "t");
}

TEST(XmlToolTest, RewritesKeepCommentsInstructionsAndDoctypeAndRefuseDeclaredEntities) {
    TesselTest::TempDir dir;
    const std::string path = (dir / "kept.xml").string();
    // The doctype, comment and instruction stand outside the root element, so a rewrite that saved
    // only the root's tree would lose them.
    Put(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE root>\n<!-- note -->\n<?keep me?>\n<root><a>1</a></root>");
    ASSERT_TRUE(XmlTool::AppendNode(path, "b", {}, "2").has_value());
    // A second rewrite runs on the output of the first, so the prolog has to survive being read
    // back as well.
    ASSERT_TRUE(XmlTool::AppendNodeToNode(path, "c", "id", "3", "4", "a"));
    const std::string after = Get(path);
    for (const char* part :
         {"<!DOCTYPE root>", "<!-- note -->", "<?keep me?>", "<b>2</b>", "<c id=\"3\">4</c>"})
        EXPECT_NE(after.find(part), std::string::npos) << part << " in " << after;

    const std::string entities = (dir / "entities.xml").string();
    // The doctype above declares nothing and is accepted; this one declares an entity that the
    // text uses, and both appends are refused with the file unchanged.
    const std::string text = "<!DOCTYPE root [<!ENTITY app \"Story\">]>\n<root><name>&app; one</name></root>";
    Put(entities, text);
    EXPECT_FALSE(XmlTool::AppendNode(entities, "b", {}, "2").has_value());
    EXPECT_FALSE(XmlTool::AppendNodeToNode(entities, "c", "id", "3", "4", "name"));
    EXPECT_EQ(Get(entities), text);
}

}  // namespace
}  // namespace TesselFrameWork
