// The language manager: choosing the language (saved number, device language,
// English for what is not open), the built-in texts, the saved choice, running
// the pack's Lua files, and fetching the pack through installed services.
#include "core/language/LanguageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <lua.hpp>

#include "core/script/LuaManager.h"
#include "core/singleton/SingletonMono.h"
#include "core/util/UtilTool.h"
#include "platform/app/Application.h"
#include "platform/binding/Errors.h"
#include "platform/lua/LuaState.h"
#include "support/LogCapture.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {
namespace {

using Lang = Engine::SystemLanguage;

// Binary mode keeps the bytes exact, and the temporary stream closes at the end of the statement,
// so the file is complete before anything reads it.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, not as an error.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LanguageManagerTest : public TesselTest::PlayerFixture {
  protected:
    // The manager keeps its resolved language and its services beyond one test, so both are
    // cleared before and after each.
    void SetUp() override {
        PlayerFixture::SetUp();
        LanguageManager::Forget();
        LanguageManager::SetPackServices({});
    }
    void TearDown() override {
        LanguageManager::SetPackServices({});
        LanguageManager::Forget();
        PlayerFixture::TearDown();
    }
    // The instance is looked up on every call because tests call Forget between uses; a stored
    // reference would not follow that.
    LanguageManager& M() { return *LanguageManager::Instance(); }
    std::filesystem::path Data() const { return dataDir().Path(); }
    void Save(const std::string& text) { WriteFile(Data() / "Language/LanguageSeting.txt", text); }
    // A host with an open state, as the start-up leaves it.
    LuaManager& OpenHost() {
        // The state does not open at once, so up to eight frames are stepped. The host is the
        // shared instance, the same one the manager's own calls rely on.
        LuaManager* host = SingletonMono<LuaManager>::Instance();
        host->OpenLuaVM(true, false);
        for (int i = 0; i < 8 && !host->openLuaVM; ++i)
            Step();
        EXPECT_TRUE(host->openLuaVM);
        return *host;
    }
    // Numbers also count as strings in this check, while nil, booleans and tables give an empty
    // text. The value is copied before the pop, since the Lua string may not outlive its stack
    // slot.
    std::string Global(LuaManager& host, const char* name) {
        lua_State* L = host.Lua()->L();
        lua_getglobal(L, name);
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(LanguageManagerTest, TheLanguageIsTheSavedNumberElseTheDevicesAndEnglishWhenNotOpen) {
    struct Case {
        const char* name;
        const char* saved;  // nullptr: no file
        Lang device;
        std::vector<std::string> open;
        Lang language;
        const char* key;
        const char* newVersion;
    };
    // Only text that is not a number, or an empty file, falls back to the device language. "77" is
    // a number without an entry, so it gives English although the device is Spanish and Spanish is
    // open. French and German get their own keys but still show the English "New Version".
    const Case cases[] = {
        {"saved Portuguese, open",
         "28",
         Lang::English,
         {"en-US", "pt-PT"},
         Lang::Portuguese,
         "pt-PT",
         "Nova versão"},
        {"saved Portuguese, not open", "28", Lang::English, {"en-US"}, Lang::English, "en-US", "New Version"},
        {"no file, device Japanese",
         nullptr,
         Lang::Japanese,
         {"en-US", "ja-JP"},
         Lang::English,
         "en-US",
         "New Version"},
        {"not a number, device French", "abc", Lang::French, {"fr-FR"}, Lang::French, "fr-FR", "New Version"},
        {"empty file, device German", "", Lang::German, {"de-DE"}, Lang::German, "de-DE", "New Version"},
        {"a number past the table", "77", Lang::Spanish, {"es-ES"}, Lang::English, "en-US", "New Version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new manager and no leftover file, because the previous row ends by
        // saving "34".
        LanguageManager::Forget();
        std::filesystem::remove_all(Data() / "Language");
        if (c.saved)
            Save(c.saved);
        Engine::Application::SetSystemLanguage(c.device);
        // These checks come before anything resolves the language; afterwards the name would no
        // longer be "Unknown".
        EXPECT_EQ(M().GetLanguageName(), "Unknown");
        EXPECT_FALSE(M().GetLag("lag_OK")) << "no built-in texts before InitLags";
        for (const std::string& key : c.open)
            M().OpenLanguage(key);
        M().InitLags();
        EXPECT_EQ(M().language(), c.language);
        EXPECT_EQ(M().language_Key, c.key);
        EXPECT_EQ(M().GetLag("lag_new_version").value_or("?"), c.newVersion);
        EXPECT_EQ(M().GetLag("lag_OK").value_or("?"), "OK");
        EXPECT_FALSE(M().GetLag("lag_unknown"));
        // Resolved once: a later save does not move it.
        Save("34");
        EXPECT_EQ(M().GetLanguage(), c.language);
    }
}

TEST_F(LanguageManagerTest, ALanguageThatIsNotOpenIsLoggedAndBecomesEnglish) {
    // The capture has to exist before GetLanguage, whose first call resolves the choice and writes
    // the message.
    TesselTest::LogCapture log;
    Save("28");
    M().OpenLanguage("en-US");
    EXPECT_EQ(M().GetLanguage(), Lang::English);
    EXPECT_EQ(log.Count("当前语言没有打开, Portuguese"), 1);
    EXPECT_EQ(ReadText(Data() / "Language/LanguageSeting.txt"), "28")
        << "a fallback does not rewrite the file";
}

TEST_F(LanguageManagerTest, OpeningChangingAndSavingTheChoice) {
    // "ja-JP" has no entry of its own and opens English instead, so opening "en-US" afterwards
    // adds nothing and the count stays at 1.
    M().OpenLanguage("ja-JP");
    M().OpenLanguage("en-US");
    EXPECT_EQ(M().GetOpenCount(), 1) << "an unknown key opens English, once";
    EXPECT_EQ(M().openLanguages.count(Lang::English), 1u);
    M().OpenLanguage("pt-PT");
    M().InitLags();
    ASSERT_EQ(M().language(), Lang::English);

    // French was never opened. A refused change must leave the language and its key as they were,
    // so that the two still agree.
    EXPECT_FALSE(M().ChangeLanguage(Lang::French));
    EXPECT_EQ(M().language(), Lang::English);
    EXPECT_EQ(M().language_Key, "en-US");

    EXPECT_TRUE(M().ChangeLanguage(Lang::Portuguese));
    EXPECT_EQ(M().language(), Lang::Portuguese);
    EXPECT_EQ(M().language_Key, "pt-PT");
    EXPECT_FALSE(std::filesystem::exists(Data() / "Language")) << "not saved until SaveLanguage";
    // The folder does not exist yet: saving makes it first.
    M().SaveLanguage();
    EXPECT_EQ(ReadText(Data() / "Language/LanguageSeting.txt"), "28");
    // Forgetting the manager stands in for a restart. The opened languages go with it, so
    // Portuguese is opened again; otherwise the saved 28 would fall back to English.
    LanguageManager::Forget();
    M().OpenLanguage("pt-PT");
    EXPECT_EQ(M().GetLanguage(), Lang::Portuguese) << "the next start reads the saved choice";
}

TEST_F(LanguageManagerTest, OnlyLuaFilesOfTheLanguageFolderRunThenTheTableIsInitialised) {
    LuaManager& host = OpenHost();
    // The script appends to "ran", so running it twice would show up as "textstexts". "inited"
    // becomes "true" only if the initialiser receives the table itself as its first argument.
    WriteFile(
        Data() / "Language/texts.lua",
        "LanguageSetting = { Get = function(self, k) return 'T:' .. k end }\n"
        "function LanguageSetting.InitLanguageType(self) inited = tostring(self == LanguageSetting) end\n"
        "ran = (ran or '') .. 'texts'\n");
    WriteFile(Data() / "Language/notes.txt", "ran = 'text file'");
    WriteFile(Data() / "Language/__list.json", "[]");
    WriteFile(Data() / "Other/evil.lua", "ran = 'evil'");
    // An entry must end in .lua and lie in the language folder. The last path starts with that
    // folder's name but leads out of it through "..", so comparing the beginning of the text would
    // not be enough to keep it out.
    M().RequirLanguages(LanguageManager::FileList{
        (Data() / "Language/__list.json").string(), (Data() / "Language/texts.lua").string(),
        (Data() / "Language/notes.txt").string(), (Data() / "Other/evil.lua").string(),
        (Data() / "Language/../Other/evil.lua").string()});
    EXPECT_EQ(Global(host, "ran"), "texts");
    EXPECT_EQ(Global(host, "inited"), "true");
    EXPECT_TRUE(M().isRequired);
    EXPECT_EQ(UtilTool::GetLanguage("hello"), "T:hello") << "texts come through LanguageSetting.Get";

    // A nil list only initialises.
    M().isRequired = false;
    // Clearing the global first makes sure that the next "true" comes from this second call.
    ASSERT_TRUE(host.Lua()->DoString("inited = nil"));
    M().RequirLanguages(std::nullopt);
    EXPECT_EQ(Global(host, "inited"), "true");
    EXPECT_TRUE(M().isRequired);
}

TEST_F(LanguageManagerTest, AScriptErrorInALanguageFileStopsTheLoad) {
    LuaManager& host = OpenHost();
    // The files run in list order, so the error in a.lua comes before b.lua is touched. The
    // exception reaches the caller, "ran_b" stays unset, and the manager does not count as loaded.
    WriteFile(Data() / "Language/a.lua", "error('broken pack')");
    WriteFile(Data() / "Language/b.lua",
              "ran_b = 'yes'\nLanguageSetting = {InitLanguageType = function() end}");
    EXPECT_THROW(M().RequirLanguages(LanguageManager::FileList{(Data() / "Language/a.lua").string(),
                                                               (Data() / "Language/b.lua").string()}),
                 Engine::Binding::ScriptException);
    EXPECT_EQ(Global(host, "ran_b"), "");
    EXPECT_FALSE(M().isRequired);
}

// Services that record what the manager asks and answer as the test says.
struct FakePack {
    int downloads = 0;
    int markers = 0;
    int forgets = 0;
    int unpacks = 0;
    bool marker = false;          // isUnpacked answers
    int failUnpacks = 0;          // unpacks that fail before one succeeds
    bool newlyDownloaded = true;  // what a download reports
    // The lambdas capture this object, so it must outlive every use of the services. They answer
    // within the call itself, so a whole chain of restarts is over when BackgroundDownload returns
    // and the counters can be read at once.
    LanguageManager::PackServices Services() {
        LanguageManager::PackServices s;
        s.isUnpacked = [this](const std::string&, const std::string&, const std::string&) { return marker; };
        s.unpack = [this](const std::string&, const std::string&, const std::string&,
                          std::function<void(const LanguageManager::FileList&)> done,
                          std::function<void(const std::string&)> failed) {
            ++unpacks;
            // Each failure uses up one of the planned ones. Clearing the marker sends the
            // following attempt through the download again.
            if (failUnpacks > 0) {
                --failUnpacks;
                marker = false;  // a failed unpack removes the marker and the zip
                failed("corrupt");
                return;
            }
            done({});
        };
        s.download = [this](const std::string&, const std::string&, const std::string&,
                            std::function<void(bool)> done) {
            ++downloads;
            done(newlyDownloaded);
        };
        s.writeMarker = [this](const std::string&, const std::string&, const std::string&) {
            ++markers;
            marker = true;
        };
        s.forgetDownload = [this](const std::string&) { ++forgets; };
        return s;
    }
};

TEST_F(LanguageManagerTest, FetchingThePack) {
    struct Case {
        const char* name;
        const char* md5;
        bool marker;
        int failUnpacks;
        int downloads, markers, unpacks, forgets, callbacks;
    };
    const int most = LanguageManager::kMaxPackRestarts;
    // In the fourth row the marker leads to a first unpack that fails; the download is forgotten
    // once, then downloaded, marked and unpacked again, giving 1, 1, 2 and 1. In the last row the
    // failures outnumber the restarts: the first attempt plus each restart downloads, marks and
    // unpacks, but forgetting happens only before a restart, hence one fewer, and the callback
    // never comes.
    const Case cases[] = {
        {"empty md5: only the callback", "", false, 0, 0, 0, 0, 0, 1},
        {"fresh download, marked, unpacked", "abc", false, 0, 1, 1, 1, 0, 1},
        {"marker found: only unpacked", "abc", true, 0, 0, 0, 1, 0, 1},
        {"a marker hit that fails downloads afresh", "abc", true, 1, 1, 1, 2, 1, 1},
        {"failures restart a bounded number of times", "abc", false, 99, most + 1, most + 1, most + 1, most,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePack pack;
        pack.marker = c.marker;
        pack.failUnpacks = c.failUnpacks;
        LanguageManager::SetPackServices(pack.Services());
        int callbacks = 0;
        M().BackgroundDownload("http://127.0.0.1:1/Language/Languages.zip", c.md5, [&] { ++callbacks; });
        EXPECT_EQ(pack.downloads, c.downloads);
        EXPECT_EQ(pack.markers, c.markers);
        EXPECT_EQ(pack.unpacks, c.unpacks);
        EXPECT_EQ(pack.forgets, c.forgets);
        EXPECT_EQ(callbacks, c.callbacks);
    }
}

TEST_F(LanguageManagerTest, APackThatArrivesBeforeTheStateWaitsForItsOpening) {
    WriteFile(Data() / "Language/texts.lua",
              "LanguageSetting = {}\nfunction LanguageSetting.InitLanguageType() inited = 'yes' end");
    LanguageManager::PackServices services;
    // A found marker leads straight to unpacking, so the marker-writing and forgetting services
    // can stay unset.
    services.isUnpacked = [](auto&, auto&, auto&) { return true; };
    services.unpack = [&](auto&, auto&, auto&, std::function<void(const LanguageManager::FileList&)> done,
                          auto) { done({(Data() / "Language/texts.lua").string()}); };
    services.download = [](auto&, auto&, auto&, auto) {};
    LanguageManager::SetPackServices(services);
    LuaManager* host = SingletonMono<LuaManager>::Instance();
    // The host already exists, but its state is not open yet, which is the situation under test.
    ASSERT_FALSE(host->openLuaVM);
    int callbacks = 0;
    M().BackgroundDownload("http://127.0.0.1:1/Language/Languages.zip", "abc", [&] { ++callbacks; });
    // The callback reports that the pack arrived, not that its texts were loaded. The unpacked
    // list is kept until the state opens.
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(M().isRequired);
    // Opening the same host is enough to run the waiting file and its initialiser; the manager is
    // not called again.
    OpenHost();
    EXPECT_TRUE(M().isRequired);
    EXPECT_EQ(Global(*host, "inited"), "yes");
}

}  // namespace
}  // namespace TesselFrameWork
