// Installing a staged hot update: names that would leave their folder are
// refused, a failed copy leaves the old install and keeps the staging tree,
// a damaged staged archive is dropped, and an apply cut short at any step
// is either invisible (old install) or finished by the next start (new one).
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "resources/crypto/MD5Tool.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "resources/json/JsonUtilityTool.h"
#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;
using TesselAssetBundle::AbdData;
using TesselAssetBundle::AbdGroupData;
using TesselAssetBundle::AbdMapData;

// A file that cannot be opened reads as empty text, so Consistent reports a missing archive as a
// checksum mismatch.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folders first and replaces existing content, which lets tests use it to
// damage a staged archive as well as to lay one down.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A type of its own lets EXPECT_THROW tell a stop made by the probe from another runtime_error
// raised inside Apply.
struct StepStop : std::runtime_error {
    StepStop() : std::runtime_error("stopped") {}
};

// Lays out two trees under one temporary folder: the install in GameAsset/Android and the staged
// update in Bundle_Temp/Android. The tests run Apply or the recovery on that folder and then
// inspect both trees.
class HotUpdateApplyTest : public ::testing::Test {
  public:
    // Some tests call this again by hand after deleting the trees, so it has to rebuild the whole
    // starting state, including old and target, which a test may have changed.
    void SetUp() override {
        // The old install: manifest 1.0.1 with Lua/Start and Art/Map.
        Write(Installed("Lua/Start"), "old start");
        Write(Installed("Art/Map"), "old map");
        old = Manifest("1.0.1", {{"Lua", "Start", "old start"}, {"Art", "Map", "old map"}});
        Write(Installed("output.txt"), JsonUtilityTool::ToStr(old));
        // Staged: the new Lua/Start and Art/Map, a new Data/Table, side files and the downloaded manifest.
        target = Manifest(
            "1.0.2",
            {{"Lua", "Start", "new start"}, {"Art", "Map", "new map"}, {"Data", "Table", "new table"}});
        // These bodies must match the ones used for target above, since a staged archive is
        // checked against the manifest's checksum.
        for (const auto& [group, name, body] : kNew) {
            Write(Staged(group + "/" + name), body);
            // The checksum goes into a side file next to the archive. Apply installs these along
            // with the archives, and drops one together with a damaged archive.
            DownLoaderMgr::WriteMd5(Staged(group + "/" + name).string(), MD5Tool::md5(body), 1);
        }
        // The staged tree starts without an output.txt. A test that finds one there after Apply
        // therefore knows that the apply itself put it there for the next start.
        Write(Staged("server_output.txt"), JsonUtilityTool::ToStr(target));
    }
    // The probe is shared by the whole process, so one left set would stop applies in later tests.
    void TearDown() override { HotUpdateApply::SetStepProbe({}); }

    struct Archive {
        std::string group, name, body;
    };
    static inline const std::vector<Archive> kNew = {
        {"Lua", "Start", "new start"}, {"Art", "Map", "new map"}, {"Data", "Table", "new table"}};

    // Neighbouring archives of the same group share one group entry, so the list must be ordered
    // by group. Lua, Lua, Art gives two groups, while Lua, Art, Lua would give three with Lua
    // repeated.
    static AbdMapData Manifest(const std::string& version, const std::vector<Archive>& archives) {
        AbdMapData map;
        map.m_strVersion = version;
        for (const auto& a : archives) {
            if (map.lisGroupDatas.empty() || map.lisGroupDatas.back().m_strGroupName != a.group) {
                map.lisGroupDatas.emplace_back();
                map.lisGroupDatas.back().m_strGroupName = a.group;
            }
            AbdData entry;
            entry.m_strABName = a.name;
            // The checksum comes from the body given here, not from a file, so a manifest can
            // describe content that is not on disk or differs from it.
            entry.m_damageMD5 = MD5Tool::md5(a.body);
            entry.m_resVersion = version;
            entry.lisABMembersData.emplace_back();
            map.lisGroupDatas.back().lisAbDatas.push_back(entry);
        }
        return map;
    }
    fs::path Installed(const std::string& rel) const { return dir.Path() / "GameAsset/Android" / rel; }
    fs::path Staged(const std::string& rel) const { return dir.Path() / "Bundle_Temp/Android" / rel; }
    // An unreadable manifest gives "none", which makes a version check fail with a readable
    // message instead of dereferencing an empty optional.
    std::string InstalledVersion() const {
        auto manifest = HotUpdateApply::ReadManifestFile(Installed("output.txt"));
        return manifest ? manifest->m_strVersion : "none";
    }
    // Every archive of the installed manifest is the file it names.
    ::testing::AssertionResult Consistent() const {
        auto manifest = HotUpdateApply::ReadManifestFile(Installed("output.txt"));
        if (!manifest)
            return ::testing::AssertionFailure() << "no installed manifest";
        for (const auto& group : manifest->lisGroupDatas)
            for (const auto& entry : group.lisAbDatas) {
                // Reading through the manifest catches a half-switched install: a 1.0.2 manifest
                // over an old Lua/Start hashes "old start" and fails.
                const std::string body = Read(Installed(group.m_strGroupName + "/" + entry.m_strABName));
                if (MD5Tool::md5(body) != entry.m_damageMD5)
                    return ::testing::AssertionFailure()
                           << "manifest " << manifest->m_strVersion << " but " << group.m_strGroupName << "/"
                           << entry.m_strABName << " holds \"" << body << "\"";
            }
        // Matching checksums do not reveal leftovers, so the tree is also searched for pending
        // copies that an apply should have renamed or removed.
        for (const auto& file : fs::recursive_directory_iterator(dir.Path() / "GameAsset"))
            if (file.path().string().find(HotUpdateApply::kPendingSuffix) != std::string::npos)
                return ::testing::AssertionFailure() << "a pending copy stayed: " << file.path();
        return ::testing::AssertionSuccess();
    }

    TesselTest::TempDir dir;
    AbdMapData old;
    AbdMapData target;
};

// A name has to be a single path component. Dots inside it are fine, but "." and "..", either kind
// of slash, a drive colon and an empty name are not.
TEST(HotUpdateNamesTest, OnlyPlainNamesPass) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"Start", true}, {"Start_Atlas", true}, {"a.b", true},  {"", false},
                 {".", false},    {"..", false},         {"a/b", false}, {"a\\b", false},
                 {"/abs", false}, {"../x", false},       {"C:", false}};
    for (const Case& c : cases)
        EXPECT_EQ(HotUpdateApply::IsSafeName(c.name), c.safe) << c.name;
    // The explicit length keeps the NUL inside the string; built from the literal alone it would
    // end at "a", which is a plain name.
    EXPECT_FALSE(HotUpdateApply::IsSafeName(std::string("a\0b", 3)));

    AbdMapData map = HotUpdateApplyTest::Manifest(
        "1.0.2", {{"Lua", "Start", "x"}, {"Lua", "..", "y"}, {"..", "Evil", "z"}, {"Art", "a/b", "w"}});
    const std::vector<std::string> refused = HotUpdateApply::RefuseUnsafeNames(map);
    // A refused group is reported by its name alone and takes its archives with it, so Evil is not
    // listed. A refused archive is reported as group/archive.
    EXPECT_EQ(refused, (std::vector<std::string>{"Lua/..", "..", "Art/a/b"}));
    ASSERT_EQ(map.lisGroupDatas.size(), 2u);
    EXPECT_EQ(map.lisGroupDatas[0].lisAbDatas.size(), 1u);
    // Art lost its only archive but stays as an empty group, so code that walks a filtered
    // manifest has to accept groups without archives.
    EXPECT_TRUE(map.lisGroupDatas[1].lisAbDatas.empty());
}

// Manifests that name one group or archive twice are refused whole; names the
// updater keeps for its own files are refused like unsafe ones.
TEST(HotUpdateNamesTest, DuplicateAndReservedNamesAreRefused) {
    // archivesLeft counts only when read is true, because a manifest refused whole has nothing
    // left to count.
    struct Case {
        const char* what;
        std::vector<HotUpdateApplyTest::Archive> archives;
        bool read;
        std::size_t archivesLeft;
    } cases[] = {
        {"plain", {{"Lua", "Start", "a"}, {"Art", "Map", "b"}}, true, 2},
        {"an archive twice", {{"Lua", "Start", "a"}, {"Lua", "Start", "b"}}, false, 0},
        {"a group twice", {{"Lua", "Start", "a"}, {"Art", "Map", "b"}, {"Lua", "Other", "c"}}, false, 0},
        {"the server manifest as a group", {{"server_output.txt", "x", "a"}, {"Lua", "Start", "b"}}, true, 1},
        {"the manifest as a group", {{"output.txt", "x", "a"}}, true, 0},
        {"a side file as an archive", {{"Lua", "Start_md5.txt", "a"}, {"Lua", "Start", "b"}}, true, 1},
        {"a pending copy as an archive", {{"Lua", "Start.hotupdate-new", "a"}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AbdMapData map;
        map.m_strVersion = "1.0.2";
        for (const auto& a : c.archives) {  // groups as written, repeats kept
            if (map.lisGroupDatas.empty() || map.lisGroupDatas.back().m_strGroupName != a.group) {
                map.lisGroupDatas.emplace_back();
                map.lisGroupDatas.back().m_strGroupName = a.group;
            }
            // Only the names are filled in. The plain case still reads with both archives, so a
            // missing checksum does not make reading fail.
            AbdData entry;
            entry.m_strABName = a.name;
            map.lisGroupDatas.back().lisAbDatas.push_back(entry);
        }
        // The manifest goes through its JSON text, so the rules are tested on the route that a
        // manifest file would take.
        const auto read = HotUpdateApply::ReadManifest(JsonUtilityTool::ToStr(map), "the test manifest");
        ASSERT_EQ(read.has_value(), c.read);
        if (!read)
            continue;
        std::size_t left = 0;
        for (const auto& group : read->lisGroupDatas)
            left += group.lisAbDatas.size();
        // For the server manifest case two archives go in; the group server_output.txt is dropped
        // with its x, which leaves Lua/Start alone.
        EXPECT_EQ(left, c.archivesLeft);
    }
}

TEST_F(HotUpdateApplyTest, AnApplyInstallsTheStagedTreeAndRemovesIt) {
    const HotUpdateApply::Result result = HotUpdateApply::Apply(dir.Path(), target);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(InstalledVersion(), "1.0.2");
    EXPECT_TRUE(Consistent());
    // Data/Table has no old counterpart, so this shows that new groups get their folder as well as
    // replaced files.
    EXPECT_EQ(Read(Installed("Data/Table")), "new table");
    EXPECT_TRUE(fs::exists(DownLoaderMgr::GetMd5Path(Installed("Lua/Start").string())))
        << "side files travel";
    // The downloaded manifest belongs to staging. Its content is installed as output.txt, and the
    // whole staging tree and the journal go once the switch is done.
    EXPECT_FALSE(fs::exists(Installed("server_output.txt")));
    EXPECT_FALSE(fs::exists(dir.Path() / "Bundle_Temp"));
    EXPECT_FALSE(fs::exists(dir.Path() / HotUpdateApply::kJournalName));
}

TEST_F(HotUpdateApplyTest, AFailedCopyKeepsTheOldInstallAndTheStagingTreeForTheNextStart) {
    // "Data" cannot become a folder: the copy of Data/Table fails.
    Write(Installed("Data"), "a file where a folder belongs");
    const HotUpdateApply::Result failed = HotUpdateApply::Apply(dir.Path(), target);
    EXPECT_FALSE(failed.ok);
    // Not committed means that the next start has nothing to finish: the old install is still the
    // valid one and the update may be applied afresh.
    EXPECT_FALSE(failed.committed);
    EXPECT_NE(failed.error.find("Data/Table"), std::string::npos) << failed.error;
    EXPECT_EQ(InstalledVersion(), "1.0.1");
    // This also shows that the failed attempt left no pending copies among the installed files.
    EXPECT_TRUE(Consistent());
    EXPECT_EQ(Read(Installed("Lua/Start")), "old start");
    EXPECT_TRUE(fs::exists(Staged("output.txt"))) << "the staged manifest waits for the next start";
    EXPECT_EQ(Read(Staged("Lua/Start")), "new start");

    fs::remove(Installed("Data"));
    // The retry takes its manifest from the staging tree, as a new process would, instead of
    // reusing target from memory. That proves the saved manifest is complete enough to apply.
    auto staged = HotUpdateApply::ReadManifestFile(Staged("output.txt"));
    ASSERT_TRUE(staged);
    const HotUpdateApply::Result again = HotUpdateApply::Apply(dir.Path(), *staged);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(InstalledVersion(), "1.0.2");
    EXPECT_TRUE(Consistent());
}

// A staged archive that is damaged, or missing while its installed copy is
// the old one, stops the apply before anything changes; the staged manifest
// goes, so the next update downloads what is missing.
TEST_F(HotUpdateApplyTest, ADamagedOrMissingStagedArchiveIsDroppedAndNothingIsInstalled) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        // The fixture is rerun by hand for the second round. Both trees are deleted first because
        // SetUp only writes its own files and would leave anything else from the first round in
        // place.
        TearDown();
        fs::remove_all(dir.Path() / "GameAsset");
        fs::remove_all(dir.Path() / "Bundle_Temp");
        SetUp();
        if (missing) {
            // Removing the side file too makes the archive look as if it had never been
            // downloaded.
            fs::remove(Staged("Art/Map"));
            fs::remove(DownLoaderMgr::GetMd5Path(Staged("Art/Map").string()));
        } else {
            // The body changes while its side file and the manifest keep the old checksum, so the
            // damage shows only when the content is hashed.
            Write(Staged("Art/Map"), "altered");
        }
        const HotUpdateApply::Result result = HotUpdateApply::Apply(dir.Path(), target);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.committed);
        EXPECT_EQ(InstalledVersion(), "1.0.1");
        EXPECT_TRUE(Consistent());
        EXPECT_FALSE(fs::exists(Staged("Art/Map")));
        EXPECT_FALSE(fs::exists(DownLoaderMgr::GetMd5Path(Staged("Art/Map").string())));
        EXPECT_FALSE(fs::exists(Staged("output.txt"))) << "the next update downloads what is missing";
        // Only the bad archive is dropped; the good ones stay staged and can be used by the next
        // update.
        EXPECT_TRUE(fs::exists(Staged("Lua/Start")));
    }
}

// Resuming a committed switch whose staged archive is damaged keeps the
// journal and the staged manifest: the installed files may be half switched.
TEST_F(HotUpdateApplyTest, AResumedSwitchWithADamagedArchiveKeepsItsJournal) {
    // The throw leaves Apply at the start of the switch, when the journal is already written, much
    // as a process ending there would leave the disk.
    HotUpdateApply::SetStepProbe([](HotUpdateApply::Step at) {
        if (at == HotUpdateApply::Step::SwitchStarted)
            throw StepStop();
    });
    EXPECT_THROW(HotUpdateApply::Apply(dir.Path(), target), StepStop);
    HotUpdateApply::SetStepProbe({});
    // The damage happens between the stop and the recovery, so the recovery has to check the
    // staged archives again instead of relying on the earlier check.
    Write(Staged("Data/Table"), "altered");
    const HotUpdateApply::Result result = HotUpdateApply::RecoverInterruptedApply(dir.Path());
    EXPECT_FALSE(result.ok);
    // Failed yet committed is a state of its own: the old install can no longer be assumed whole,
    // so the journal has to stay until the switch can be finished.
    EXPECT_TRUE(result.committed);
    EXPECT_TRUE(HotUpdateApply::Interrupted(dir.Path()));
    EXPECT_TRUE(fs::exists(Staged("output.txt")));
    EXPECT_FALSE(fs::exists(Staged("Data/Table")));
    // The archive arrives again: the next start finishes the switch.
    Write(Staged("Data/Table"), "new table");
    ASSERT_TRUE(HotUpdateApply::RecoverInterruptedApply(dir.Path()).ok);
    EXPECT_EQ(InstalledVersion(), "1.0.2");
    EXPECT_TRUE(Consistent());
}

// Installed resources on storage too full for the copies: nothing is
// copied, the failure says it is the storage's, and the old install stays.
TEST_F(HotUpdateApplyTest, AFullStorageFailsBeforeCopyingAndSaysSo) {
    const fs::path installed = dir.Path() / "GameAsset";
    const fs::path saved = dir.Path() / "saved";
    // Mounting over a folder hides what it holds, so the old install is moved aside first and
    // copied back onto the small filesystem afterwards.
    fs::rename(installed, saved);
    fs::create_directories(installed);
    // Mounting needs privileges that a test run may lack, in which case the test is skipped.
    if (::mount("tmpfs", installed.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no tmpfs here";
    fs::copy(saved, installed, fs::copy_options::recursive);
    Write(Staged("Data/Table"), std::string(200000, 't'));
    // The checksum has to follow the larger body, or the apply would stop at a damaged archive
    // before it ever met the full storage. Data/Table is the last archive of the last group in
    // target.
    target.lisGroupDatas.back().lisAbDatas.back().m_damageMD5 = MD5Tool::md5(std::string(200000, 't'));
    const HotUpdateApply::Result result = HotUpdateApply::Apply(dir.Path(), target);
    // These are EXPECT checks on purpose of order: an ASSERT would return at a failure and skip
    // the unmount at the end.
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.storageFull) << result.error;
    EXPECT_FALSE(result.committed);
    EXPECT_EQ(InstalledVersion(), "1.0.1");
    EXPECT_TRUE(Consistent());
    EXPECT_TRUE(fs::exists(Staged("output.txt"))) << "the staging tree stays for the next start";
    ::umount(installed.c_str());
}

TEST_F(HotUpdateApplyTest, CutShortAtAnyStepTheNextStartFindsTheOldInstallOrTheNewOne) {
    // The numbers are the values of Step. A value that Apply never reaches fails the EXPECT_THROW
    // below, so the range has to match the steps an apply passes through.
    for (int step = 1; step <= 10; ++step) {
        SCOPED_TRACE("stopped at step " + std::to_string(step));
        TearDown();
        fs::remove_all(dir.Path() / "GameAsset");
        fs::remove_all(dir.Path() / "Bundle_Temp");
        // Stops from the journal onwards leave a journal behind if recovery fails, and it would
        // make the next round resume an old switch.
        fs::remove(dir.Path() / HotUpdateApply::kJournalName);
        SetUp();
        HotUpdateApply::SetStepProbe([step](HotUpdateApply::Step at) {
            if (static_cast<int>(at) == step)
                throw StepStop();
        });
        EXPECT_THROW(HotUpdateApply::Apply(dir.Path(), target), StepStop);
        HotUpdateApply::SetStepProbe({});

        // What the next start sees once it has recovered.
        const HotUpdateApply::Result recovered = HotUpdateApply::RecoverInterruptedApply(dir.Path());
        // Recovery also reports ok when the stop came before the journal and there was no switch
        // to finish.
        EXPECT_TRUE(recovered.ok) << recovered.error;
        EXPECT_TRUE(Consistent());
        EXPECT_FALSE(fs::exists(dir.Path() / HotUpdateApply::kJournalName));
        const std::string version = InstalledVersion();
        // Writing the journal is the commit point. A stop at an earlier step leaves 1.0.1
        // installed; a stop at Journal or later is carried through to 1.0.2.
        EXPECT_EQ(version, step < static_cast<int>(HotUpdateApply::Step::Journal) ? "1.0.1" : "1.0.2");
        if (version == "1.0.2") {
            EXPECT_FALSE(fs::exists(dir.Path() / "Bundle_Temp"));
        } else {
            // Not committed: the staged update is still whole and applies later.
            auto staged = HotUpdateApply::ReadManifestFile(Staged("output.txt"));
            // The staged manifest has to be on disk before the journal is written, otherwise an
            // early stop would leave a tree that the next start could not apply.
            ASSERT_TRUE(staged);
            ASSERT_TRUE(HotUpdateApply::Apply(dir.Path(), *staged).ok);
            EXPECT_EQ(InstalledVersion(), "1.0.2");
            EXPECT_TRUE(Consistent());
        }
    }
}

}  // namespace
}  // namespace TesselFrameWork
