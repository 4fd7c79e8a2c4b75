// The archive manager's start-up (installed or packaged manifest by version),
// resource keys, and the choice between the installed and the packaged copy
// of an archive, with the MD5 damage fallback.
#include <gtest/gtest.h>

#include <algorithm>

#include "BundleFixture.h"
#include "core/config/AppConfig.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "platform/scene/Transform.h"
#include "resources/bundles/ApkResourceSetting.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "support/RecordingViews.h"
#include "support/WaitFor.h"

using TesselTest::RecordingViews;
using TesselTest::ShownView;

namespace {

using namespace TesselFrameWork;
using TesselAssetBundle::AbdMapData;

// Adds no set-up of its own, because each test decides what is packed and installed before it
// calls InitAndWait.
class StartupTest : public TesselTest::BundleFixture {};

// A missing asset turns into "(none)", so a failed load shows up as a text mismatch and not as a
// null access.
std::string Text(const std::shared_ptr<Engine::TextAsset>& asset) {
    return asset ? asset->text() : "(none)";
}

}  // namespace

TEST_F(StartupTest, InstalledManifestIsKeptOrDeletedByItsVersion) {
    AddArchive("Art", "Shared");
    Pack(package.Path());
    struct Case {
        // The packaged version is 1.181.1. Apart from the unreadable "1.x.3", the installed
        // manifest stays only if its first two parts are equal and its third is higher: 1.181.5
        // stays, 1.181.1 is not higher, and 1.182.9 goes although it is a larger number.
        const char* installed;
        bool kept;
    };
    // A part that is not a number cannot be compared; the core's rule keeps such a manifest.
    const Case cases[] = {{"1.181.5", true},  {"1.181.1", false}, {"1.181.0", false},
                          {"1.182.9", false}, {"2.0", false},     {"1.x.3", true}};
    for (const auto& c : cases) {
        Install("1.181.5");
        // Only the version text is changed after installing, so the archives are the same in each
        // case and the version alone decides.
        AbdMapData data = ReadManifest(Installed() / "output.txt");
        data.m_strVersion = c.installed;
        WriteManifest(Installed() / "output.txt", data);
        InitAndWait();
        EXPECT_EQ(std::filesystem::exists(Installed() / "output.txt"), c.kept) << c.installed;
        // The reported version follows whichever manifest was chosen, so a deleted one must leave
        // 1.181.1 behind.
        EXPECT_EQ(AppConfig::version().value_or(""), c.kept ? c.installed : "1.181.1") << c.installed;
        EXPECT_TRUE(mgr->needCheckDamage);
        EXPECT_TRUE(mgr->IsExsitABData("Art", "Shared")) << c.installed;
        // Removes the installed files so that the next case starts from a fresh installation.
        std::filesystem::remove_all(dataDir().Path() / "GameAsset");
    }
}

// A switch cut short after its journal (copies renamed or not, manifest old)
// is finished by the manifest read itself, on any road into it.
TEST_F(StartupTest, TheManifestReadFinishesAnInterruptedSwitchFirst) {
    AddArchive("Art", "Shared");
    Pack(package.Path());
    namespace fs = std::filesystem;
    // The staging folder has the same group and archive layout as the installed one, so one
    // relative path serves both.
    const fs::path staged = dataDir().Path() / "Bundle_Temp" / "Android";
    // The switch may have stopped before or after the copy got its final name, and both states
    // have to end the same way.
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "the copy renamed" : "the copy waiting");
        Install("1.181.5");
        AbdMapData next = ReadManifest(Installed() / "output.txt");
        next.m_strVersion = "1.181.6";
        const std::string bytes = "the archive of 1.181.6";
        ASSERT_FALSE(next.lisGroupDatas.empty());
        auto& entry = next.lisGroupDatas[0].lisAbDatas.at(0);
        // The staged manifest must carry the MD5 of the new bytes for the copy to match its entry.
        // The bytes need not form a real archive, as the test only reads them back.
        entry.m_damageMD5 = MD5Tool::md5(bytes);
        entry.m_resVersion = "1.181.6";
        const fs::path rel = fs::path(next.lisGroupDatas[0].m_strGroupName) / entry.m_strABName;
        fs::create_directories((staged / rel).parent_path());
        std::ofstream(staged / rel, std::ios::binary) << bytes;
        // The new manifest exists only in staging at this point, while the installed one still
        // says 1.181.5.
        WriteManifest(staged / "output.txt", next);
        // The new bytes lie under the final name if the rename was done, otherwise under that name
        // plus the pending suffix, beside the old archive.
        std::ofstream(Installed() / (rel.string() + (renamed ? "" : HotUpdateApply::kPendingSuffix)),
                      std::ios::binary)
            << bytes;
        // The journal marks the switch as begun and holds the target version on a line of its own.
        std::ofstream(dataDir().Path() / HotUpdateApply::kJournalName) << "1.181.6\n";
        InitAndWait();
        // Reading 1.181.6 shows that the switch was completed before the manifest was parsed; in
        // the other order the old 1.181.5 would be reported.
        EXPECT_EQ(AppConfig::version().value_or(""), "1.181.6");
        std::ifstream in(Installed() / rel, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
        // With the journal and the staging folder gone, the next start finds nothing left to
        // finish.
        EXPECT_FALSE(fs::exists(dataDir().Path() / HotUpdateApply::kJournalName));
        EXPECT_FALSE(fs::exists(dataDir().Path() / "Bundle_Temp"));
        fs::remove_all(dataDir().Path() / "GameAsset");
    }
}

TEST_F(StartupTest, UnreadableManifestsFallBackAndStillReportCompletion) {
    AddArchive("Art", "Shared");
    Pack(package.Path());
    // An installed manifest that does not parse: the packaged one is used, the file stays.
    std::filesystem::create_directories(Installed());
    std::ofstream(Installed() / "output.txt") << "{ not json";
    InitAndWait();
    EXPECT_TRUE(mgr->IsExsitABData("Art", "Shared"));
    // Unlike a manifest with too low a version, one that cannot be parsed is passed over without
    // being deleted.
    EXPECT_TRUE(std::filesystem::exists(Installed() / "output.txt"));

    // No readable packaged manifest either: an empty manifest, and start-up goes on.
    std::filesystem::remove(Installed() / "output.txt");
    std::ofstream(package.Path() / "Android" / "output.txt") << "garbage";
    // Getting past this call is part of the test, since it waits for start-up to report completion
    // even when no manifest can be read.
    InitAndWait();
    ASSERT_TRUE(mgr->Manifest());
    // The manifest object exists with no groups in it, so later lookups find nothing instead of
    // meeting a null pointer.
    EXPECT_TRUE(mgr->Manifest()->lisGroupDatas.empty());
    // A packaged manifest that is absent is a separate case from one that is unreadable.
    std::filesystem::remove(package.Path() / "Android" / "output.txt");
    InitAndWait();
    EXPECT_FALSE(mgr->IsExsitABData("Art", "Shared"));
}

TEST_F(StartupTest, KeysSplitIntoGroupArchiveAndAsset) {
    const auto* tip = AssetBundleMgr::SplitNames("Art.WindowView.UI_TipView");
    ASSERT_TRUE(tip);
    EXPECT_EQ(*tip, (std::vector<std::string>{"Art", "WindowView", "UI_TipView"}));
    EXPECT_EQ(AssetBundleMgr::GetKey(*tip), "Art.WindowView");
    // The ending ".lua.bytes" is not split: it stays with the part before it, giving Lua, A and
    // "B.lua.bytes" instead of five parts.
    const auto* lua = AssetBundleMgr::SplitNames("Lua.A.B.lua.bytes");
    ASSERT_TRUE(lua);
    EXPECT_EQ(*lua, (std::vector<std::string>{"Lua", "A", "B.lua.bytes"}));
    // The comparison is between pointers, so a repeated key must return the stored array and not a
    // new equal one.
    EXPECT_EQ(AssetBundleMgr::SplitNames("Lua.A.B.lua.bytes"), lua) << "the same cached array";
    // The ending attaches to "A", which leaves only "Lua" and "A.lua.bytes" and so no asset part.
    EXPECT_EQ(AssetBundleMgr::SplitNames("Lua.A.lua.bytes")->size(), 2u) << "too short: refused by the loads";
    EXPECT_EQ(AssetBundleMgr::SplitNames(""), nullptr);
    // A version tag is removed before the lookup; a tagged name without an
    // extension leaves its tag in a fourth part, which is ignored.
    EXPECT_EQ(UtilTool::RemoveVersion("Art.Icons.icon-ver1629961014.png"), "Art.Icons.icon.png");
    EXPECT_EQ((*AssetBundleMgr::SplitNames(UtilTool::RemoveVersion("Art.Icons.icon-ver1629961014")))[2],
              "icon");
    std::string atlas, sprite;
    // The key is cut at the colon. What precedes it must be a full three-part key, so the two
    // failing calls below lack either a part or the colon.
    EXPECT_TRUE(ResManager::SplitSpriteKey("Art.Start_Atlas.Start:logo", atlas, sprite));
    EXPECT_EQ(atlas, "Art.Start_Atlas.Start");
    EXPECT_EQ(sprite, "logo");
    EXPECT_FALSE(ResManager::SplitSpriteKey("Art.Start_Atlas:logo", atlas, sprite)) << "two-part atlas key";
    EXPECT_FALSE(ResManager::SplitSpriteKey("Art.Start_Atlas.Start", atlas, sprite));

    struct Version {
        const char* in;
        const char* out;
    };
    // The last part 7 becomes 107. If the last part is empty or not a number, or there are no dots
    // at all, the result is "1.181.1".
    for (const auto& v : {Version{"1.181.7", "1.181.107"}, Version{"1.181.", "1.181.1"},
                          Version{"1181", "1.181.1"}, Version{"1.181.x", "1.181.1"}})
        EXPECT_EQ(AssetBundleMgr::UpVeriosn(v.in), v.out) << v.in;
}

TEST_F(StartupTest, FourthKeyPartIsIgnoredAndShortKeysFindNothing) {
    AddFile("Art", "WindowView", "UI_TipView.txt", "tip");
    Pack(package.Path());
    InitAndWait();
    EXPECT_EQ(Text(mgr->LoadAsset<Engine::TextAsset>("Art.WindowView.UI_TipView")), "tip");
    EXPECT_EQ(Text(mgr->LoadAsset<Engine::TextAsset>("Art.WindowView.UI_TipView.more")), "tip");
    EXPECT_EQ(mgr->LoadAsset<Engine::TextAsset>("Art.WindowView"), nullptr);
    EXPECT_EQ(mgr->LoadAsset<Engine::TextAsset>("Art.Unlisted.UI_TipView"), nullptr);
    bool called = false;
    // A key too short to name an asset still gets its callback, with no archive and an empty name,
    // so the caller is not left waiting. No frame is stepped before the check.
    mgr->SyncLoadAssetBundle("Art.WindowView", [&](BundlePtr bundle, const std::string& name) {
        called = true;
        EXPECT_FALSE(bundle);
        EXPECT_EQ(name, "");
    });
    EXPECT_TRUE(called);
}

TEST_F(StartupTest, DamagedInstalledArchiveIsServedFromThePackageAndTheHotUpdateCleared) {
    AddFile("Art", "Shared", "a.txt", "packaged");
    AddArchive("Lua", "Start");
    Pack(package.Path());
    // The hot update: a newer copy of Art.Shared.
    AddFile("Art", "Shared", "a.txt", "installed");
    Install("1.181.5");
    InitAndWait();
    ASSERT_EQ(Text(mgr->LoadAsset<Engine::TextAsset>("Art.Shared.a")), "installed");
    // Drops the archive held in memory; otherwise the next load would be answered from there and
    // the damaged file would not be opened.
    mgr->DisposAsset("Art.Shared", true);

    // Damage the installed copy: the packaged one is served...
    std::ofstream(Installed() / "Art" / "Shared", std::ios::app) << "damage";
    // A file in the other group that no manifest lists. It has to go too, because the folders are
    // emptied whole and not by entry.
    std::ofstream(Installed() / "Lua" / "Extra") << "x";
    EXPECT_EQ(Text(mgr->LoadAsset<Engine::TextAsset>("Art.Shared.a")), "packaged");
    // ...then the installed manifest is deleted and "Art" and "Lua" emptied on the
    // worker behind the busy indicator.
    RecordingViews::InstallOn(root).Reset();
    // The clearing runs on the worker thread: frames are stepped until it is back.
    TesselTest::PollUntil(
        [&] {
            // The conditions have to hold together, since the folders can be empty a few frames
            // before the indicator is closed.
            return !std::filesystem::exists(Installed() / "output.txt") &&
                   std::filesystem::is_empty(Installed() / "Art") &&
                   std::filesystem::is_empty(Installed() / "Lua") &&
                   std::count(RecordingViews::Shared().circleCalls.begin(),
                              RecordingViews::Shared().circleCalls.end(), "CloseCircleView") == 1;
        },
        [&] { Step(); }, "the hot update to be cleared");
    // The two clears overlap: the indicator opens with the first and closes
    // when the last one ends.
    EXPECT_EQ(RecordingViews::Shared().Count(ShownView::Kind::CircleOpen), 1)
        << "the busy indicator was up while both folders were emptied";
    EXPECT_FALSE(RecordingViews::Shared().CircleShowing());
    EXPECT_TRUE(std::filesystem::is_directory(Installed() / "Art")) << "the folders themselves stay";
}

TEST_F(StartupTest, WithoutTheDamageCheckTheInstalledCopyIsUsedAsItIs) {
    AddFile("Art", "Shared", "a.txt", "packaged");
    Pack(package.Path());
    AddFile("Art", "Shared", "a.txt", "installed");
    Install("1.181.5");
    InitAndWait();
    // Switched off after InitAndWait, because start-up leaves the check on.
    mgr->needCheckDamage = false;
    std::ofstream(Installed() / "Art" / "Shared", std::ios::app) << "damage";
    EXPECT_EQ(Text(mgr->LoadAsset<Engine::TextAsset>("Art.Shared.a")), "installed");
    // The clearing would start on a later frame, so a few are stepped before the manifest is
    // checked.
    Step(3);
    EXPECT_TRUE(std::filesystem::exists(Installed() / "output.txt"));
}

TEST_F(StartupTest, ArchivesListedInThePackagedTableLoadFromThePackageRoot) {
    // Listed by file name in the packaged-resource table: served from the package
    // root, not from Android/<group>/.
    std::ofstream(package.Path() / ApkResourceSetting::kTableFile)
        << R"({"pack-ver1629961014.zip": {"md5": "00000000000000000000000000000000", "size": 0.001}})";
    // The key of the table is the full file name with its version tag, and the tag is not stripped
    // for this lookup.
    ASSERT_EQ(ApkResourceSetting::apkDatas().count("pack-ver1629961014.zip"), 1u);
    EXPECT_EQ(ApkResourceSetting::apkDatas().count("pack.zip"), 0u) << "names are exact";
    // The group "Web" does not appear in the result: a name found in the table is joined directly
    // to the package root.
    EXPECT_EQ(mgr->GetResPath({"Web", "pack-ver1629961014.zip"}),
              UtilTool::AppStreamingAssetsPath() + "pack-ver1629961014.zip");
    // A name missing from the table keeps the usual layout of platform folder, group and archive.
    EXPECT_EQ(mgr->GetResPath({"Web", "other"}), UtilTool::AppStreamingAssetsPath() + "Android/Web/other");
}

TEST_F(StartupTest, ManifestPathsAreUsedOnlyInsideTheDataDirectoryOrThePackage) {
    AddArchive("Art", "Shared");
    Pack(package.Path());
    InitAndWait();
    mgr->needCheckDamage = false;
    // A registered web archive under the data directory keeps its path.
    const auto web = dataDir().Path() / "WebAb" / "Android" / "story.ab";
    std::filesystem::create_directories(web.parent_path());
    std::filesystem::copy_file(package.Path() / "Android" / "Art" / "Shared", web);
    mgr->InsertMapData("story.ab", "story.ab", "item", web.string(), "", 10240);
    // Splitting at the dots yields "story" and "ab" as group and archive, which match no record,
    // so this load does not open the file. The check below therefore finds the path as registered.
    EXPECT_TRUE(mgr->LoadAsset<Engine::TextAsset>("story.ab.story.ab.item") == nullptr)
        << "a web archive's key holds the file name's dots";
    EXPECT_EQ(mgr->Manifest()->Find("story.ab", "story.ab")->m_strABPath, web.string());
    // A path elsewhere is not used: it is resolved anew.
    TesselTest::TempDir elsewhere;
    const auto outside = elsewhere.Path() / "evil";
    // A copy of the same archive as the web one, so only its location can make the loads differ.
    std::filesystem::copy_file(package.Path() / "Android" / "Art" / "Shared", outside);
    mgr->InsertMapData("Web", "Evil", "item", outside.string(), "", 10240);
    EXPECT_EQ(mgr->LoadAsset<Engine::TextAsset>("Web.Evil.item"), nullptr);
    // The load replaced the path in the record itself, so the outside path is not tried again
    // later.
    EXPECT_NE(mgr->Manifest()->Find("Web", "Evil")->m_strABPath, outside.string());
    // The counterpart with dot-free names and the path inside the data directory: it loads, which
    // shows that the refusal above came from the location.
    mgr->InsertMapData("Web", "Good", "item", web.string(), "", 10240);
    EXPECT_NE(mgr->LoadAsset<Engine::TextAsset>("Web.Good.item"), nullptr);
}

TEST_F(StartupTest, EffectsFromAnExtraArchiveAreInstantiatedOnALaterFrame) {
    AddFile("Fx", "Sparks", "Spark.prefab", R"({"name":"Spark"})");
    Pack(package.Path());
    Engine::GameObject* parent = Engine::GameObject::Create("Parent");
    Engine::GameObject* made = nullptr;
    int calls = 0;
    // The archive is opened by its full path. InitAndWait is not called in this test, so no
    // manifest is needed for it.
    mgr->LoadEfFromExtraAB((package.Path() / "Android" / "Fx" / "Sparks").string(), "Spark",
                           parent->transform(), [&](Engine::GameObject* object) {
                               ++calls;
                               made = object;
                           });
    // Asked for alongside the first, so a callback for the missing file would raise the count to
    // 2.
    mgr->LoadEfFromExtraAB((package.Path() / "missing").string(), "Spark", nullptr,
                           [&](Engine::GameObject*) { ++calls; });
    StepUntil([&] { return calls > 0; });
    // Further frames after the first callback give a late second one time to arrive before the
    // count is compared.
    Step(2);
    EXPECT_EQ(calls, 1) << "a missing file calls nothing";
    ASSERT_TRUE(made);
    EXPECT_EQ(made->transform()->Parent(), parent->transform());
    EXPECT_TRUE(mgr->LoadedArchives().empty()) << "the extra archive is registered nowhere";
}
