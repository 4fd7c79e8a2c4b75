// The sound manager: every sound of the client is a pooled copy of the sound
// template carrying an AudioMono, taken from one of two keyed pools (packaged
// sounds by resource key, downloaded sounds by local file path). It keeps the
// current sound and music object, the sound, music and group volumes, the
// volume file "<data root>/GameAsset/volum.txt", and ends plays through the
// objects' completion timers. Main thread only.
//
// Where the clips come from can be installed (ClipSources, tests). Without a
// packaged source, packaged clips come from the root's resource manager
// (LoadAudioClip, asynchronous) and their objects register with its archive
// manager; without a web source the built-in one downloads the file to its
// local path (which must lie under the data root) and reads it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/pool/MixPoolMono.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "widgets/audio/AudioMono.h"

namespace TesselFrameWork {

class AudioManager {
  public:
    using MonoCallback = std::function<void(AudioMono*)>;
    using ClipCallback = std::function<void(std::shared_ptr<Engine::AudioClip>)>;

    struct ClipSources {
        // Instead of the root's ResManager::LoadAudioClip (asynchronous): the clip of a resource key, or
        // none.
        std::function<void(const std::string& resKey, ClipCallback done)> loadAudioClip;
        // Instead of the root's AssetBundleMgr::CachInstance: an object made for a resource key.
        std::function<void(const std::string& resKey, AudioMono* object)> cachInstance;
        // WebTextrueMgr.LoadAudioClip: the clip of a downloaded file, or none.
        std::function<void(const std::string& url, const std::string& md5, const std::string& localPath,
                           ClipCallback done)>
            loadWebAudioClip;
        // WebTextrueMgr.CachInstance: an object made for a URL without its version tag.
        std::function<void(const std::string& url, AudioMono* object)> cachWebInstance;
    };
    static ClipSources& Sources();
    // The built-in web source: GET the URL into localPath (under the data
    // root, checked), then read the clip; an existing file is read at once.
    static void DownloadAudioClip(const std::string& url, const std::string& md5,
                                  const std::string& localPath, ClipCallback done);

    static constexpr const char* kClickKey = "Art.Click_Clip.click";

    explicit AudioManager(Engine::Transform* parent);
    virtual ~AudioManager() = default;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    float audioVol = 1;
    float musicVol = 1;
    std::map<std::string, float> groupVol;
    Engine::Ref<Engine::Transform> parent;
    Engine::Ref<AudioMono> playingAudio;
    Engine::Ref<AudioMono> playingBGM;
    std::unique_ptr<MixPoolMono<AudioMono>> poolAudios;
    std::unique_ptr<MixPoolMono<AudioMono>> webPoolAudios;
    Engine::Ref<Engine::GameObject> audioSource;

    virtual float getAudioVol() const;
    virtual void setAudioVol(float value);
    virtual float getMusicVol() const;
    virtual void setMusicVol(float value);
    virtual void LoadVol();
    virtual void SaveVol();

    void AddMixPool(const std::string& resKey, bool isEditorAB = false);
    void AddMixWebPool(const std::string& url, const std::string& md5, const std::string& localPath);
    void Pop(const std::string& resKey, Engine::Transform* parent, MonoCallback callback);
    void PopWeb(const std::string& resKey, Engine::Transform* parent, MonoCallback callback);
    void push(AudioMono* mono);
    void PushWeb(AudioMono* mono);
    void Check();
    void Init(const std::string& resKey) { (void)resKey; }

    void PlayClickSound(const std::string& soundKey = kClickKey);
    void PlaySound(const std::string& soundKey, bool loop, MonoCallback callback,
                   MonoCallback completeCllback = {}, bool isBgm = false);
    void PlayAudioSound(AudioMono* audioMono, bool loop, std::function<void()> completeCllback,
                        bool isBgm = false, PlayAudioEffect effectType = PlayAudioEffect::None,
                        int32_t loopNum = 0, const std::string& groupName = "", float duration = 0);
    void PlayWebSound(const std::string& url, const std::string& md5, const std::string& localPath, bool loop,
                      MonoCallback callback, MonoCallback finishCallback = {}, bool isBgm = false,
                      PlayAudioEffect effectType = PlayAudioEffect::None, int32_t loopNum = 0,
                      float duration = 0);
    void StopAllSounds();
    void StopSound(AudioMono* sound, bool complete, PlayAudioEffect effectType = PlayAudioEffect::None);
    void StopPlayingSound(bool isBgm = false);
    void StopWebSound(AudioMono* sound, bool complete);
    void StopPlayingWebSound(bool isBgm = false);
    float GetGroupVol(const std::string& groupName) const;
    // A value that is not finite removes the group's own volume.
    void SetGroupVol(const std::string& groupName, float vol);
    // Disposes the packaged pool: the shared parent and every sound object
    // under it go, and the downloaded pool's tables are cleared with it.
    // Later requests call back with none (there is no parent to put them under).
    void Dispos();
    bool IsDisposed() const { return disposed_; }

    // The volume file's path.
    static std::string VolumeFilePath();
    // The volume file's text ("<sound>,<music>") as the two volumes in 0..1;
    // a part that is not a finite number reads as 1.
    static std::pair<float, float> ParseVolumes(std::string_view text);

  private:
    AudioMono* MakeCopy(const std::string& name, bool keepTemplateName);
    void Recycle(AudioMono* mono, bool web, bool isBgm);
    bool disposed_ = false;
};

// Hall button sound: plays "Art.Hall_Clip.Home_Play" while the button is on
// screen, stops it once the button leaves the top of the screen.
class PlayButtonClip : public Engine::Component {
  public:
    PlayButtonClip();
    PlayButtonClip(const PlayButtonClip&) = default;
    int height = 0;
    Engine::Ref<AudioMono> audiomono;
    bool isDis = false;
    bool isLoad = false;
    void PlayButtonClipLoop();
};

// App-start sound: "Art.Hall_Clip.AppRun" once.
class PlayStartAnimaClip : public Engine::Component {
  public:
    PlayStartAnimaClip() = default;
    PlayStartAnimaClip(const PlayStartAnimaClip&) = default;
    void PlayStartClip();
};

// The root's sound manager (set by the start-up step below); null before.
AudioManager* RootAudioManager();
// Registers the sound components with the template loader ("AudioMono",
// "PlayButtonClip", "PlayStartAnimaClip") and installs the start-up step: an
// "AudioPool" child of the root, the manager under it with the root's sound template.
void InstallAudioIntoRoot();

}  // namespace TesselFrameWork
