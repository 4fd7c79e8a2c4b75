// A packaged sound from a packed archive through the root's resource
// manager, with no clip source installed: the clip has the length its MPEG
// frames give and the sound object is registered with its archive.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "platform/audio/AudioSource.h"
#include "resources/bundles/ResData.h"
#include "support/SoundFiles.h"
#include "widgets/audio/AudioManager.h"

namespace {

using namespace TesselFrameWork;

class PackagedSoundTest : public TesselTest::BundleFixture {};

TEST_F(PackagedSoundTest, PlaysAClipOfTheArchiveThroughTheResourceManager) {
    // 125 frames for 3 s make 24 ms a frame, the figure behind the length check below.
    const auto mp3 = TesselTest::SilentMp3(125);  // 3 s
    AddFile("Art", "Click_Clip", "click.mp3", std::string(mp3.begin(), mp3.end()));
    Pack(package.Path());
    // The archive has to be packed before this, so that the resource manager finds it while
    // starting up.
    InitAndWait();
    ASSERT_FALSE(AudioManager::Sources().loadAudioClip);
    auto* templ = Engine::GameObject::Create("AudioTemplate");
    // With playOnAwake off, a playing source at the end must have been started by the manager.
    templ->AddComponent<Engine::AudioSource>()->playOnAwake = false;
    templ->AddComponent<AudioMono>();
    auto* pool = Engine::GameObject::Create("AudioPool");
    AudioManager manager(pool->transform());
    manager.audioSource = Engine::Ref<Engine::GameObject>(templ);

    AudioMono* played = nullptr;
    bool called = false;
    // The name splits into the archive Art.Click_Clip and the asset click, without the file's
    // extension.
    manager.PlaySound("Art.Click_Clip.click", false, [&](AudioMono* m) {
        played = m;
        called = true;
    });
    // Waits on the flag, not the pointer, so a null result ends the wait and fails at the
    // assertion.
    StepUntil([&] { return called; });
    ASSERT_TRUE(played);
    Engine::AudioSource* source = played->audioSource.Get();
    ASSERT_TRUE(source && source->clip());
    EXPECT_NEAR(source->clip()->length(), 3.0f, 1e-3);
    EXPECT_TRUE(source->isPlaying());
    const auto& archives = mgr->LoadedArchives();
    auto archive = archives.find("Art.Click_Clip");
    ASSERT_NE(archive, archives.end());
    const auto& instances = archive->second->GetInstanceAssets();
    auto byName = instances.find("click");
    ASSERT_NE(byName, instances.end()) << "the sound object is an instance of its archive";
    // Records go by asset name, then by object id, which keeps several sounding copies of one clip
    // apart.
    auto record = byName->second.find(played->gameObject()->GetInstanceID());
    ASSERT_NE(record, byName->second.end()) << "filed under its object's id";
    EXPECT_EQ(record->second.get(), static_cast<IInstanceAsset*>(played))
        << "the sound object is its own record";
}

}  // namespace
