/*
 * Reads generated MP3 and WAV bytes into clips and checks the length worked out for each, then
 * that broken input gives an error and no clip. The playback test uses a clip that has a declared
 * length and no sound data, and moves time on by whole frames of a fixed step, so each position
 * can be computed exactly. The last test creates a source through the component registry and sets
 * its fields by name.
 */
#include <gtest/gtest.h>

#include "platform/archive/ComponentRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"
#include "support/SoundFiles.h"

namespace {

using Engine::AudioFormat;
using Engine::ReadAudioClip;

TEST(AudioClipReader, LengthsComeFromFramesAndHeaders) {
    const auto mp3 = TesselTest::SilentMp3(125);  // 125 × 24 ms
    auto r = ReadAudioClip(mp3, "song");
    ASSERT_TRUE(r.clip) << r.error;
    EXPECT_EQ(r.format, AudioFormat::Mpeg);
    EXPECT_EQ(r.clip->Name(), "song");
    EXPECT_EQ(r.clip->frequency(), 48000);
    EXPECT_FLOAT_EQ(r.clip->length(), 3.0f);

    // 50 frames of 24 ms are 1.2 s, so the tag must add nothing to the length.
    auto tagged = ReadAudioClip(TesselTest::SilentMp3(50, true), "tagged");
    ASSERT_TRUE(tagged.clip) << tagged.error;
    EXPECT_FLOAT_EQ(tagged.clip->length(), 1.2f);

    // 12000 counts frames, not single samples: at 8000 a second they last 1.5 s, with two channels
    // as with one.
    auto wav = ReadAudioClip(TesselTest::SilentWav(12000, 8000, 2), "w");
    ASSERT_TRUE(wav.clip) << wav.error;
    EXPECT_EQ(wav.format, AudioFormat::Wav);
    EXPECT_EQ(wav.clip->channels(), 2);
    EXPECT_FLOAT_EQ(wav.clip->length(), 1.5f);
}

TEST(AudioClipReader, RefusesWhatIsNotSound) {
    // Besides empty and plain text input, these start with the marks of a known format but end or
    // go wrong before any sound can be read.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        {'O', 'g', 'g', 'S', 0, 0, 0},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 8, 0, 0, 0},
        {0xFF, 0xFB, 0x94, 0xC0, 1, 2, 3},
    };
    for (const auto& bytes : bad) {
        auto r = ReadAudioClip(bytes, "x");
        EXPECT_FALSE(r.clip) << bytes.size();
        EXPECT_FALSE(r.error.empty());
    }
    auto cut = TesselTest::SilentWav(100);
    cut.resize(cut.size() - 100);  // the data chunk claims more than the file holds
    auto r = ReadAudioClip(cut, "cut");
    ASSERT_TRUE(r.clip);
    // The 100 frames take 200 bytes; with 100 bytes cut off, 50 frames are left.
    EXPECT_FLOAT_EQ(r.clip->length(), 50.0f / 8000);
}

class AudioSourceTest : public TesselTest::PlayerFixture {};

TEST_F(AudioSourceTest, PlaysOnTheFrameClockWrapsAndStops) {
    // Quarter seconds are exact in binary, so the sums below carry no rounding error.
    clock().SetStep(0.25);
    auto* go = Engine::GameObject::Create("sound");
    auto* source = go->AddComponent<Engine::AudioSource>();
    source->SetClip(Engine::AudioClip::Create("c", 1.0f));
    source->Play();
    Step(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.5f);

    source->Pause();
    Step(2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    source->UnPause();
    // From 0.5, two steps reach the clip's length of 1.0: the source stops and its time goes back
    // to 0.
    Step(2);
    EXPECT_FALSE(source->isPlaying()) << "stops at the end without loop";
    EXPECT_EQ(source->time(), 0);

    source->loop = true;
    source->SetTime(0.75f);
    source->Play();
    // 0.75 plus two steps is 1.25, which wraps past the length of 1.0 to 0.25.
    Step(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.25f);

    source->SetTime(7);
    EXPECT_FLOAT_EQ(source->time(), 1.0f) << "clamped to the length";
    source->Stop();
    EXPECT_EQ(source->time(), 0);

    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace

namespace {

TEST_F(AudioSourceTest, TemplatesNameTheNewComponents) {
    Engine::ComponentRegistry::RegisterEngineComponents();
    for (const char* name : {"BoxCollider2D", "CircleCollider2D", "PolygonCollider2D", "AudioSource",
                             "Animator", "Animation", "ParticleSystem", "ParticleSystemRenderer"})
        EXPECT_NE(Engine::ComponentRegistry::Find(name), nullptr) << name;
    const auto* type = Engine::ComponentRegistry::Find("AudioSource");
    auto* go = Engine::GameObject::Create("t");
    Engine::Component* made = type->factory(*go);
    // A setter tells by its result whether the value fitted the field.
    ASSERT_TRUE(type->fields.at("volume")(*made, Engine::FieldValue(0.25)));
    EXPECT_FALSE(type->fields.at("loop")(*made, Engine::FieldValue(0.25))) << "a number is not a flag";
    EXPECT_FLOAT_EQ(go->GetComponent<Engine::AudioSource>()->volume, 0.25f);
}

}  // namespace
