#include "resources/files/XmlTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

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

    auto element = XmlTool::AppendNode(path, "Note", {{"id", "7"}, {"kind", "a&b"}}, "first <text>");
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->attributes[1].second, "a&b");
    EXPECT_NE(Get(path).find(R"(<Note id="7" kind="a&amp;b">first &lt;text&gt;</Note>)"), std::string::npos);

    // An existing file is left as it is.
    const std::string before = Get(path);
    EXPECT_TRUE(XmlTool::LoadXML(path, "Other"));
    EXPECT_EQ(Get(path), before);

    EXPECT_TRUE(XmlTool::AppendNodeToNode(path, "Child", "uid", "9", "inner", "Note"));
    EXPECT_FALSE(XmlTool::AppendNodeToNode(path, "Child", "uid", "9", "inner", "NoSuchFather"));
    EXPECT_FALSE(XmlTool::AppendNodeToNode(path, "", "uid", "9", "inner", "Note"));
    EXPECT_EQ(XmlTool::ReadNodeFromXML(path, "Child"), "inner");
    EXPECT_EQ(XmlTool::ReadNodeFromXML(path, "Note"), "first <text>inner");
    EXPECT_EQ(XmlTool::ReadNodeFromXML(path, "Missing"), "");
    EXPECT_EQ(XmlTool::ReadAll(path), "first <text>inner");
}

TEST(XmlToolTest, MissingAndBrokenFiles) {
    TesselTest::TempDir dir;
    const std::string missing = (dir / "none.xml").string();
    EXPECT_FALSE(XmlTool::AppendNode(missing, "A", {}, "").has_value());
    EXPECT_FALSE(XmlTool::AppendNodeToNode(missing, "A", "id", "1", "", "Root"));
    EXPECT_EQ(XmlTool::ReadNodeFromXML(missing, "A"), "");
    EXPECT_EQ(XmlTool::ReadAll(missing), "");

    const std::string broken = (dir / "broken.xml").string();
    std::ofstream(broken) << "<Root><A>unclosed</Root>";
    EXPECT_FALSE(XmlTool::AppendNode(broken, "A", {}, "x").has_value());
    EXPECT_EQ(XmlTool::ReadNodeFromXML(broken, "A"), "");
    EXPECT_THROW(XmlTool::ReadAll(broken), std::runtime_error);
    EXPECT_EQ(Get(broken), "<Root><A>unclosed</Root>");
}

}  // namespace
}  // namespace TesselFrameWork
