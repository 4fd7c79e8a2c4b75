// The content packer: what it writes for a small content folder, and the bad
// input it refuses with a clear message and a non-zero exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "Packer.h"
#include "platform/archive/AssetBundle.h"
#include "resources/bundles/AbdMapData.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/json/JsonUtilityTool.h"
#include "support/TempDir.h"

namespace {

using TesselFrameWork::TesselAssetBundle::AbdMapData;

class PackerTest : public ::testing::Test {
  protected:
    // Parent folders are created first because ofstream does not make them. The stream is a
    // temporary, so the file is flushed and closed by the end of the statement, before the packer
    // reads it.
    void Add(const std::string& relative, const std::string& text) {
        const auto path = content.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Runs the command line; standard error is captured.
    int Run(std::vector<std::string> args, std::string& errors) {
        std::vector<char*> argv{const_cast<char*>("tessel-pack")};
        // The pointers refer to the strings inside args, which is this call's own copy, so args
        // must not be changed or resized until Main has returned.
        for (auto& a : args)
            argv.push_back(a.data());
        // Each capture has to be ended by GetCapturedStderr before another starts, so Main must
        // run between the two calls with no early return.
        testing::internal::CaptureStderr();
        const int code = TesselPack::Main(static_cast<int>(argv.size()), argv.data());
        errors = testing::internal::GetCapturedStderr();
        return code;
    }
    // GoogleTest builds a new fixture for each test, so the two folders are shared by all Run
    // calls within one test but not between tests.
    TesselTest::TempDir content;
    TesselTest::TempDir out;
};

}  // namespace

TEST_F(PackerTest, WritesArchivesTheManifestAndThePackagedTables) {
    Add("Lua/Start/AppMain.lua", "AppMain = {}");
    Add("Art/Common/Panel.prefab", R"({"name":"Panel"})");
    Add("Art/Views/title.txt", "Title");
    Add("Art/Views/__archive.json", R"({"dependencies":["Art.Common"],"loadTime":1})");
    Add("config/keys.json", "{}");
    Add("WebRes/story_000001_1.jpg", "jpeg");
    // Character sources are built by the content tool: no group of their own.
    Add("characters/hero_01.json", "{}");
    std::string errors;
    ASSERT_EQ(
        Run({"--content", content.Path().string(), "--out", out.Path().string(), "--version", "1.181.3"},
            errors),
        0)
        << errors;
    std::ifstream in(out.Path() / "Android" / "output.txt");
    const auto manifest = TesselFrameWork::JsonUtilityTool::ToJson<AbdMapData>(
        std::string{std::istreambuf_iterator<char>(in), {}});
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->m_strVersion, "1.181.3");
    // Of the five top folders added, only Art and Lua become groups, in that order. The files
    // under config, WebRes and characters add none.
    ASSERT_EQ(manifest->lisGroupDatas.size(), 2u);
    const auto& art = manifest->lisGroupDatas[0];
    EXPECT_EQ(art.m_strGroupName, "Art");
    ASSERT_EQ(art.lisAbDatas.size(), 2u);
    // One dependency is recorded from both ends. Views names Art.Common in its __archive.json, so
    // Views (index 1) lists Art.Common as needed, and Common (index 0) lists Art.Views as its
    // dependent.
    EXPECT_EQ(art.lisAbDatas[0].m_lisByDependOnABs, std::vector<std::string>{"Art.Views"});
    EXPECT_EQ(art.lisAbDatas[1].m_lisDependOnABs, std::vector<std::string>{"Art.Common"});
    EXPECT_EQ(art.lisAbDatas[1].m_loadTime, 1);
    const auto archive = out.Path() / "Android" / "Art" / "Views";
    // Hash and size are compared with the archive on disk, so the manifest must describe the final
    // bytes of the file.
    EXPECT_EQ(art.lisAbDatas[1].m_damageMD5, TesselFrameWork::MD5Tool::md5file(archive).value);
    EXPECT_EQ(art.lisAbDatas[1].m_size, static_cast<int64_t>(std::filesystem::file_size(archive)));
    // An Art asset loses its extension, so title.txt becomes "title", whereas the Lua script below
    // keeps its own and gains ".bytes".
    EXPECT_EQ(art.lisAbDatas[1].lisABMembersData[0].m_strName, "title");
    const auto& lua = manifest->lisGroupDatas[1].lisAbDatas[0];
    EXPECT_EQ(lua.lisABMembersData[0].m_strName, "AppMain.lua.bytes");
    EXPECT_EQ(lua.lisABMembersData[0].m_eumType, 5);
    // Reading the archive back shows that the asset is stored under the same name the manifest
    // gives and that its text survives unchanged.
    auto bundle = Engine::AssetBundle::LoadFromFile(out.Path() / "Android" / "Lua" / "Start");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset<Engine::TextAsset>("AppMain.lua.bytes")->text(), "AppMain = {}");
    // The config file keeps its folder in the output, while the WebRes file lands directly in the
    // output root.
    EXPECT_TRUE(std::filesystem::exists(out.Path() / "config" / "keys.json"));
    EXPECT_TRUE(std::filesystem::exists(out.Path() / "story_000001_1.jpg"));
    std::ifstream table(out.Path() / "apk_resources.json");
    const std::string tableText{std::istreambuf_iterator<char>(table), {}};
    // The table is searched for the hash of the file's content, "jpeg", and not for its name.
    EXPECT_NE(tableText.find(TesselFrameWork::MD5Tool::md5(std::string("jpeg"))), std::string::npos)
        << tableText;
}

TEST_F(PackerTest, BadInputIsRefusedWithAMessageAndWritesNothing) {
    // Each case holds the files to write, as relative path and text, and a part of the message the
    // packer must print.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* message;
    };
    // The first case clashes because x.txt and x.json both reduce to the name "x". In the cycle
    // case A needs B and B needs A, and the message spells out the path back to its start.
    const Case cases[] = {
        {"repeated asset name",
         {{"Art/A/x.txt", "1"}, {"Art/A/x.json", "2"}},
         "give the same asset name \"x\""},
        {"missing dependency",
         {{"Art/A/x.txt", "1"}, {"Art/A/__archive.json", R"({"dependencies":["Art.Nope"]})"}},
         "depends on Art.Nope, which the content does not have"},
        {"cycle",
         {{"Art/A/x.txt", "1"},
          {"Art/A/__archive.json", R"({"dependencies":["Art.B"]})"},
          {"Art/B/x.txt", "1"},
          {"Art/B/__archive.json", R"({"dependencies":["Art.A"]})"}},
         "the dependencies form a cycle: Art.A -> Art.B -> Art.A"},
        {"bad template", {{"Art/A/p.prefab", "{"}}, "the template is not JSON"},
        {"bad settings", {{"Art/A/__archive.json", R"({"weight":1})"}}, "unknown setting \"weight\""},
        {"dotted archive", {{"Art/A.B/x.txt", "1"}}, "an archive name may not hold a \".\""},
    };
    for (const auto& c : cases) {
        // Content from the previous case would otherwise be packed too, and its error could hide
        // the one expected here. Clearing Android keeps the existence check below about this run
        // alone.
        std::filesystem::remove_all(content.Path() / "Art");
        std::filesystem::remove_all(out.Path() / "Android");
        for (const auto& [path, text] : c.files)
            Add(path, text);
        std::string errors;
        EXPECT_EQ(Run({"--content", content.Path().string(), "--out", out.Path().string()}, errors), 1)
            << c.what;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << ": " << errors;
        EXPECT_FALSE(std::filesystem::exists(out.Path() / "Android")) << c.what;
    }
    std::string errors;
    // A faulty command line, here a missing --out and then an unknown option, exits with 2, while
    // refused content or a refused version exits with 1.
    EXPECT_EQ(Run({"--content", content.Path().string()}, errors), 2);
    EXPECT_EQ(Run({"--bogus"}, errors), 2);
    // "2.0" has only two parts. The dotted archive of the last case is still in the content
    // folder, so the version message has to appear in spite of it.
    EXPECT_EQ(
        Run({"--content", content.Path().string(), "--out", out.Path().string(), "--version", "2.0"}, errors),
        1);
    EXPECT_NE(errors.find("not three numbers"), std::string::npos) << errors;
}
