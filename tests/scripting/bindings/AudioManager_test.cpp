/*
 * Drives the sound manager, mostly through its script binding, on a clock that the tests step by
 * hand. The fixture replaces the clip loader with one that answers inside the call, so a script
 * can use the sound its callback received in the very next statement. Tests then step time and
 * read the outcome back as text through Eval, while the two web tests run a local server and poll
 * until the sound arrives. The loader, the pool check and the root's audio step outlive a fixture,
 * so tear-down has to undo them.
 */
#include <filesystem>
#include <map>
#include <string>

#include "BindingFixture.h"
#include "DevServer.h"
#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/PooledManagers.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/DeviceFacts.h"
#include "platform/file/AtomicFile.h"
#include "platform/file/ReadFile.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "resources/download/DownLoaderMgr.h"
#include "support/RecordingViews.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "webcache/WebTextrueMgr.h"
#include "widgets/audio/AudioManager.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// The root with its scheduler, a sound template (source + AudioMono) and a
// manager made by the script; packaged clips come at once with the lengths below.
class AudioManagerTest : public BindingFixture {
  protected:
    // The base set-up comes first because the clock and the script host used below belong to it.
    void SetUp() override {
        BindingFixture::SetUp();
        // StepSeconds divides by this same 0.25. A test that sets another step has to count frames
        // with Step itself.
        clock().SetStep(0.25);
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        templ = Engine::GameObject::Create("AudioTemplate");
        templ->AddComponent<Engine::AudioSource>()->playOnAwake = false;
        templ->AddComponent<AudioMono>();
        pool = Engine::GameObject::Create("AudioPool");
        // The loader captures this fixture, so it must not stay installed after the test; TearDown
        // puts an empty set of sources in its place.
        AudioManager::Sources().loadAudioClip = [this](const std::string& key,
                                                       AudioManager::ClipCallback done) {
            // The key is noted before the lookup, so a load that ends with no clip is counted as
            // well.
            loads.push_back(key);
            auto length = lengths.find(key);
            // An unknown key is answered with a null clip, and both answers come before the loader
            // returns.
            done(length == lengths.end() ? nullptr : Engine::AudioClip::Create(key, length->second));
        };
        // The script below reads poolParent and template as globals, so both have to be set before
        // it runs.
        Engine::Binding::Push(host.Lua()->L(), pool->transform());
        lua_setglobal(host.Lua()->L(), "poolParent");
        Engine::Binding::Push(host.Lua()->L(), templ);
        lua_setglobal(host.Lua()->L(), "template");
        Run("am = TesselFrameWork.AudioManager.New(poolParent) am.audioSource = template "
            "Effect = TesselFrameWork.PlayAudioEffect");
    }
    // Undoes what lives outside the fixture before the base closes down. The loader in particular
    // holds a pointer to this object.
    void TearDown() override {
        RootSteps::Remove("Audio.Manager");
        AudioManagerCheck().poolCheck = nullptr;
        AudioManager::Sources() = {};
        BindingFixture::TearDown();
    }
    // Steps to `seconds` after the start of the test's clock.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / 0.25 + 0.5)); }
    // Reads a script global as a sound. The value is converted while it is still on the stack and
    // popped afterwards. The pointer owns nothing, so a test that expects the object to be
    // destroyed wraps it in a Ref.
    AudioMono* Global(const char* name) {
        lua_State* L = host.Lua()->L();
        lua_getglobal(L, name);
        AudioMono* mono = Engine::Binding::ConvertOf<AudioMono*>::Check(L, -1);
        lua_pop(L, 1);
        return mono;
    }
    GameCenter* root = nullptr;
    Engine::GameObject* templ = nullptr;
    Engine::GameObject* pool = nullptr;
    // Clip lengths in seconds by key; the expected end times in the tests are worked out from
    // these.
    std::map<std::string, float> lengths{
        {"Art.Three", 3}, {"Art.Two", 2}, {"Art.Click_Clip.click", 0.5f}, {"Art.Hall_Clip.Home_Play", 4}};
    // Keys in the order the loader was asked for them. A sound served from a pool adds none, which
    // is how the tests tell reuse from a new load.
    std::vector<std::string> loads;
};

// Covers three ways to end. Sound a has a loop count of 2, so it plays 1 + 2 rounds of 3 s and
// ends at 9 s. Sound b has a duration of 5 s, which outweighs its 2 s clip. Sound c loops with no
// count and plays until it is stopped.
TEST_F(AudioManagerTest, PlaysEndByTheirTimers) {
    Run(R"(
        done = {}
        am:PlaySound("Art.Three", false, function(m) a = m end)
        am:PlayAudioSound(a, false, function() done.a = true end, false, Effect.None, 2)
        am:PlaySound("Art.Two", false, function(m) b = m end)
        am:PlayAudioSound(b, false, function() done.b = true end, false, Effect.None, 0, "", 5)
        am:PlaySound("Art.Two", true, function(m) c = m end, function() done.c = true end, true)
    )");
    // The source loops although false was passed for looping: the count alone makes it repeat, and
    // the timer is what ends it.
    EXPECT_EQ(Eval("a.audioSource.isPlaying and a.audioSource.loop"), "true");
    // 4.75 / 0.25 gives 19 steps. This check and the next, at 5.25 s, bracket b's end at 5 s.
    StepSeconds(4.75);
    EXPECT_EQ(Eval("tostring(done.b)"), "nil");
    StepSeconds(0.5);
    EXPECT_EQ(Eval("tostring(done.b)"), "true") << "duration 5 on a 2 s clip";
    // 5.25 + 3.25 = 8.5 s, inside a's third round, so it must not have completed yet.
    StepSeconds(3.25);  // 8.5 s
    EXPECT_EQ(Eval("tostring(done.a)"), "nil");
    StepSeconds(0.75);  // 9.25 s
    EXPECT_EQ(Eval("tostring(done.a)"), "true") << "loop count 2 on a 3 s clip";
    EXPECT_EQ(Eval("a:IsUsed()"), "false") << "back in its pool";
    // Now at 29.25 s, more than fourteen rounds of c's 2 s clip.
    StepSeconds(20);
    EXPECT_EQ(Eval("tostring(done.c)"), "nil") << "a plain loop never completes by itself";
    EXPECT_EQ(Eval("am.playingBGM == c"), "true");
    // The second argument asks for the completion callback to run. Stopping the music also has to
    // clear playingBGM, or the manager would go on pointing at a sound that has ended.
    Run("am:StopSound(c, true)");
    EXPECT_EQ(Eval("tostring(done.c)"), "true");
    EXPECT_EQ(Eval("am.playingBGM"), "nil");
}

// Each sound ends on its own timer: a hundred started in one frame all end
// within two frames of their length, and their objects serve the next burst.
TEST_F(AudioManagerTest, SoundsStartedTogetherAllCompleteOnTime) {
    // At 60 frames a second the 0.5 s clip lasts 30 frames, so the checks after 28 and 32 frames
    // lie two frames on either side. StepSeconds does not fit here, as it counts in quarter
    // seconds.
    clock().SetStep(1.0 / 60);
    const char* burst = R"(
        for i = 1, 100 do
            am:PlaySound("Art.Click_Clip.click", false, nil, function() done = done + 1 end)
        end
    )";
    // The first round fills the pool and the second has to live off it, so the load count stays at
    // 100 after both.
    for (int round = 0; round < 2; ++round) {
        Run("done = 0");
        Run(burst);
        Step(28);  // 0.467 s
        EXPECT_EQ(Eval("done"), "0") << round;
        Step(4);  // 0.533 s
        EXPECT_EQ(Eval("done"), "100") << round;
        EXPECT_EQ(loads.size(), 100u) << "the second burst reuses the first one's objects";
    }
}

// A loop count is any 32-bit integer: the largest plays on (2^31 rounds) and
// a negative one plays the clip once.
TEST_F(AudioManagerTest, ExtremeLoopCountsPlayWithoutOverflow) {
    // The expected text joins whether the sound ended with whether it is still in use: niltrue is
    // still playing, truefalse is completed and back in the pool. With the 0.5 s clip the largest
    // count gives 2^31 rounds, or 2^30 seconds; a round count kept in 32 bits would wrap to a
    // negative number and end the sound at once.
    const std::pair<const char*, const char*> cases[] = {{"2147483647", "niltrue"},
                                                         {"-2147483648", "truefalse"}};
    for (const auto& [count, after] : cases) {
        Run("ended = nil am:PlaySound('Art.Click_Clip.click', false, function(m) s = m end)");
        Run(std::string("am:PlayAudioSound(s, false, function() ended = true end, false, Effect.None, ") +
            count + ", '', 0)");
        StepSeconds(2);
        EXPECT_EQ(Eval("tostring(ended) .. tostring(s:IsUsed())"), after) << count;
        // The first case leaves its sound playing, so it is stopped here without completion before
        // the next one starts.
        Run("am:StopSound(s, false)");
    }
}

// The first play sets a 3 s timer and the looping replay of the same object must cancel it. At 6 s
// neither completion has run and the object is still in use, hence nil, nil and true.
TEST_F(AudioManagerTest, ALoopingReplayDropsTheEarlierTimer) {
    Run(R"(
        am:PlaySound("Art.Three", false, function(m) a = m end, function() first = true end)
        am:PlayAudioSound(a, true, function() second = true end)
    )");
    StepSeconds(6);
    EXPECT_EQ(Eval("tostring(first) .. tostring(second) .. tostring(a:IsUsed())"), "nilniltrue");
    // A reused object never ends by its previous play's timer.
    Run(R"(
        am:StopSound(a, false)
        am:PlaySound("Art.Three", false, function(m) b = m end, function() endedB = true end)
    )");
    // The rest depends on this: only if the pool hands back the same object could a timer of the
    // earlier play reach the new one.
    EXPECT_EQ(Eval("a == b"), "true");
    // Replayed as a loop, b must outlive the 3 s timer of its own first play; the check comes at 4
    // s.
    Run("am:PlayAudioSound(b, true, nil)");
    StepSeconds(4);
    EXPECT_EQ(Eval("tostring(endedB) .. tostring(b:IsUsed())"), "niltrue");
}

// Runs as one sequence on one manager, so each step starts from the volumes the earlier ones left
// behind.
TEST_F(AudioManagerTest, VolumesGroupsAndFades) {
    Run("am.setAudioVol = 0 am:PlaySound('Art.Three', false, function(m) got = tostring(m) end)");
    EXPECT_EQ(Eval("got"), "nil");
    EXPECT_TRUE(loads.empty()) << "nothing loaded or taken at volume 0";
    // The last argument marks the sound as music. It plays at the music volume of 0.5 even though
    // the sound volume is still 0.
    Run("am.setMusicVol = 0.5 am:PlaySound('Art.Three', false, function(m) bgm = m end, nil, true)");
    EXPECT_EQ(Eval("bgm.audioSource.volume"), "0.5");

    // Values are clamped to 0..1, so 1.5 reads back as 1 and -1 as 0. The final 1 matters, because
    // at volume 0 the plays below would get no sound.
    Run("am.setAudioVol = 1.5 x = am.getAudioVol am.setAudioVol = -1 y = am.getAudioVol am.setAudioVol = 1");
    EXPECT_EQ(Eval("x .. ',' .. y"), "1,0");
    // The two names form a write-only and a read-only property: reading the setter or assigning to
    // the getter raises a script error.
    EXPECT_NE(ErrorOf("return am.setAudioVol"), "");
    EXPECT_NE(ErrorOf("am.getAudioVol = 1"), "");

    Run(R"(
        am:SetGroupVol("g", 0.3)
        am:PlaySound("Art.Three", true, function(m) s = m end)
        am:PlayAudioSound(s, true, nil, false, Effect.None, 0, "g")
    )");
    // 0.3 has no exact float form and differs slightly once it is read as a script number, so it
    // is compared with a tolerance. Values such as 0.5 and 0.75 are exact and can be compared as
    // text.
    EXPECT_EQ(Eval("math.abs(s.audioSource.volume - 0.3) < 1e-6"), "true") << "a group at 0.3 plays at 0.3";
    Run("am:SetGroupVol('other', 0.75)");
    EXPECT_EQ(Eval("math.abs(s.audioSource.volume - 0.3) < 1e-6"), "true");
    // A new group volume reaches a sound that is already playing. Unknown and empty group names
    // both read as -1.
    Run("am:SetGroupVol('g', 0.5)");
    EXPECT_EQ(Eval("s.audioSource.volume .. ',' .. am:GetGroupVol('g') .. ',' .. am:GetGroupVol('none') .. "
                   "',' .. am:GetGroupVol('')"),
              "0.5,0.5,-1,-1");

    // A group volume that is not a number leaves the group without one of its own.
    for (const char* notFinite : {"0/0", "1/0", "-1/0"}) {
        // Each round first gives the group 0.5, so that there is something to lose. Afterwards the
        // group reads -1 and its playing sound falls back to the general volume of 0.75.
        Run(std::string("am.setAudioVol = 0.75 am:SetGroupVol('g', 0.5) am:SetGroupVol('g', ") + notFinite +
            ")");
        EXPECT_EQ(Eval("am:GetGroupVol('g') .. ',' .. s.audioSource.volume"), "-1,0.75") << notFinite;
    }
    Run("am.setAudioVol = 1");

    // A fading sound stays in use until the fade is over and only then returns to its pool; the
    // checks at 0.5 s and 1.25 s lie on either side of that moment. The first argument, false,
    // keeps onComplete from running.
    Run("s.onComplete = function() faded = true end s:Stop(false, Effect.FadeOut)");
    StepSeconds(0.5);
    // Half way (the tween's default ease): below the volume the play started with
    // (0.3: fades work from it, not from the group's later 0.5), above 0.
    EXPECT_EQ(Eval("s.audioSource.volume > 0 and s.audioSource.volume < 0.29"), "true");
    EXPECT_EQ(Eval("s:IsUsed()"), "true");
    StepSeconds(0.75);
    EXPECT_EQ(Eval("tostring(faded) .. tostring(s:IsUsed())"), "nilfalse")
        << "faded, stopped without completion";
    EXPECT_EQ(Eval("s.audioSource.isPlaying"), "false");

    Run("am:PlaySound('Art.Three', true, function(m) t = m end) t.onComplete = function() quick = true end "
        "t:Stop(false)");
    EXPECT_EQ(Eval("tostring(quick) .. tostring(t:IsUsed())"), "nilfalse") << "no effect: stops at once";
}

// The file holds the sound volume and the music volume with a comma between them. A part that is
// no number, or not a finite one, counts as 1, and numbers are clamped to 0..1. Without a comma
// the whole text is ignored, so a lone 0.5 gives 1,1. 1e-46 is below the smallest float and
// becomes 0, while 1e39 is beyond the largest and gives 1.
TEST_F(AudioManagerTest, VolumeFile) {
    const std::string path = AudioManager::VolumeFilePath();
    const std::pair<const char*, const char*> cases[] = {{"2,-1", "1,0"},
                                                         {"0.5", "1,1"},
                                                         {"abc,0.5", "1,0.5"},
                                                         {"", "1,1"},
                                                         {" 0.25 , 0.75 ", "0.25,0.75"},
                                                         {"nan,nan", "1,1"},
                                                         {"NaN,-nan", "1,1"},
                                                         {"inf,-inf", "1,1"},
                                                         {"1e-46,0.5", "0,0.5"},
                                                         {"1e39,0.5", "1,0.5"}};
    for (const auto& [text, volumes] : cases) {
        ASSERT_TRUE(Engine::AtomicFile::Write(path, text, true));
        Run("am:LoadVol()");
        EXPECT_EQ(Eval("am.getAudioVol .. ',' .. am.getMusicVol"), volumes) << text;
    }
    // What is not a number is never stored nor written back.
    Run("am.setAudioVol = 0/0 am.setMusicVol = 0/0 am:SaveVol()");
    // The last case left the music volume at 0.5, so reading 1 here shows that a value that is no
    // number resets the volume instead of keeping the old one.
    EXPECT_EQ(Eval("am.getAudioVol .. ',' .. am.getMusicVol"), "1,1");
    std::string written;
    ASSERT_EQ(Engine::ReadWholeFile(path, written), Engine::ReadStatus::Ok);
    EXPECT_EQ(written.find("nan"), std::string::npos) << written;
    // The sound volume is changed after saving, so only a load that really reads the file brings
    // back the 1.
    Run("am.setAudioVol = 1 am.setMusicVol = 0.5 am:SaveVol() am.setAudioVol = 0 am:LoadVol()");
    std::string saved;
    ASSERT_EQ(Engine::ReadWholeFile(path, saved), Engine::ReadStatus::Ok);
    EXPECT_EQ(saved, "1,0.5");
    EXPECT_EQ(Eval("am.getAudioVol .. ',' .. am.getMusicVol"), "1,0.5");
}

TEST_F(AudioManagerTest, ScriptFormsAndCounts) {
    Run("am:PlayClickSound()");
    ASSERT_EQ(loads, std::vector<std::string>{"Art.Click_Clip.click"});
    // Finding the text at position 0 makes this a check of how the message starts; what follows
    // the line break is left open.
    EXPECT_EQ(ErrorOf("TesselFrameWork.AudioManager.New()")
                  .rfind("invalid arguments to ctor method: TesselFrameWork.AudioManager.New\n", 0),
              0u);
    Run("am:PlaySound('Art.Three', true, function(m) a = m end)");
    // Eight arguments are written here and the manager itself is the ninth. PlayAudioSound takes
    // four to nine in that count, so three and ten are refused below.
    const char* args9 = "a, true, nil, false, Effect.None, 0, 'g', 1";
    EXPECT_NE(ErrorOf("am:PlayAudioSound(a, true)").find("invalid arguments"), std::string::npos) << "3 of 4";
    EXPECT_EQ(ErrorOf("am:PlayAudioSound(a, true, nil)"), "");
    EXPECT_EQ(ErrorOf(std::string("am:PlayAudioSound(") + args9 + ")"), "");
    EXPECT_NE(ErrorOf(std::string("am:PlayAudioSound(") + args9 + ", 2)")
                  .find("invalid arguments to method: TesselFrameWork.AudioManager.PlayAudioSound"),
              std::string::npos);
    // Eleven written arguments and the manager make twelve, too many; the four written ones
    // further down make five, too few.
    EXPECT_NE(ErrorOf("am:PlayWebSound('u', 'm', 'p', true, nil, nil, false, Effect.None, 0, 1, 2)")
                  .find("invalid arguments to method: TesselFrameWork.AudioManager.PlayWebSound"),
              std::string::npos);
    EXPECT_NE(ErrorOf("am:PlayWebSound('u', 'm', 'p', true)").find("invalid arguments"), std::string::npos);
    EXPECT_EQ(Eval("TesselFrameWork.PlayAudioEffect.IntToEnum(2) == Effect.FadeOut"), "true");
}

TEST_F(AudioManagerTest, CheckDisposAndTemplatesWithoutSource) {
    Run(R"(
        am:PlaySound("Art.Three", false, function(m) idle = m end)
        am:StopSound(idle, false)
        am:PlaySound("Art.Two", true, function(m) music = m end, nil, true)
    )");
    // A Ref turns empty when its object is destroyed, so it can be asked after the check, where a
    // plain pointer would dangle.
    Engine::Ref<AudioMono> idle(Global("idle"));
    ASSERT_TRUE(idle);
    Run("am:Check()");
    // One frame passes before the result is read, which covers a destruction put off to the end of
    // the frame.
    Step(1);
    EXPECT_FALSE(idle) << "idle sounds are gone";
    EXPECT_EQ(Eval("music.audioSource.isPlaying"), "true") << "music plays on";

    // The source is taken off the template itself, and the key below has not been played before in
    // this test, so the manager has to make a new object from the broken template.
    Engine::Object::DestroyImmediate(templ->GetComponent<Engine::AudioSource>());
    Run("am:PlaySound('Art.Other', false, function(m) none = tostring(m) end)");
    EXPECT_EQ(Eval("none"), "nil") << "a template without a source calls back with nil";

    Run(R"(
        am:Dispos()
        am:Pop("Art.Two", poolParent, function(m) afterPop = tostring(m) end)
        am:PopWeb("x", poolParent, function(m) afterWeb = tostring(m) end)
        am:PlaySound("Art.Two", false, function(m) afterPlay = tostring(m) end)
    )");
    // Each callback stores the text nil. Had one of them not run, its variable would be unset and
    // joining it would raise an error, so this also shows that a disposed manager still answers.
    EXPECT_EQ(Eval("afterPop .. afterWeb .. afterPlay"), "nilnilnil");
}

// The scene switcher's pool check (the one the layers below the widgets call)
// reaches the root's sound manager once the widgets are installed.
TEST_F(AudioManagerTest, SceneSwitchCheckReachesTheRootsManager) {
    Run(R"(
        am:PlaySound("Art.Three", false, function(m) idle = m end)
        am:StopSound(idle, false)
        am:PlaySound("Art.Two", true, function(m) music = m end, nil, true)
    )");
    Engine::Ref<AudioMono> idle(Global("idle"));
    ASSERT_TRUE(idle);
    lua_State* L = host.Lua()->L();
    lua_getglobal(L, "am");
    // The root gets a share of the script's own manager, so the sounds made above are the ones the
    // check will find.
    root->mAudioManager = Engine::Binding::ConvertOf<std::shared_ptr<AudioManager>>::Check(L, -1);
    lua_pop(L, 1);
    InstallAudioIntoRoot();
    AudioManagerCheck().Check();
    Step(1);
    EXPECT_FALSE(idle) << "idle sounds are gone";
    EXPECT_EQ(Eval("music.audioSource.isPlaying"), "true") << "music plays on";
    // Only the root's share goes; the script still holds the manager. The installed check
    // therefore has to look at the root on each call.
    root->mAudioManager.reset();
    AudioManagerCheck().Check();  // without a sound manager: nothing
}

TEST_F(AudioManagerTest, WebSoundFromTheLocalContentHost) {
    TempDir content;
    // Gives 3 s of sound: the other web test gets 1.2 s from 50, so each unit is 0.024 s and 125 ×
    // 0.024 = 3.
    const auto mp3 = SilentMp3(125);
    std::filesystem::create_directories(content.Path() / "snd");
    ASSERT_TRUE(Engine::AtomicFile::Write(content.Path() / "snd" / "a.mp3",
                                          std::string(mp3.begin(), mp3.end()), true));
    TesselDev::DevServer::Options options;
    options.contentDir = content.Path();
    // The keys file comes from the source tree, so TESSEL_SOURCE_DIR must be set in the
    // environment.
    options.keysFile = std::filesystem::path(std::getenv("TESSEL_SOURCE_DIR")) / "content/config/keys.json";
    TesselDev::DevServer server(options);
    ASSERT_TRUE(server.Start()) << server.Error();
    const std::string url = server.BaseUrl() + "/snd/a.mp3";
    const std::string local = (dataDir().Path() / "WebRes" / "a.mp3").string();
    Run("am:PlayWebSound('" + url + "', '', '" + local +
        "', false, function(m) web = m end, function(m) webDone = true end)");
    // The download is not finished when the call returns. Each poll hands finished HTTP work over
    // and steps a frame, until the callback has set the global.
    PollUntil([&] { return Eval("tostring(web)") != "nil"; },
              [&] {
                  Engine::Http::Client::Shared().Pump();
                  Step(1);
              },
              "the web sound");
    EXPECT_EQ(Eval("web.Length"), "3");
    EXPECT_EQ(Eval("web.isWeb"), "true");
    EXPECT_TRUE(std::filesystem::exists(local));

    Run("am:PlayWebSound('" + url + "', '', '../../outside.mp3', false, function(m) outside = m end)");
    // No polling is needed here: the refusal is answered inside the call, with a sound of length 0
    // and not with nil.
    EXPECT_EQ(Eval("outside.Length"), "0") << "a local path outside the data root is refused";
}

TEST_F(AudioManagerTest, WebSoundsGoThroughTheWebCacheWhenOneLives) {
    TempDir content;
    const auto mp3 = SilentMp3(50);
    std::filesystem::create_directories(content.Path() / "snd");
    ASSERT_TRUE(Engine::AtomicFile::Write(content.Path() / "snd" / "b.mp3",
                                          std::string(mp3.begin(), mp3.end()), true));
    TesselDev::DevServer::Options options;
    options.contentDir = content.Path();
    options.keysFile = std::filesystem::path(std::getenv("TESSEL_SOURCE_DIR")) / "content/config/keys.json";
    TesselDev::DevServer server(options);
    ASSERT_TRUE(server.Start()) << server.Error();
    // Set before the two managers exist, so they see a reachable network from the start.
    Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    auto* downloads = Engine::GameObject::Create("Downloads")->AddComponent<DownLoaderMgr>();
    auto* cache = Engine::GameObject::Create("WebCache")->AddComponent<WebTextrueMgr>();
    const std::string url = server.BaseUrl() + "/snd/b.mp3";
    // The path is relative this time and is resolved against the data root, where the file is
    // looked for below.
    Run("am:PlayWebSound('" + url + "', '', 'WebRes/b.mp3', false, function(m) web = m end)");
    PollUntil([&] { return Eval("tostring(web)") != "nil"; },
              [&] {
                  Engine::Http::Client::Shared().Pump();
                  Step(1);
                  cache->update();
              },
              "the web sound through the cache");
    // 50 × 0.024 = 1.2 has no exact float form, so the text is turned back into a float before
    // comparing.
    EXPECT_FLOAT_EQ(std::stof(Eval("web.Length")), 1.2f);
    EXPECT_TRUE(std::filesystem::exists(dataDir().Path() / "WebRes" / "b.mp3"));
    ASSERT_EQ(cache->webTexDatas.count(url), 1u) << "the clip is a cache entry";
    // With this clip as the one entry, the total is the flat charge for a sound, whatever its
    // length.
    EXPECT_FLOAT_EQ(cache->webMemoryUsed(), WebTextrueMgr::kAudioMB);
    downloads->ClearDownload();
}

}  // namespace
}  // namespace TesselTest

namespace TesselTest {
namespace {

TEST_F(AudioManagerTest, HallButtonPlaysWhileOnScreen) {
    // This manager is made in C++ and held by the root, apart from the script's own.
    root->mAudioManager = std::make_shared<AudioManager>(pool->transform());
    root->mAudioManager->audioSource = Engine::Ref<Engine::GameObject>(templ);
    // Half volume tells the two ways of playing apart: a sound started through the manager is at
    // 0.5, one restarted directly on the stored object at 1.
    root->mAudioManager->setAudioVol(0.5f);
    auto* cameraObject = Engine::GameObject::Create("Camera");
    cameraObject->transform()->SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    RecordingViews::InstallOn(root).viewCamera =
        Engine::Ref<Engine::Camera>(camera);  // the view manager's UI camera
    auto* decoy = Engine::GameObject::Create("WorldCamera");
    decoy->transform()->SetPosition({0, -5000, -10});  // sees the button far above its top
    auto* mainCamera = decoy->AddComponent<Engine::Camera>();
    mainCamera->SetOrthographic(true);
    // Being the main camera is the trap: a button that measured against it instead of the view
    // manager's camera would count as off screen in the first call.
    mainCamera->SetMain(true);
    auto* buttonObject = Engine::GameObject::Create("HallButton");
    auto* button = buttonObject->AddComponent<PlayButtonClip>();

    // The first call on screen loads the clip through the manager and stores the sound; later
    // calls look at the position again and start or stop that same object.
    button->PlayButtonClipLoop();
    ASSERT_TRUE(button->isLoad);
    AudioMono* sound = button->audiomono.Get();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(loads, std::vector<std::string>{"Art.Hall_Clip.Home_Play"});
    EXPECT_TRUE(button->isDis);
    EXPECT_FLOAT_EQ(sound->audioSource.Get()->volume, 0.5f);

    buttonObject->transform()->SetPosition({0, 1000, 0});  // above the top of the screen
    button->PlayButtonClipLoop();
    EXPECT_FALSE(button->isDis);
    EXPECT_FALSE(sound->IsUsed()) << "stopped and back in its pool";
    button->PlayButtonClipLoop();  // still off screen: nothing more
    EXPECT_FALSE(sound->audioSource.Get()->isPlaying());

    buttonObject->transform()->SetPosition({0, 0, 0});
    button->PlayButtonClipLoop();
    EXPECT_TRUE(button->isDis);
    EXPECT_TRUE(sound->audioSource.Get()->isPlaying()) << "the stored object plays again directly";
    EXPECT_FLOAT_EQ(sound->audioSource.Get()->volume, 1.0f) << "at full volume, outside the manager's rules";
    EXPECT_EQ(loads.size(), 1u);
    root->mAudioManager.reset();
    // The recording views are shared between tests, so they are reset here and not by the fixture.
    RecordingViews::Shared().Reset();
}

}  // namespace
}  // namespace TesselTest
