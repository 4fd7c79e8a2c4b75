// The root with its character manager (made by the characters' start-up
// step), a web cache and the scene switcher's fields on "Chapter"; a body
// model whose slots name the regions the part atlases supply, registered from
// its binary skeleton bytes under kBodyId; part atlases drawn here.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/components/CharactersRoot.h"
#include "characters/components/SpineManager.h"
#include "characters/components/SpineMono.h"
#include "characters/records/DataWriter.h"
#include "characters/records/SpineUtil.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "characters/support/SkeletonBinaryWriter.h"
#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/PooledManagers.h"
#include "native/SdkSingleton.h"
#include "platform/app/Application.h"
#include "platform/archive/Asset.h"
#include "platform/native/SimulatedAndroid.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "resources/loading/SharedLoadingState.h"
#include "support/PlayerFixture.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselTest {

// Slots: body, same (both part atlases have "same"), hair ("toufa-shang"),
// hat ("sp-tk"), ear (custom slot "face_R_ear", no setup attachment). The
// transform constraint "tc" drives arm, whose parent hip sits at (5, 40).
inline const char* kBody = R"({
 "skeleton": {"spine": "3.8.99"},
 "bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "x": 5, "y": 40},
  {"name": "arm", "parent": "hip", "x": 20},
  {"name": "head", "parent": "hip", "y": 60}
 ],
 "slots": [
  {"name": "body", "bone": "hip", "attachment": "body"},
  {"name": "same", "bone": "hip", "attachment": "same"},
  {"name": "hair", "bone": "head", "attachment": "toufa-shang"},
  {"name": "hat", "bone": "head", "attachment": "sp-tk"},
  {"name": "face_R_ear", "bone": "head"}
 ],
 "transform": [{"name": "tc", "bones": ["arm"], "target": "head", "rotateMix": 0, "translateMix": 0,
                "scaleMix": 0, "shearMix": 0}],
 "skins": [{"name": "default", "attachments": {
  "body": {"body": {"width": 32, "height": 32}},
  "same": {"same": {"width": 16, "height": 16}},
  "hair": {"toufa-shang": {"width": 16, "height": 16}},
  "hat": {"sp-tk": {"width": 16, "height": 16}},
  "face_R_ear": {"face_R_ear": {"width": 8, "height": 8}}
 }}],
 "animations": {
  "walk": {"bones": {"hip": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 30}]}}},
  "once": {"bones": {"hip": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.2, "angle": 10}]}}}
 }
})";

// This is the key that ties SetUp to Pop: the pool is registered under it with bytes built in
// memory, and Pop must ask for the same string.
inline const char* kBodyId = "http://cdn.test/spine/body.bytes";

// One page named `page` of 64 x 32 holding the listed 16 x 16 regions side by side, then
// `extra` (constraint lines).
inline std::string PartAtlasText(const std::string& page, const std::vector<std::string>& regions,
                                 const std::string& extra = "") {
    // The size line must agree with the 64 x 32 texture made by PageTexture, and the Nearest
    // filter with its Point mode. The leading line break gives the blank line that starts a page
    // in the atlas format.
    std::string text =
        "\n" + page + ".png\nsize: 64, 32\nformat: RGBA8888\nfilter: Nearest, Nearest\n" + "repeat: none\n";
    int x = 0;
    for (const std::string& name : regions) {
        text += name + "\n  rotate: false\n  xy: " + std::to_string(x) +
                ", 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";
        // Regions sit at x = 0, 16, 32 and 48. A fifth wraps to 0 and shares the first one's
        // pixels, which does no harm because PageTexture paints the whole page in one colour.
        x = (x + 16) % 64;
    }
    return text + extra;
}

inline std::shared_ptr<Engine::Texture2D> PageTexture(const std::string& name,
                                                      Engine::Color32 colour = {200, 80, 40, 255}) {
    auto page = Engine::Texture2D::Create(64, 32, Engine::TextureFormat::RGBA32, false);
    page->SetName(name);
    page->SetFilterMode(Engine::FilterMode::Point);
    // The pixel list has to cover the full page, 64 * 32 = 2048 entries, and must be set before
    // Apply.
    page->SetPixels32(std::vector<Engine::Color32>(64 * 32, colour));
    page->Apply();
    return page;
}

inline std::vector<uint8_t> AtlasRecord(const std::string& name, const std::string& text) {
    TesselFrameWork::DataWriter dw(TesselFrameWork::SpineUtil::RECORD_BUFFER_SIZE);
    TesselFrameWork::SpineUtil::SaveAtlasToBytes(name, text, dw);
    // The writer is created with RECORD_BUFFER_SIZE, so only the first Length() bytes are copied
    // and anything beyond the record is left out.
    return std::vector<uint8_t>(dw.Data().begin(), dw.Data().begin() + dw.Length());
}

// "page:region" the slot's attachment draws, "" for none or an invalid one.
inline std::string DrawnRegion(TesselFrameWork::SpineMono& mono, const std::string& slotName) {
    Spine::Slot* slot = mono.Skeleton()->FindSlot(slotName);
    // An unknown slot, an empty slot and an attachment type without a renderer object all end as a
    // null pointer here, and so give "".
    auto* drawn =
        slot ? dynamic_cast<const Spine::IHasRendererObject*>(slot->GetAttachment().get()) : nullptr;
    if (!drawn || !drawn->Valid || !drawn->RendererObject)
        return "";
    const auto& region = drawn->RendererObject;
    // The page prefix tells apart regions of the same name from different atlases, such as "same",
    // which both part atlases supply. A region without a page gives its bare name.
    return region->page ? region->page->name + ":" + region->name : region->name;
}

// Tests derive from this fixture to get a running root, a registered body and helpers for popping
// characters and adding part atlases. SetUp installs process-wide hooks and settings that TearDown
// takes back, so a test overriding either must call the version here.
class CharacterFixture : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        TesselFrameWork::AppConfig::system_configs() = std::map<std::string, std::string>{};
        // The start-up step has to be installed before the root is created and stepped, because
        // Step() below is what makes the manager exist. Registering the body pool needs that
        // manager and therefore comes last.
        TesselFrameWork::InstallCharactersIntoRoot();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<TesselFrameWork::GameCenter>();
        cache = Engine::GameObject::Create("WebCache")->AddComponent<TesselFrameWork::WebTextrueMgr>();
        map.mapName = "Chapter";
        Step();  // the root's start-up routine makes the manager
        // The pointer is borrowed from the root, so it is usable only as long as the root keeps
        // its manager.
        manager = root->mSpineManager.get();
        ASSERT_NE(manager, nullptr);
        manager->AddMixPool(kBodyId, BodyBytes(), "");
    }
    // These singletons, steps, callbacks and settings are static and would outlive the test, so
    // each is reset by hand. The base fixture is torn down last, in the reverse order of SetUp.
    void TearDown() override {
        TesselFrameWork::SdkSingleton::Instance()->Dispos();
        TesselFrameWork::RootSteps::Remove("Characters.Manager");
        TesselFrameWork::SpineManagerCheck().poolCheck = nullptr;
        TesselFrameWork::SpineManagerCheck().clearExchange = nullptr;
        TesselFrameWork::WebTextrueMgr::clearAllSpine = nullptr;
        TesselFrameWork::AppConfig::system_configs() = std::map<std::string, std::string>{};
        PlayerFixture::TearDown();
    }

    static std::shared_ptr<const std::vector<uint8_t>> BodyBytes() {
        // The bytes are built on first use and then shared by all tests in the process, which
        // works because they are const. The JSON goes through a runtime asset made without
        // atlases, and the writer takes both the resulting skeleton data and the source document.
        static const std::shared_ptr<const std::vector<uint8_t>> bytes = [] {
            std::shared_ptr<const Spine::JsonValue> document = Spine::Json::Deserialize(kBody);
            auto asset = Spine::Scene::SkeletonDataAsset::CreateRuntimeInstance(document, {}, true, 1.0f);
            return std::make_shared<const std::vector<uint8_t>>(
                SpineTest::WriteSkeletonBinary(*asset->skeletonData(), *document));
        }();
        return bytes;
    }

    // A world character of the body, popped now.
    TesselFrameWork::SpineMono* Pop(const std::optional<std::vector<std::string>>& skins = std::nullopt,
                                    Engine::Transform* parent = nullptr) {
        TesselFrameWork::SpineMono* got = nullptr;
        bool called = false;
        // The callback captures locals by reference, so it must run before Pop returns; a later
        // delivery would write to variables that no longer exist. The check on called guards this,
        // and got stays null if nothing was delivered.
        manager->Pop(kBodyId, skins, false, 1024, 0, false, 0, 0, parent ? parent : Stage(),
                     [&](TesselFrameWork::SpineMono* mono) {
                         called = true;
                         got = mono;
                     });
        EXPECT_TRUE(called) << "the bytes creator delivers at once";
        return got;
    }
    // Crash reports reach the simulated Android layer from here on.
    void ReportCrashes() {
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        Engine::SimulatedAndroid::Instance().Reset();
        // Disposing comes after the platform switch, so the singleton is not carried over from the
        // earlier platform setting.
        TesselFrameWork::SdkSingleton::Instance()->Dispos();
    }
    // The texts of the crash reports the native layer received.
    static std::vector<std::string> Crashes() {
        std::vector<std::string> texts;
        for (const std::string& line : Engine::SimulatedAndroid::Instance().RunLog())
            if (line.rfind("crash", 0) == 0)
                texts.push_back(line);
        return texts;
    }
    // The stage is created on first request and then reused, so characters popped without an
    // explicit parent all hang under the same transform.
    Engine::Transform* Stage() {
        if (!stage)
            stage = Engine::GameObject::Create("Stage")->transform();
        return stage;
    }

    // Adds part atlas `name` from text (file "<name>.atlas") with its page texture.
    void AddTextPart(TesselFrameWork::SpineMono& mono, const std::string& name,
                     const std::vector<std::string>& regions, const std::string& extra = "") {
        // One name ties the pieces together: for "partA" the text asset is "partA.atlas", the page
        // line reads "partA.png" and the texture is called "partA". Changing the naming in one
        // place means changing it in PartAtlasText and PageTexture as well.
        mono.AddAtlas(
            name, std::make_shared<Engine::TextAsset>(name + ".atlas", PartAtlasText(name, regions, extra)),
            {PageTexture(name)}, 1.0f);
    }
    static std::string Drawn(TesselFrameWork::SpineMono& mono, const std::string& slotName) {
        return DrawnRegion(mono, slotName);
    }

    // These are plain pointers that the fixture never deletes. They start as null for each test,
    // and the first three are filled by SetUp, while stage stays null until Stage() is called.
    TesselFrameWork::GameCenter* root = nullptr;
    TesselFrameWork::WebTextrueMgr* cache = nullptr;
    TesselFrameWork::SpineManager* manager = nullptr;
    TesselFrameWork::MapManagerFields map;
    Engine::Transform* stage = nullptr;
};

}  // namespace TesselTest
