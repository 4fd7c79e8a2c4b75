// The archive manager on a woken root object over content packed by the
// packer: a content folder built by the test, packed into the package (and,
// when asked, installed under the data directory as a hot update).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Packer.h"
#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/threads/LoomSingleton.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/json/JsonUtilityTool.h"
#include "resources/root/ResourcesRoot.h"
#include "support/PlayerFixture.h"
#include "support/TempDir.h"

namespace TesselTest {

// Each test runs in three stages: write content files with AddFile or AddArchive, turn them into
// archives with Pack or Install, then call InitAndWait so that mgr reads the manifest. Files added
// after a Pack reach the manager only through another Pack and another InitAndWait. The content
// and package folders belong to the fixture object, so one test's archives do not reach the next.
// Loads that finish on later frames are driven with StepUntil.
class BundleFixture : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        TesselFrameWork::LoomSingleton::Worker().Reset();
        // The package path and the resource steps are set before the root object exists, because
        // the resource manager is read from the root straight after AddComponent returns.
        Engine::Application::SetPackagePath(package.Path());
        TesselFrameWork::InstallResourcesIntoRoot();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<TesselFrameWork::GameCenter>();
        resources = root->mResManager;
        // A borrowed pointer, good only while the resource manager keeps its archive manager.
        mgr = resources->bundleMgr.Get();
    }
    void TearDown() override {
        // The steps are taken out by name, since RootSteps is reached through static calls and is
        // not part of the fixture object.
        for (const char* step : {"Resources.HttpOpen", "Resources.Archives", "Resources.Cipher"})
            TesselFrameWork::RootSteps::Remove(step);
        PlayerFixture::TearDown();
        TesselFrameWork::LoomSingleton::Worker().Reset();
    }

    // One file of archive group/archive in the content folder.
    void AddFile(const std::string& group, const std::string& archive, const std::string& file,
                 const std::string& text) {
        const auto dir = content.Path() / group / archive;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    void AddArchive(const std::string& group, const std::string& archive,
                    std::vector<std::string> deps = {}) {
        // The text is the archive's own key, and the file's stem becomes the last part of the
        // resource key: group Pkg and archive A give "Pkg.A.item" with the text "Pkg.A".
        AddFile(group, archive, "item.txt", group + "." + archive);
        if (!deps.empty()) {
            std::string list;
            // Only the first entry goes without a leading comma, so Pkg.Own and Pkg.Shared become
            // "Pkg.Own","Pkg.Shared". Names are inserted unescaped and must not hold quotes or
            // backslashes.
            for (const auto& d : deps)
                list += (list.empty() ? "\"" : ",\"") + d + "\"";
            AddFile(group, archive, "__archive.json", "{\"dependencies\":[" + list + "]}");
        }
    }
    void Pack(const std::filesystem::path& out, const std::string& version = "") {
        // An empty version is handed on to the packer as it is. The assertion below ends this
        // helper only, not the calling test.
        const TesselPack::Result packed = TesselPack::Pack({content.Path(), out, version});
        ASSERT_TRUE(packed.ok()) << packed.error;
    }
    // The installed tree: data/GameAsset/Android with its manifest.
    std::filesystem::path Installed() const { return dataDir().Path() / "GameAsset" / "Android"; }
    void Install(const std::string& version) {
        TempDir staged;
        Pack(staged.Path(), version);
        // The recursive copy does not create missing parents of its target, so GameAsset has to be
        // there first.
        std::filesystem::create_directories(Installed());
        std::filesystem::copy(
            staged.Path() / "Android", Installed(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    TesselFrameWork::TesselAssetBundle::AbdMapData ReadManifest(const std::filesystem::path& file) {
        std::ifstream in(file);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        auto data =
            TesselFrameWork::JsonUtilityTool::ToJson<TesselFrameWork::TesselAssetBundle::AbdMapData>(text);
        EXPECT_TRUE(data) << file;
        // A manifest that does not parse marks the test as failed but still returns an empty one,
        // because a fatal assertion cannot be used in a function that returns a value.
        return data.value_or(TesselFrameWork::TesselAssetBundle::AbdMapData{});
    }
    void WriteManifest(const std::filesystem::path& file,
                       const TesselFrameWork::TesselAssetBundle::AbdMapData& data) {
        std::ofstream(file) << TesselFrameWork::JsonUtilityTool::ToStr(data);
    }
    // Init, stepping frames until it reports (the packaged manifest arrives on a later frame).
    void InitAndWait() {
        bool done = false;
        mgr->Init([&] { done = true; });
        for (int i = 0; i < 5 && !done; ++i)
            Step();
        ASSERT_TRUE(done) << "Init reports completion";
    }
    // The condition is tested before each frame, so one that already holds costs no frame.
    void StepUntil(const std::function<bool()>& done, int frames = 20) {
        for (int i = 0; i < frames && !done(); ++i)
            Step();
        ASSERT_TRUE(done()) << "gave up after " << frames << " frames";
    }

    TempDir content;
    TempDir package;
    TesselFrameWork::GameCenter* root = nullptr;
    std::shared_ptr<TesselFrameWork::ResManager> resources;
    TesselFrameWork::AssetBundleMgr* mgr = nullptr;
};

}  // namespace TesselTest
