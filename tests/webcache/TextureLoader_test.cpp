/*
 * Loads local files as text or bytes through routines run on a scene component, and looks up
 * packaged copies by file name. A test writes a file, sets a success callback on a progress
 * object, starts the routine on the host and steps frames until the callback has run. A file that
 * is absent answers with an empty optional and sends no notice, while a path no request can be
 * made for also sends a script notice. The notice sender and the packaged lookup are static and
 * shared, so the fixture puts them back after each test.
 */
#include "webcache/TextureLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/script/ScriptNotice.h"
#include "platform/scene/GameObject.h"
#include "resources/download/DownLoaderMgr.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;

// It adds nothing of its own; routines need some component to run on.
class Host : public Engine::Component {};

class TextureLoaderTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        host = Engine::GameObject::Create("host")->AddComponent<Host>();
        // The sender captures this fixture, so it must be cleared again before the fixture goes
        // away.
        ScriptNotice::SetSender([this](const std::string& name, const std::string& text) {
            notices.push_back(name + " " + text);
        });
    }
    void TearDown() override {
        ScriptNotice::SetSender({});
        // Tests replace this static lookup, and a replacement left in place would leak into later
        // tests.
        DownLoaderMgr::packagedLookup = savedLookup;
        PlayerFixture::TearDown();
    }
    fs::path Put(const std::string& name, const std::string& bytes) {
        fs::path path = dataDir() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Owned by its game object; the pointer is only borrowed.
    Host* host = nullptr;
    std::vector<std::string> notices;
    // Initialised when the fixture is constructed, so it holds the lookup as it was before the
    // test body changes it.
    decltype(DownLoaderMgr::packagedLookup) savedLookup = DownLoaderMgr::packagedLookup;
};

TEST_F(TextureLoaderTest, TextAndBytesArriveOnTheNextFrame) {
    // Text and bytes differ on an empty file: text arrives as an empty string, bytes as no value
    // at all.
    struct Case {
        const char* content;  // nullptr: no file
        std::optional<std::string> text;
        std::optional<std::vector<uint8_t>> bytes;
        float progress;
    } cases[] = {
        {"hello", std::string("hello"), std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, 1.0f},
        {"", std::string(""), std::nullopt, 1.0f},
        {nullptr, std::nullopt, std::nullopt, 0.0f},
    };
    for (const Case& c : cases) {
        const fs::path path = dataDir() / "f.txt";
        // The cases share one path, so the file of the case before must go or the case without a
        // file would still find one.
        fs::remove(path);
        if (c.content)
            Put("f.txt", c.content);
        int calls = 0;
        // A value no case expects, so an answer without text can be told from a callback that
        // never ran.
        std::optional<std::string> text = std::string("unset");
        std::optional<std::vector<uint8_t>> bytes;
        TextProgress textProgress;
        textProgress.set_sucCallback([&](std::optional<std::string> t) {
            text = std::move(t);
            ++calls;
        });
        BytesProgress bytesProgress;
        bytesProgress.set_sucCallback([&](std::optional<std::vector<uint8_t>> b) {
            bytes = std::move(b);
            ++calls;
        });
        // The local path decides what is read; the address passed along plays no part.
        host->StartRoutine(TextureLoader::AsynLoad("http://ignored", path.string(), textProgress));
        host->StartRoutine(TextureLoader::AsynLoad("", path.string(), bytesProgress));
        EXPECT_EQ(calls, 0) << "nothing before the request answers";
        Step(2);
        // For an empty or absent file the bytes look the same as before the load, so only this
        // count proves that both callbacks ran.
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(bytes, c.bytes);
    }
    EXPECT_TRUE(notices.empty()) << "a failed request sends no notice";
}

TEST_F(TextureLoaderTest, ARequestThatCannotBeMadeSendsLoadFailed) {
    int calls = 0;
    TextProgress progress;
    progress.set_sucCallback([&](std::optional<std::string> text) {
        EXPECT_FALSE(text.has_value());
        ++calls;
    });
    host->StartRoutine(TextureLoader::AsynLoad("", "jar:file:///app.apk", progress));
    // No frame has been stepped yet: the failure is answered inside StartRoutine.
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(notices.size(), 1u);
    // Searching backwards from position 0 is a test for a prefix; the wording after the "#" is
    // left open.
    EXPECT_EQ(notices[0].rfind("loadFailed jar:file:///app.apk#", 0), 0u) << notices[0];
}

TEST_F(TextureLoaderTest, PackagedCopiesByFileName) {
    DownLoaderMgr::packagedLookup = [](const std::string&) {
        return std::optional<DownLoaderMgr::PackagedFile>();
    };
    // An empty result from the lookup is passed on as no path.
    EXPECT_FALSE(TextureLoader::GetApkPath("a/b/c.png"));
    DownLoaderMgr::packagedLookup =
        [](const std::string& name) -> std::optional<DownLoaderMgr::PackagedFile> {
        // The lookup knows only the bare file name, so the folders must have been cut off before
        // it is asked.
        if (name == "c.png")
            return DownLoaderMgr::PackagedFile{"m", "/package/assets/c.png"};
        return std::nullopt;
    };
    const auto path = TextureLoader::GetApkPath("a/b/c.png");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/package/assets/c.png");
    EXPECT_FALSE(TextureLoader::GetApkPath("a/b/d.png"));
}

}  // namespace
}  // namespace TesselFrameWork
