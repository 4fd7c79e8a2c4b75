// Scripts using the web content cache through TesselFrameWork.WebTextrueMgr,
// reached as the resource manager's `textrueMgr`: the overload rules, the
// by-reference results, the pause, the cache folders, loads of local files
// into engine objects, and a zip pack listed for a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/device/DeceviceInfoManager.h"
#include "core/script/LuaManager.h"
#include "platform/render/PictureCodec.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownloadFixture.h"
#include "resources/zip/MakeZip.h"
#include "scripting/bindings/Wraps.h"
#include "support/SoundFiles.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselTest {
namespace {

namespace fs = std::filesystem;
using TesselFrameWork::WebTextrueMgr;

// Puts a real web cache behind the resource manager, opens a Lua VM on it and checks what scripts
// get back. Loads answer later, so scripts report through `note`, which appends to the Lua table
// `log`; UntilLogged ticks the cache until enough answers are in, and the tests then read the
// entries by position. Put places files on disk before a script asks for them, so the loads tested
// here need no server. The cache must be attached to the root before the VM's first script, which
// fetches it as `w`.
class WebCacheBindingTest : public DownloadFixture {
  protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        TesselFrameWork::DeceviceInfoManager::Instance()->decevieType =
            TesselFrameWork::DeceviceInfoManager::DecviceType::HIGH;
        cache = Engine::GameObject::Create("WebCache")->AddComponent<WebTextrueMgr>();
        root->mResManager = std::make_shared<TesselFrameWork::ResManager>();
        root->mResManager->textrueMgr = cache;
        TesselFrameWork::InstallScriptBindings();
        host.OpenLuaVM(true, false);
        // `note` stores the `tostring` of its value, so a nil answer still makes an entry, "nil",
        // and counts in `#log`.
        Run("w = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance.mResManager.textrueMgr\n"
            "log = {}\nfunction note(what) log[#log + 1] = tostring(what) end");
    }
    void TearDown() override {
        // The VM goes first, while the fixture's objects that its handles and callbacks refer to
        // still exist.
        host.Dispose();
        DownloadFixture::TearDown();
    }
    void Run(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        // A failed ASSERT leaves this helper but not the test that called it, so later checks may
        // fail as a result of the same error.
        ASSERT_TRUE(status) << status.message;
    }
    std::string ErrorOf(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    std::string Eval(const std::string& expression) {
        // The expression is wrapped in a function so that its result can be fetched as a C++
        // string. `tostring` makes nil arrive as "nil".
        Run("function __eval() return tostring(" + expression + ") end");
        return host.InvokeFunction<std::string>("__eval");
    }
    std::string Log() { return Eval("table.concat(log, ',')"); }
    // Frames with the cache's tick (and the worker's hand-backs) until the script log has `n` entries.
    void UntilLogged(int n, const char* what) {
        // `n` is the length of the whole log, not the number of new entries, and the match is
        // exact: if one turn took the log past `n`, the wait would never be satisfied.
        RunUntil(
            [&] {
                cache->update();
                return Eval("#log") == std::to_string(n);
            },
            what);
    }
    void Put(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed
        // and closed when the statement ends and a load can follow at once.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    WebTextrueMgr* cache = nullptr;
    TesselFrameWork::LuaManager host;
};

TEST_F(WebCacheBindingTest, OverloadsByReferenceResultsAndVariables) {
    EXPECT_NE(Eval("w").find("TesselFrameWork.WebTextrueMgr"), std::string::npos) << Eval("w");
    // `select('#', ...)` counts results, which tells returning nothing (0) from returning a nil
    // (1).
    EXPECT_EQ(Eval("select('#', w:UnloadAssets(true))"), "0") << "the boolean form returns nothing";
    EXPECT_EQ(Eval("select('#', w:UnloadAssets())"), "0");
    // Nothing has been cached yet, so nothing can be freed.
    EXPECT_EQ(Eval("w:UnloadAssets(1.5)"), "0") << "the number form returns the MB freed";
    EXPECT_NE(ErrorOf("w:UnloadAssets({})")
                  .find("invalid arguments to method: TesselFrameWork.WebTextrueMgr.UnloadAssets"),
              std::string::npos);

    // IsDownLoad: the result, then the path and the length passed by reference.
    Run("ok, path, length = w:IsDownLoad('/nowhere/x.png', 'abc', int64.new(7))");
    // No such file exists, so the answer is false and the path and length come back as they were
    // passed.
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_EQ(Eval("path"), "/nowhere/x.png");
    EXPECT_EQ(Eval("length"), "7");

    const std::string dir = cache->GetLocalDir();
    EXPECT_EQ(Eval("w:GetLocalDir()"), dir);
    EXPECT_EQ(Eval("w:GetLocalDir('books')"), dir + "/books");
    // The "-ver" part with its digits is dropped from the name, so differently stamped names of
    // one picture share a local file.
    EXPECT_EQ(Eval("w:GetLocalPath('cover-ver1700000000.png') == w:GetLocalPath('cover.png')"), "true");
    EXPECT_EQ(Eval("w:GetLocalPath('books', 'cover.png')"), dir + "/books/cover.png");
    EXPECT_EQ(Eval("w:GetLocalPath('..', 'x.png')"), "") << "names stay inside the cache folder";
    EXPECT_EQ(Eval("w:IsNeedDownloadZipFiles('http://any/where')"), "true");
    Run("w:SetDiposable('u', true)");

    Run("w.MAX_WEB_MEMORY_SIZE = 42; w.webMemoryUsed = 2.5");
    EXPECT_EQ(cache->MAX_WEB_MEMORY_SIZE, 42);
    EXPECT_FLOAT_EQ(cache->webMemoryUsed(), 2.5f);
    EXPECT_NE(ErrorOf("w.parseLoad = 5"), "") << "a number is not a flag";
    EXPECT_EQ(Eval("w.zipDatas ~= nil and w.unzipQueues ~= nil"), "true");
    // True for an address that was never loaded: it tells that the cache holds no such entry, not
    // that one was once removed.
    EXPECT_EQ(Eval("w:IsDestroy('http://cdn/none.png')"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.WebTextrueMgr.New"), "nil") << "the cache has no constructor";
}

TEST_F(WebCacheBindingTest, APausedCacheAnswersTheScriptAfterThePause) {
    Put(cache->GetLocalPath("story.txt"), "once upon");
    const std::string path = cache->GetLocalPath("story.txt");
    // The pause flag is set before the request. A held request returns nil, where a local load
    // that starts at once returns a progress record.
    Run("w.parseLoad = true\n"
        "started = w:LoadText('txt/story.txt', '', '', '" +
        path + "', function(text) note(text) end)");
    EXPECT_EQ(Eval("started"), "nil");
    // The file is already on disk, so an empty log after three ticks shows that the request is
    // being held and is not just waiting for data.
    for (int i = 0; i < 3; ++i) {
        Step();
        cache->update();
    }
    EXPECT_EQ(Log(), "");
    // Lifting the pause is enough: the held request is answered without the script asking again.
    Run("w.parseLoad = false");
    UntilLogged(1, "the text after the pause");
    EXPECT_EQ(Log(), "once upon");
}

TEST_F(WebCacheBindingTest, LocalFilesArriveAsEngineObjects) {
    // Six pixels as 3 wide and 2 high, which the script reports as "3x2".
    const auto png = Engine::EncodePng(std::vector<Engine::Color32>(6, {1, 2, 3, 255}), 3, 2);
    Put(cache->GetLocalPath("face.png"), std::string(png.begin(), png.end()));
    // The length is given because the middle byte is zero and would otherwise end the string after
    // one byte. The script's `#b` must still be 3.
    Put(cache->GetLocalPath("blob.bin"), std::string("\x01\x00\x02", 3));
    Put(cache->GetLocalPath("plain.txt"), "hello");
    const auto wav = SilentWav(4000);  // 0.5 s at 8 kHz
    Put(cache->GetLocalPath("voice.wav"), std::string(wav.begin(), wav.end()));
    // Six requests in one chunk, and the checks below read the log by position, so they also
    // expect the answers in the order of the requests. The sprite uses a key of its own for the
    // same picture file, which keeps it a separate request.
    Run("local dir = w:GetLocalDir()\n"
        "progress = w:Load('img/face.png', '', '', dir .. '/face.png', false, function(t)\n"
        "  note(t.width .. 'x' .. t.height) end)\n"
        "w:LoadSprite('img/face-sprite.png', '', '', dir .. '/face.png', function(s) note(s ~= nil) end)\n"
        "w:LoadBytes('bin/blob.bin', '', '', dir .. '/blob.bin', function(b) note(#b) end)\n"
        "w:LoadTextAsset('txt/plain.txt', '', '', dir .. '/plain.txt', function(a) note(a ~= nil) end)\n"
        "w:LoadBytes('bin/none.bin', '', '', dir .. '/none.bin', function(b) note(b) end)\n"
        "w:LoadAudioClip('snd/voice.wav', '', '', dir .. '/voice.wav', function(c) note(c.length) end)");
    EXPECT_EQ(Eval("progress ~= nil"), "true") << "a local load returns its progress record";
    UntilLogged(6, "the six loads");
    EXPECT_EQ(Eval("log[1]"), "3x2");
    EXPECT_EQ(Eval("log[2]"), "true");
    EXPECT_EQ(Eval("log[3]"), "3");
    EXPECT_EQ(Eval("log[4]"), "true");
    // The handler has to be called for an absent file as well, or the wait for six entries would
    // not end.
    EXPECT_EQ(Eval("log[5]"), "nil") << "a missing byte file arrives as nil";
    EXPECT_EQ(Eval("log[6]"), "0.5");

    // The texture is cached: counts and weights from the script.
    EXPECT_EQ(Eval("w:IsDestroy('img/face.png')"), "false");
    // Four uses are added and one is taken back, so the count read below is 4 - 1 = 3.
    Run("w:SetQuoteByPath('img/face.png', 4); w:SetNoUseByPath('img/face.png', 1)\n"
        "w:CachWebBytesData('bin/kept', '/x/kept.bin', 1, 'abc', ''); w:SetWeight('bin/kept', 70)");
    // Checked first because `operator[]` would add an empty entry for an unknown key, and the next
    // line goes through it.
    ASSERT_TRUE(cache->webTexDatas.count("img/face.png"));
    EXPECT_EQ(cache->webTexDatas["img/face.png"]->quote(), 3);
    ASSERT_TRUE(cache->webTexDatas.count("bin/kept"));
    EXPECT_EQ(static_cast<int>(cache->webTexDatas["bin/kept"]->weight()), 70);
    Run("w:DestroyWebData('img/face.png')");
    EXPECT_EQ(Eval("w:IsDestroy('img/face.png')"), "true");
}

TEST_F(WebCacheBindingTest, AZipPackIsListedForTheScript) {
    // The pack lies at intro.zip and the script passes the same path without the extension. Its
    // files are expected directly in this folder, not in a subfolder named after the pack.
    const fs::path folder = dataDir().Path() / "WebRes" / "Android" / "packs";
    fs::create_directories(folder);
    MakeZip(folder / "intro.zip", {{"a.txt", "A"}, {"b/c.txt", "C"}});
    // The handler notes twice, the length and then the first item, so one answer makes two log
    // entries. The list is indexed from 0, unlike a Lua table.
    Run("w:LoadZipFiles('http://cdn.test/intro.zip', '', '', '" + (folder / "intro").string() +
        "', function(list) note(list.Length) note(list[0]) end, false, true, true)");
    UntilLogged(2, "the listed pack");
    EXPECT_EQ(Eval("log[1]"), "2");
    EXPECT_EQ(Eval("log[2]"), (folder / "a.txt").string());
    Run("w:LoadZipFiles('http://cdn.test/picture.png', '', '', '" + (folder / "p").string() +
        "', function(list) note(list.Length) end)");
    // Three is the total with the two entries from before. The handler still runs for a picture's
    // address, so a script is not left waiting.
    UntilLogged(3, "the answer for what is not a pack");
    EXPECT_EQ(Eval("log[3]"), "0") << "not a pack: an empty list";
}

}  // namespace
}  // namespace TesselTest
