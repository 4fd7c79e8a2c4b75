// Scripts loading resources by key and switching scenes through the
// resource manager, archive manager, load type and scene switcher bindings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DevServer.h"
#include "core/config/AppConfig.h"
#include "core/script/LuaManager.h"
#include "core/threads/LoomSingleton.h"
#include "platform/http/HttpClient.h"
#include "platform/scene/SceneManager.h"
#include "resources/bundles/BundleFixture.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/MapManager.h"
#include "scripting/bindings/Wraps.h"
#include "support/RecordingViews.h"
#include "support/SoundFiles.h"
#include "support/WaitFor.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselTest {
namespace {

// Runs scripts against a small packed set of resources. It builds on BundleFixture and not on
// BindingFixture, so it owns its script host and brings its own Run, Eval and ErrorOf. A file is
// loaded by a key of its pack, folder and name joined with dots, without the extension: Data,
// Texts and hello.txt become Data.Texts.hello.
class ResourceBindingTest : public BundleFixture {
  protected:
    // The order matters. The files are added before Pack writes them out, the resources start up
    // on the finished package, and the bindings are installed before the script state opens and
    // asks for the managers.
    void SetUp() override {
        BundleFixture::SetUp();
        RecordingViews::InstallOn(root).Reset();  // the scene switch's loading screen
        AddFile("Data", "Texts", "hello.txt", "hello");
        AddFile("Art", "Views", "Panel.prefab", R"({"name":"Panel"})");
        AddFile("Art", "Scenes", "Hall.txt", "hall");
        // Both clips have lengths that the tests read back: 1 second for the wav and 3 seconds for
        // the mp3.
        const std::vector<uint8_t> wav = SilentWav(8000);
        AddFile("Art", "Clips", "beep.wav", std::string(wav.begin(), wav.end()));
        const auto mp3 = SilentMp3(125);
        AddFile("Art", "Click_Clip", "click.mp3", std::string(mp3.begin(), mp3.end()));
        Pack(package.Path());
        InitAndWait();
        // The map key Art.Scenes.Hall ends in this scene's name. The scene has nothing to do when
        // it is loaded.
        Engine::SceneManager::Register("Hall", [] {});
        TesselFrameWork::InstallScriptBindings();
        host.OpenLuaVM(true, false);
        // Callbacks report through note, which appends text to log, so a test can wait on the
        // length of log and compare its entries as strings.
        Run("gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance\n"
            "res = gc.mResManager\nmaps = gc.mMapManager\nlog = {}\n"
            "function note(what) log[#log + 1] = tostring(what) end");
    }
    // The script state goes first, while the objects that its globals refer to still exist.
    void TearDown() override {
        host.Dispose();
        RecordingViews::Shared().Reset();
        BundleFixture::TearDown();
    }
    // A failed assertion leaves just this helper; the calling test goes on.
    void Run(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        ASSERT_TRUE(status) << status.message;
    }
    // The stream is a temporary, so the file is written and closed when the statement ends.
    void Touch(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    // An empty result means that the code ran without an error.
    std::string ErrorOf(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    // Wraps the expression in a global function and returns its first value as text. tostring
    // raises an error when it gets no value at all, so calls that return nothing are checked by
    // counting their results with select('#', ...).
    std::string Eval(const std::string& expression) {
        Run("function __eval() return tostring(" + expression + ") end");
        return host.InvokeFunction<std::string>("__eval");
    }

    TesselFrameWork::LuaManager host;
};

}  // namespace

TEST_F(ResourceBindingTest, ScriptsLoadByKeyOnBothRoads) {
    // Ties the enum's name to its number: Asyn has to be the value made from 1.
    EXPECT_EQ(Eval("TesselFrameWork.LoadType.Asyn"), Eval("TesselFrameWork.LoadType.IntToEnum(1)"));
    EXPECT_EQ(Eval("res.CLEAR_INTERVAL"), "300");
    EXPECT_EQ(Eval("res:LoadTextAsset('Data.Texts.hello', 0.5) ~= nil"), "true")
        << "a number third: synchronous";
    EXPECT_EQ(Eval("select('#', res:LoadTextAsset('Data.Texts.hello'))"), "0") << "a key alone: asynchronous";
    // Naming a load type selects the form that returns nothing, even when that type is Sync.
    EXPECT_EQ(Eval("select('#', res:LoadTextAsset('Data.Texts.hello', TesselFrameWork.LoadType.Sync))"), "0");
    EXPECT_EQ(Eval("res.bundleMgr:GetSize('Data.Texts.hello') >= 0"), "true");
    Run("holder = res:LoadGameObject('Art.Views.Panel', gc.trans)");
    EXPECT_EQ(Eval("holder ~= nil"), "true");
    // The parent transform is not optional.
    EXPECT_NE(ErrorOf("res:LoadGameObject('Art.Views.Panel')"), "");

    Run("res:LoadGameObject('Art.Views.Panel', gc.trans, TesselFrameWork.LoadType.Asyn,"
        " function(o, record) note(o ~= nil and record ~= nil) end)");
    // The asynchronous callback does not have to come within the call, so frames are stepped until
    // it has logged.
    StepUntil([&] { return Eval("#log") == "1"; });
    EXPECT_EQ(Eval("log[1]"), "true");
    EXPECT_NE(ErrorOf("res:LoadTex('Art.Views.Panel', 1, nil)"), "") << "a number is not a load type";
    // A text that does not exist is nil to the script, not an error.
    EXPECT_EQ(Eval("res:ReadLua('Data.Texts.missing')"), "nil");

    EXPECT_EQ(Eval("string.format('%.2f', res:LoadAudioClip('Art.Click_Clip.click').length)"), "3.00");
    Run("res:LoadAudioClip('Art.Click_Clip.click', TesselFrameWork.LoadType.Asyn,"
        " function(clip, size) note(string.format('%.2f', clip.length)) end)");
    StepUntil([&] { return Eval("#log") == "2"; });
    EXPECT_EQ(Eval("log[2]"), "3.00");
}

TEST_F(ResourceBindingTest, ScriptsSwitchScenesAndFinishTheTaskPhase) {
    // The first function runs during the switch and queues a task; the second is called once the
    // switch is over.
    Run("maps:LoadMap('Art.Scenes.Hall', true, function()"
        "  maps:AddTask(function() note('task') end) end,"
        " function() note('done') end)");
    EXPECT_EQ(Eval("maps.isLoading"), "true");
    StepUntil([&] { return Eval("log[1]") == "task"; });
    // Without these extra frames the next check could pass merely because the switch had no time
    // to go on.
    Step(2);
    EXPECT_EQ(Eval("#log"), "1") << "the switch waits for finishTask";
    Run("maps.finishTask = true");
    StepUntil([&] { return Eval("log[2]") == "done"; });
    EXPECT_EQ(Eval("maps.mapName"), "Hall");
    Run("maps:EndLoading()");
    EXPECT_EQ(Eval("maps.isLoading"), "false");
}

TEST_F(ResourceBindingTest, AudioClipsLoadOnBothRoadsAndCountTheirSize) {
    EXPECT_EQ(Eval("res:LoadAudioClip('Art.Clips.beep').length"), "1") << "2 arguments: the clip, at once";
    EXPECT_EQ(Eval("res:LoadAudioClip('Art.Clips.missing')"), "nil");
    // The clip was already loaded above, and still this load adds the archive's whole size to
    // memoryUsed, the same size that the callback is given.
    Run("before = res.memoryUsed\n"
        "res:LoadAudioClip('Art.Clips.beep', TesselFrameWork.LoadType.Sync,"
        " function(clip, size) note(clip.length) note(size == res.bundleMgr:GetSize('Art.Clips.beep')) end)");
    EXPECT_EQ(Eval("#log"), "2") << "the synchronous road calls back before returning";
    EXPECT_EQ(Eval("log[1] .. ' ' .. log[2]"), "1 true");
    EXPECT_EQ(Eval("res.memoryUsed - before == res.bundleMgr:GetSize('Art.Clips.beep')"), "true");
    // 3 arguments: asynchronous, no callback; a "-ver" tag names the same clip.
    EXPECT_EQ(Eval("select('#', res:LoadAudioClip('Art.Clips.beep', TesselFrameWork.LoadType.Asyn))"), "0");
    Run("res:LoadAudioClip('Art.Clips.beep-ver1.2', TesselFrameWork.LoadType.Asyn,"
        " function(clip) note(clip ~= nil and clip.length) end)");
    StepUntil([&] { return Eval("#log") == "3"; });
    EXPECT_EQ(Eval("log[3]"), "1");
    EXPECT_NE(ErrorOf("res:LoadAudioClip('Art.Clips.beep', 2, nil)"), "") << "a number is not a load type";
}

TEST_F(ResourceBindingTest, FolderClearsTakeOneFolderOrAList) {
    namespace fs = std::filesystem;
    const fs::path data = dataDir().Path();
    Touch(data / "one" / "a.txt");
    Touch(data / "two" / "b.txt");
    Touch(data / "WebAb" / "Android" / "loose.ab");
    Touch(data / "WebAb" / "Android" / "ArtPack" / "kept.ab");
    // generic_string gives forward slashes; a backslash would start an escape sequence inside the
    // Lua string. A folder that does not exist raises no error, with or without an explicit nil as
    // the callback.
    Run("res:ClearFolder('" + (data / "absent").generic_string() + "', false)");
    Run("res:ClearFolder('" + (data / "absent").generic_string() + "', false, nil)");
    EXPECT_NE(ErrorOf("res:ClearFolder('" + (data / "absent").generic_string() + "', false, function() end)"),
              "")
        << "a plain function is not a callback object";
    // System.Action wraps the Lua function in the kind of callback object that this call accepts.
    Run("res:ClearFolder({'" + (data / "one").generic_string() + "', '" + (data / "two").generic_string() +
        "'}, true, System.Action(function() note('list') end))");
    Run("res:ClearGameAsset(System.Action(function() note('web') end))");
    // The two clears may finish in either order, so the test waits for the number of entries and
    // not for particular ones.
    PollUntil([&] { return Eval("#log") == "2"; }, [this] { Step(); }, "both clears");
    EXPECT_FALSE(fs::exists(data / "one" / "a.txt"));
    EXPECT_FALSE(fs::exists(data / "two" / "b.txt"));
    EXPECT_TRUE(fs::is_directory(data / "one")) << "the named folders stay";
    // The web clear takes the loose file and leaves the one inside the ArtPack folder.
    EXPECT_FALSE(fs::exists(data / "WebAb" / "Android" / "loose.ab"));
    EXPECT_TRUE(fs::exists(data / "WebAb" / "Android" / "ArtPack" / "kept.ab"));
}

TEST_F(ResourceBindingTest, ArchiveBookkeepingFromScripts) {
    Run("bm = res.bundleMgr");
    // Just the first two dots split the name, so the third part keeps its own: Lua, Main and
    // AppMain.lua.bytes. ToTable gives a Lua table, which counts from 1.
    EXPECT_EQ(Eval("bm:SplitNames('Lua.Main.AppMain.lua.bytes'):ToTable()[3]"), "AppMain.lua.bytes");
    EXPECT_EQ(Eval("bm:SplitNames('')"), "nil");
    // The sizes are passed as int64 objects, not as plain Lua numbers. The archive is entered
    // before its child.
    Run("bm:InsertMapData('Web', 'pack', 'pack', 'x/pack', 'md5', int64.new(10240))\n"
        "bm:InsertMbrData('Web', 'pack', 'child', int64.new(3))");
    EXPECT_EQ(Eval("bm:IsExsitABData('Web', 'pack')"), "true");
    EXPECT_EQ(Eval("bm:IsExsitABData('Web', 'other')"), "false");

    // An instance looked up by its object, handed back idle, found again.
    Run("panel = res:LoadGameObject('Art.Views.Panel', gc.trans)\n"
        "record = bm:CachInstance('Art.Views.Panel', panel, false)\n"
        "bm:SetNoUse('Art.Views.Panel', panel)");
    EXPECT_EQ(Eval("record ~= nil"), "true");
    // With no object to look up there is no record, and the script gets nil.
    EXPECT_EQ(Eval("bm:CachInstance('Art.Views.Panel', nil)"), "nil");
    EXPECT_EQ(Eval("bm:GetInstance('Art.Views.Panel') ~= nil"), "true");
    EXPECT_EQ(Eval("bm:GetInstance('Art.Views.Missing')"), "nil");
    EXPECT_NE(ErrorOf("bm:ReplaceShader(5)"), "");
    Run("bm:ReplaceShader(panel)");

    // DisposView returns two values, a number and a boolean; for an unknown key they are 0 and
    // false.
    EXPECT_EQ(Eval("select('#', bm:DisposView('Art.Views.Panel', '', false))"), "2");
    Run("freed, gone = bm:DisposView('Art.Views.Missing', '', false)");
    EXPECT_EQ(Eval("tostring(freed) .. ' ' .. tostring(gone)"), "0 false");
    Run("bm:SyncLoadAllAssets('Data.Texts.hello', function(r) note(r ~= nil) end)");
    // No frame is stepped in between, so the callback has run before SyncLoadAllAssets returned.
    EXPECT_EQ(Eval("log[1]"), "true");
    Run("bundle = bm:SyncLoadAssetBundle('Data.Texts.hello', nil)");
    EXPECT_EQ(Eval("bundle ~= nil"), "true");
    EXPECT_EQ(Eval("bm:AsynLoadAssetBundle('Art.Views.Panel', nil, nil) ~= nil"), "true");
    EXPECT_EQ(Eval("bm:UnloadAssets(0) >= 0"), "true");
    // The switch routines come back unstarted, as handles.
    EXPECT_EQ(Eval("type(maps:StartLoading())"), "userdata");
    EXPECT_EQ(Eval("type(maps:IEDoTask())"), "userdata");
    EXPECT_EQ(Eval("maps.isLoading"), "false") << "handing out a routine starts nothing";
}

TEST_F(ResourceBindingTest, ScriptsDownloadArchivesFromTheContentHost) {
    namespace fs = std::filesystem;
    // The server hands out what lies under this folder, so a file's path below it is the path that
    // the script asks for.
    const fs::path served = dataDir().Path() / "served";
    fs::create_directories(served / "Art" / "Pack" / "Books");
    const std::string bytes = "downloaded archive";
    std::ofstream(served / "Art" / "Pack" / "Books" / "tale-ver2.ab", std::ios::binary) << bytes;
    TesselDev::DevServer::Options options;
    options.contentDir = served;
    // The key file is found from TESSEL_SOURCE_DIR, or from the working directory when that
    // variable is not set.
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    options.keysFile = std::filesystem::path(source ? source : ".") / "content/config/keys.json";
    TesselDev::DevServer server(options);
    ASSERT_TRUE(server.Start()) << server.Error();
    // The hook captures the server by reference, so it has to be cleared before the server goes
    // out of scope; the last line of the test does that.
    TesselFrameWork::AppConfig::SetContentHostHooks({[&] { return server.BaseUrl() + "/"; }, {}});
    resources->httpLoaderMgr = root->gameObject()->AddComponent<TesselFrameWork::DownLoaderMgr>();
    EXPECT_EQ(Eval("res.httpLoaderMgr ~= nil"), "true");

    // The hash is computed from the same bytes that were written for the server, so it matches
    // what the download brings.
    Run("md5 = '" + TesselFrameWork::MD5Tool::md5(bytes) +
        "'\n"
        "res:DownloadAssetBundle('Art/Pack/Books/tale-ver2.ab', md5, int64.new(1), '',"
        " System.Action(function() note('got') end))\n"
        "res:DownloadAssetBundle('a/../../tale.ab', '', int64.new(1), '', System.Action(function() "
        "note('bad') end))");
    // Each round pumps the shared HTTP client and then steps a frame, so that answers received by
    // the client can be handled in that frame.
    PollUntil([&] { return Eval("#log") == "1"; },
              [&] {
                  Engine::Http::Client::Shared().Pump();
                  Step();
              },
              "the scripted download");
    EXPECT_EQ(Eval("log[1]"), "got") << "the climbing path is refused and never calls back";
    // The archive is entered as tale.ab: the "-ver2" tag is not part of its name.
    EXPECT_EQ(Eval("res.bundleMgr:IsExsitABData('tale.ab', 'tale.ab')"), "true");
    // On disk the archive is a file named after its folders: Art/Pack/Books/tale-ver2.ab ends up
    // as Pack/Books.
    EXPECT_TRUE(fs::is_regular_file(dataDir().Path() / "WebAb" / "Android" / "Pack" / "Books"));
    Run("res:AddABChildData('Art/Pack/Books/tale-ver2.ab', 'page', int64.new(2))");

    // Web loads through the cache on the root object.
    auto* cache = root->gameObject()->AddComponent<TesselFrameWork::WebTextrueMgr>();
    // The resource manager needs the cache before the scripted web loads below.
    resources->textrueMgr = cache;
    std::ofstream(served / "note.json", std::ios::binary) << "{\"n\": 1}";
    Run("url = '" + server.BaseUrl() + "/note.json'\nlocal_ = '" + cache->GetLocalPath("note.json") +
        "'\nres:LoadWebTexture(url, '" + cache->GetLocalPath("pic.json") +
        "', '', '1', function(t) note('texture') end)\n"
        "res:LoadWebText(url, local_, '', '1', function(t) note(t) end, false, '', true, 0)");
    // log already holds the entry from the download, so the text becomes the second one.
    PollUntil([&] { return Eval("#log") == "2"; },
              [&] {
                  Engine::Http::Client::Shared().Pump();
                  Step();
              },
              "the scripted web text");
    EXPECT_EQ(Eval("log[2]"), "{\"n\": 1}") << "the \".json\" picture started nothing";
    EXPECT_NE(ErrorOf("res:LoadWebText(url, local_, '', '1')"), "") << "the callback is not optional";
    // Back to one entry, so the next callback lands in log[2].
    Run("log = {'got'}");

    // An empty book id calls back at once; the web clear (the cache made its
    // folder) on the worker, after which the web cache runs again.
    Run("res:ClearBook('', System.Action(function() note('book') end))\n"
        "res:ClearWebRes(false, System.Action(function() note('web') end))");
    // No frame has been stepped since the call, so "book" was logged from inside ClearBook while
    // the web clear had not yet reported.
    EXPECT_EQ(Eval("log[2]"), "book");
    EXPECT_EQ(Eval("#log"), "2");
    PollUntil([&] { return Eval("#log") == "3"; }, [&] { Step(); }, "the web clear");
    EXPECT_EQ(Eval("log[3]"), "web");
    EXPECT_FALSE(cache->parseLoad);
    EXPECT_FALSE(fs::exists(dataDir().Path() / "WebRes"));
    // ClearBook takes a plain Lua function too, unlike ClearFolder, and again calls it at once for
    // an empty id.
    Run("res:ClearBook('', function() note('plain') end)");
    EXPECT_EQ(Eval("log[4]"), "plain");
    // Downloads are cleared first, then the server stops and open requests are aborted, so that
    // none is left when the server object is destroyed. Clearing the hooks drops the lambda that
    // refers to it.
    resources->httpLoaderMgr->ClearDownload();
    server.Stop();
    Engine::Http::Client::Shared().AbortAll();
    TesselFrameWork::AppConfig::SetContentHostHooks({});
}

}  // namespace TesselTest
