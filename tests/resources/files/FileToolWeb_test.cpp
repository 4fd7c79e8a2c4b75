/*
 * Checks the file reads and copies that run as routines on a component and answer through
 * callbacks on a later frame. Each test writes its input under the fixture's data folder, starts
 * the routines on the host and steps frames before it looks at the results. Sources are given as
 * plain paths or as a jar address into a package.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "resources/files/FileTool.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;

// Adds nothing of its own; routines are started through a component, and this one carries them.
class Host : public Engine::Component {};

class FileToolWebTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        host = Engine::GameObject::Create("host")->AddComponent<Host>();
    }
    // An output stream does not create folders, so the parents come first. The temporary stream is
    // closed, and so flushed, at the end of its statement.
    fs::path Put(const std::string& name, const std::string& bytes) {
        fs::path path = dataDir() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    Host* host = nullptr;
};

TEST_F(FileToolWebTest, RequestUrls) {
    EXPECT_EQ(FileTool::WebRequestUrl("/data/x.txt"), "file:///data/x.txt");
    EXPECT_EQ(FileTool::WebRequestUrl("jar:file:///app.apk!/assets/x.txt"),
              "jar:file:///app.apk!/assets/x.txt");
}

TEST_F(FileToolWebTest, ReadsResumeOnALaterFrame) {
    const std::string path = Put("a.txt", "hello").string();
    std::string text = "unset";
    std::vector<uint8_t> bytes;
    host->StartRoutine(FileTool::WebReadStr(
        path, [&](const std::string& t) { text = t; }, nullptr));
    host->StartRoutine(FileTool::WebReadBytes(
        path, [&](const std::vector<uint8_t>& b) { bytes = b; }, nullptr));
    EXPECT_EQ(text, "unset");
    Step(2);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(bytes.size(), 5u);

    bool failed = false;
    host->StartRoutine(
        FileTool::WebReadStr((dataDir() / "none.txt").string(), nullptr, [&] { failed = true; }));
    Step(2);
    EXPECT_TRUE(failed);
}

TEST_F(FileToolWebTest, PackagedFilesAndCopies) {
    const fs::path package = dataDir() / "pkg";
    // A plain folder plays the package: what follows "!/assets/" is looked up directly in it, so
    // the address below reads pkg/Lua/main.bytes.
    Put("pkg/Lua/main.bytes", "chunk");
    std::string text;
    host->StartRoutine(FileTool::WebReadStr(
        "jar:file://" + package.string() + "!/assets/Lua/main.bytes", [&](const std::string& t) { text = t; },
        nullptr));
    Step(2);
    EXPECT_EQ(text, "chunk");

    bool copied = false;
    std::string error;
    host->StartRoutine(FileTool::WebCopyFile((package / "Lua/main.bytes").string(),
                                             (dataDir() / "copy/main.bytes").string(), [&] { copied = true; },
                                             [&](const std::string& e) { error = e; }));
    // The missing source must give the error text; copied separately shows that the first copy got
    // through.
    host->StartRoutine(FileTool::WebCopyFile((package / "none").string(), (dataDir() / "x").string(), nullptr,
                                             [&](const std::string& e) { error = e; }));
    Step(2);
    EXPECT_TRUE(copied);
    EXPECT_EQ(error, "下载失败");
    EXPECT_TRUE(fs::exists(dataDir() / "copy/main.bytes"));
}

}  // namespace
}  // namespace TesselFrameWork
