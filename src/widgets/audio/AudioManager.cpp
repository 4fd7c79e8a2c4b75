/*
 * Plays pooled sounds, both packaged and downloaded, and keeps the sound and music volumes. A play
 * call registers a factory for its key, takes an object from the pool, installs its end handlers
 * and starts it; the recycle handler later puts the object back. The latest sound and the latest
 * music are remembered in two slots, shared by packaged and web sounds, through which volume
 * changes and the stop calls reach them. Completion may come later from a load or download, so
 * callbacks hold Ref handles and test them before use. Two button components and the start-up
 * registration sit on top of the manager.
 */
#include "widgets/audio/AudioManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>

#include "core/paths/SafePath.h"
#include "core/root/GameCenter.h"
#include "core/script/PooledManagers.h"
#include "core/script/ViewManagerFace.h"
#include "core/util/AtomicFile.h"
#include "core/util/UtilTool.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/device/DeviceFacts.h"
#include "platform/file/ReadFile.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "platform/render/Camera.h"
#include "resources/bundles/ResManager.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {

namespace {

// The root's resource manager: the default source of packaged clips and the
// archive cache their objects register with.
ResManager* RootResources() {
    // Null until the root exists, so callers need a fallback for early or late calls.
    GameCenter* root = GameCenter::Existing();
    return root ? root->mResManager.get() : nullptr;
}

// A whole text (spaces around allowed) as a finite float, in the invariant
// form ("nan" and "inf" do not parse; a value too small for a float is 0).
bool ParseFloat(std::string text, float& out) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    const auto last = text.find_last_not_of(" \t\r\n");
    text = text.substr(first, last - first + 1);
    const char* begin = text.data();
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over: " +0.5\r\n"
    // is trimmed to "+0.5" and read as 0.5.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // The whole trimmed text has to be consumed, so "0.5x" fails instead of giving 0.5. On failure
    // out is left untouched.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    // Converting a double beyond the float range is undefined, so the value is limited first: 1e40
    // becomes 1e30.
    out = static_cast<float>(std::clamp(value, -1e30, 1e30));
    return true;
}

// A volume in 0..1; what is not a number is the full volume.
float Volume(float value) {
    // NaN is tested first because clamp compares with it, finds every comparison false and would
    // hand NaN back.
    return std::isnan(value) ? 1.0f : std::clamp(value, 0.0f, 1.0f);
}

// to_chars ignores the locale, so the decimal mark is a point and cannot be confused with the
// comma that separates the two values in the volume file.
std::string FormatFloat(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("1");
}

// Completes before it returns, with null for a missing or unreadable file. Only the unreadable one
// is logged; a path that is not a regular file is passed over silently.
void ReadClipFile(const std::string& path, const std::string& name, AudioManager::ClipCallback done) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        done(nullptr);
        return;
    }
    auto result = Engine::ReadAudioClipFile(path, name);
    if (!result.clip)
        Engine::Logger::Instance().Error("sound file " + path + " refused: " + result.error);
    done(result.clip);
}

// The web content cache's clip of a URL (downloaded once, shared, unloaded by
// its passes). A relative local path is taken under the data root, as the
// built-in download does; one that leaves it gives none.
void LoadThroughWebCache(WebTextrueMgr& cache, const std::string& url, const std::string& md5,
                         const std::string& localPath, const AudioManager::ClipCallback& done) {
    std::string local = localPath;
    // An absolute path goes to the cache unchanged; only a relative one is normalized and joined
    // to the data root.
    if (!std::filesystem::path(localPath).is_absolute()) {
        const RelativePath normal = SafePath::NormalizeRelative(localPath);
        if (!normal || normal.text.empty()) {
            Engine::Logger::Instance().Error("sound download refused: the local path " + localPath +
                                             " is not under the data root");
            done(nullptr);
            return;
        }
        local = (std::filesystem::path(UtilTool::AppAssetPath()) / normal.text).string();
    }
    cache.LoadAudioClip(url, md5, "", local, done);
}

}  // namespace

// One set of hooks for the whole process, built on first use. Each hook is tested when a sound is
// made, and a set hook replaces the built-in loader or cache registration.
AudioManager::ClipSources& AudioManager::Sources() {
    static ClipSources sources;
    return sources;
}

// Fetches a clip to disk and then reads it from there. A file that already exists is used as it
// stands, without a request; the md5 is not consulted. The refusals and failures handled here
// complete with null, so the waiting pool request is answered.
void AudioManager::DownloadAudioClip(const std::string& url, const std::string& /*md5*/,
                                     const std::string& localPath, ClipCallback done) {
    const std::filesystem::path root = UtilTool::AppAssetPath();
    const std::filesystem::path target(localPath);
    // The local path comes from scripts and replies: it must stay under the data root.
    std::error_code ec;
    const bool absolute = target.is_absolute();
    // Absolute paths are rewritten relative to the root so that both forms pass the same check.
    // With root /data, /data/snd/a.ogg becomes snd/a.ogg, while /other/a.ogg becomes
    // ../other/a.ogg.
    const std::string relative =
        absolute ? std::filesystem::path(localPath).lexically_relative(root).generic_string() : localPath;
    const RelativePath normal = SafePath::NormalizeRelative(relative);
    if (!normal || normal.text.empty()) {
        Engine::Logger::Instance().Error("sound download refused: the local path " + localPath +
                                         " is not under the data root");
        done(nullptr);
        return;
    }
    const std::filesystem::path file = root / normal.text;
    const std::string name = std::filesystem::path(normal.text).stem().string();
    if (std::filesystem::is_regular_file(file, ec)) {
        ReadClipFile(file.string(), name, std::move(done));
        return;
    }
    // The response handler captures copies of the paths and the callback and no manager pointer,
    // so it does not depend on the manager still existing when the reply arrives.
    auto request = Engine::Http::Request::Make(
        url, Engine::Http::Method::Get,
        [root, relative = normal.text, file, name, done](const Engine::Http::RequestPtr&,
                                                         const Engine::Http::ResponsePtr& response) {
            if (!response || !response->IsSuccess()) {
                Engine::Logger::Instance().Error("sound download failed: " + file.string());
                done(nullptr);
                return;
            }
            std::error_code mk;
            std::filesystem::create_directories(file.parent_path(), mk);
            // Checked again once the folders exist: a link inside the data root must not lead out.
            if (!SafePath::ResolveUnder(root,
                                        std::filesystem::path(relative).parent_path().generic_string())) {
                Engine::Logger::Instance().Error("sound download refused: " + file.string() +
                                                 " leaves the data root");
                done(nullptr);
                return;
            }
            std::string error;
            if (!AtomicFile::Write(file, response->body, true, &error)) {
                Engine::Logger::Instance().Error("sound download could not be written: " + error);
                done(nullptr);
                return;
            }
            // Reading back from disk gives a fresh download the same clip name and the same error
            // handling as a file that was already there.
            ReadClipFile(file.string(), name, done);
        });
    Engine::Http::Client::Shared().Send(request);
}

// Both pools get the same parent transform, which MakeCopy also uses for new objects. Nothing can
// be popped once that parent is gone.
AudioManager::AudioManager(Engine::Transform* parent_)
    : parent(parent_),
      poolAudios(std::make_unique<MixPoolMono<AudioMono>>(parent_)),
      webPoolAudios(std::make_unique<MixPoolMono<AudioMono>>(parent_)) {}

// Limited on reading as well as on writing, so a value put straight into the field still comes out
// within 0..1.
float AudioManager::getAudioVol() const {
    return Volume(audioVol);
}
float AudioManager::getMusicVol() const {
    return Volume(musicVol);
}

// Reaches only the sound in the current slot; other sounds still running keep the volume they
// started with. The new value is not written to disk until SaveVol is called.
void AudioManager::setAudioVol(float value) {
    audioVol = Volume(value);
    if (AudioMono* mono = playingAudio.Get(); mono && mono->audioSource)
        mono->audioSource.Get()->volume = audioVol;
}

void AudioManager::setMusicVol(float value) {
    musicVol = Volume(value);
    if (AudioMono* mono = playingBGM.Get(); mono && mono->audioSource)
        mono->audioSource.Get()->volume = musicVol;
}

std::string AudioManager::VolumeFilePath() {
    return UtilTool::AppAssetPath() + "/GameAsset" + "/volum.txt";
}

// A missing or unreadable file is treated as empty text, which ParseVolumes turns into full volume
// for both. The folder is created here too, so it exists from the first start.
void AudioManager::LoadVol() {
    std::error_code ec;
    std::filesystem::create_directories(UtilTool::AppAssetPath() + "/GameAsset", ec);
    std::string text;
    if (Engine::ReadWholeFile(VolumeFilePath(), text) != Engine::ReadStatus::Ok)
        text.clear();
    std::tie(audioVol, musicVol) = ParseVolumes(text);
}

// The text is "sound,music", and each half falls back to 1 on its own. "0.5,0.8" gives 0.5 and
// 0.8, "abc,0.3" gives 1 and 0.3, "2,-1" is limited to 1 and 0, and text without a comma gives 1
// and 1.
std::pair<float, float> AudioManager::ParseVolumes(std::string_view text) {
    const auto comma = text.find(',');
    if (text.empty() || comma == std::string_view::npos)
        return {1.0f, 1.0f};
    float sound = 1, music = 1;
    if (!ParseFloat(std::string(text.substr(0, comma)), sound))
        sound = 1;
    if (!ParseFloat(std::string(text.substr(comma + 1)), music))
        music = 1;
    return {Volume(sound), Volume(music)};
}

void AudioManager::SaveVol() {
    std::error_code ec;
    std::filesystem::create_directories(UtilTool::AppAssetPath() + "/GameAsset", ec);
    std::string error;
    // The order, sound first and music second, has to match ParseVolumes. Volumes of 0.5 and 0.8
    // are stored as "0.5,0.8".
    if (!AtomicFile::Write(VolumeFilePath(), FormatFloat(getAudioVol()) + "," + FormatFloat(getMusicVol()),
                           true, &error))
        Engine::Logger::Instance().Error("SaveVol: " + error);
}

// Clones the sound template under the pool's parent, or gives null when either of them is gone.
// The clone's audio source handle may be empty; the factories test it once the clip arrives.
AudioMono* AudioManager::MakeCopy(const std::string& name, bool keepTemplateName) {
    Engine::GameObject* original = audioSource.Get();
    Engine::Transform* under = parent.Get();
    if (!original || !under)
        return nullptr;
    Engine::GameObject* copy = Engine::Object::Instantiate(original, under);
    if (!keepTemplateName)
        copy->SetName(name);
    copy->transform()->SetLocalPosition({0, 0, 0});
    copy->transform()->SetLocalScale(Engine::Vector3::One());
    AudioMono* mono = copy->GetComponent<AudioMono>();
    // The template need not carry an AudioMono; one is added to the copy when it is absent.
    if (!mono)
        mono = copy->AddComponent<AudioMono>();
    mono->audioSource = Engine::Ref<Engine::AudioSource>(copy->GetComponent<Engine::AudioSource>());
    return mono;
}

// Registers how to make an object for this key; nothing is loaded until the pool runs the factory.
// Later calls with the same key do nothing, so PlaySound can call this each time.
void AudioManager::AddMixPool(const std::string& resKey, bool /*isEditorAB*/) {
    if (poolAudios->IsExsit(resKey))
        return;
    poolAudios->Add(resKey, [this, resKey](std::function<void(AudioMono*, bool)> done) {
        AudioMono* mono = MakeCopy(resKey, false);
        if (!mono) {
            done(nullptr, false);
            return;
        }
        mono->isWeb = false;
        // The object can be destroyed while its clip is loading, so the callback keeps a Ref, and
        // a late clip then completes the request with null.
        Engine::Ref<AudioMono> made(mono);
        auto arrived = [made, resKey, done](std::shared_ptr<Engine::AudioClip> clip) {
            AudioMono* object = made.Get();
            if (!object) {
                done(nullptr, false);
                return;
            }
            // A template without a source can never play: the copy goes and
            // the request completes with none, so its caller hears of it.
            Engine::AudioSource* source = object->audioSource.Get();
            if (!source) {
                Engine::Logger::Instance().Error("sound " + resKey +
                                                 ": the sound template has no audio source");
                Engine::Object::Destroy(object->gameObject());
                done(nullptr, false);
                return;
            }
            // An installed hook takes over the registration entirely; the bundle manager is used
            // only when there is none.
            if (Sources().cachInstance)
                Sources().cachInstance(resKey, object);
            else if (ResManager* resources = RootResources(); resources && resources->bundleMgr) {
                // Filed under its object's id now: the pool's InitMono sets
                // the same id only after this request completes.
                object->instanceId(object->gameObject()->GetInstanceID());
                // This shared pointer shares ownership with the AudioMono while pointing at its
                // IInstanceAsset side, so no second owner is created for the same object.
                resources->bundleMgr->CachInstance(
                    resKey, std::shared_ptr<IInstanceAsset>(object->shared_from_this(), object));
            }
            // The clip may be null after a failed load; the object is still delivered, with an
            // empty clip.
            source->SetClip(std::move(clip));
            done(object, false);
        };
        if (Sources().loadAudioClip)
            Sources().loadAudioClip(resKey, arrived);
        else if (ResManager* resources = RootResources())
            resources->LoadAudioClip(
                resKey, LoadType::Asyn,
                [arrived](std::shared_ptr<Engine::AudioClip> clip, float) { arrived(clip); });
        else
            arrived(nullptr);
    });
}

// The pool key is the local path, not the URL. The first URL and md5 registered for a path stay in
// its factory, and later calls for that path change nothing.
void AudioManager::AddMixWebPool(const std::string& url, const std::string& md5,
                                 const std::string& localPath) {
    if (webPoolAudios->IsExsit(localPath))
        return;
    webPoolAudios->Add(localPath, [this, url, md5, localPath](std::function<void(AudioMono*, bool)> done) {
        AudioMono* mono = MakeCopy("", true);
        if (!mono) {
            done(nullptr, true);
            return;
        }
        mono->isWeb = true;
        mono->size(0.1f);
        Engine::Ref<AudioMono> made(mono);
        auto arrived = [made, url, done](std::shared_ptr<Engine::AudioClip> clip) {
            AudioMono* object = made.Get();
            if (!object) {
                done(nullptr, true);
                return;
            }
            Engine::AudioSource* source = object->audioSource.Get();
            if (!source) {
                Engine::Logger::Instance().Error("sound " + url + ": the sound template has no audio source");
                Engine::Object::Destroy(object->gameObject());
                done(nullptr, true);
                return;
            }
            source->SetClip(std::move(clip));
            source->playOnAwake = false;
            // The cache files the object under the URL without its version part, so different
            // versions of one address share a key.
            if (Sources().cachWebInstance)
                Sources().cachWebInstance(UtilTool::RemoveVersion(url), object);
            else if (WebTextrueMgr* cache = WebTextrueMgr::Current())
                cache->CachInstance(UtilTool::RemoveVersion(url), object->gameObject(), true);
            done(object, true);
        };
        // Three sources in order of preference: the hook, the web content cache if one exists,
        // then the direct download.
        if (Sources().loadWebAudioClip)
            Sources().loadWebAudioClip(url, md5, localPath, arrived);
        else if (WebTextrueMgr* cache = WebTextrueMgr::Current())
            LoadThroughWebCache(*cache, url, md5, localPath, arrived);
        else
            DownloadAudioClip(url, md5, localPath, arrived);
    });
}

// After disposal, or once the parent is gone, the callback gets null at once, so a caller waiting
// for a sound is still answered. The key must have been registered through AddMixPool first.
void AudioManager::Pop(const std::string& resKey, Engine::Transform* under, MonoCallback callback) {
    if (disposed_ || !parent) {
        if (callback)
            callback(nullptr);
        return;
    }
    poolAudios->PutOut(resKey, under, std::move(callback), false);
}

void AudioManager::PopWeb(const std::string& resKey, Engine::Transform* under, MonoCallback callback) {
    if (disposed_ || !parent) {
        if (callback)
            callback(nullptr);
        return;
    }
    webPoolAudios->PutOut(resKey, under, std::move(callback), true);
}

// The object must go back to the pool it came from. Recycle and StopSound choose between push and
// PushWeb by whether the sound is a web one.
void AudioManager::push(AudioMono* mono) {
    poolAudios->PutIn(mono, nullptr, false);
}
void AudioManager::PushWeb(AudioMono* mono) {
    webPoolAudios->PutIn(mono, nullptr, true);
}

void AudioManager::Check() {
    webPoolAudios->Check();
    poolAudios->Check();
}

void AudioManager::PlayClickSound(const std::string& soundKey) {
    PlaySound(soundKey, false, nullptr, nullptr, false);
}

// At volume 0 nothing is loaded or played: callback gets null and completeCllback is not called.
// Otherwise callback runs after playback has been started, possibly much later if the clip must
// load first.
void AudioManager::PlaySound(const std::string& soundKey, bool loop, MonoCallback callback,
                             MonoCallback completeCllback, bool isBgm) {
    const float vol = isBgm ? getMusicVol() : getAudioVol();
    if (vol <= 0) {
        if (callback)
            callback(nullptr);
        return;
    }
    AddMixPool(soundKey, false);
    Pop(soundKey, parent.Get(), [this, loop, callback, completeCllback, isBgm](AudioMono* mono) {
        if (mono) {
            Engine::Ref<AudioMono> ref(mono);
            std::function<void()> complete;
            // The completion handler looks the object up when the sound ends, so it passes null if
            // the object has been destroyed by then.
            if (completeCllback)
                complete = [ref, completeCllback] { completeCllback(ref.Get()); };
            PlayAudioSound(mono, loop, complete, isBgm, PlayAudioEffect::None, 0, "", 0);
        }
        // Starting the sound may already have ended the object's life, so it is tested again
        // before being handed to the caller.
        if (callback)
            callback(mono && mono->IsAlive() ? mono : nullptr);
    });
}

void AudioManager::Recycle(AudioMono* mono, bool web, bool isBgm) {
    if (web)
        PushWeb(mono);
    else
        push(mono);
    Engine::Ref<AudioMono>& current = isBgm ? playingBGM : playingAudio;
    // The slot is cleared only if it still holds this object. If A plays and B starts after it,
    // the slot holds B, and recycling A leaves B reachable for volume changes and stops.
    if (current.Get() == mono)
        current.Reset();
}

// Both handlers are set before playback starts, so they are in place even if the sound ends within
// the PlaySound call.
void AudioManager::PlayAudioSound(AudioMono* audioMono, bool loop, std::function<void()> completeCllback,
                                  bool isBgm, PlayAudioEffect effectType, int32_t loopNum,
                                  const std::string& groupName, float duration) {
    if (!audioMono || audioMono->IsDispos() || !audioMono->IsAlive())
        return;
    audioMono->groupName = groupName;
    audioMono->onComplete = std::move(completeCllback);
    Engine::Ref<AudioMono> ref(audioMono);
    // This handler is stored on the very object it returns to the pool, so it holds a Ref and
    // looks the object up at the moment of recycling.
    audioMono->onRecycle = [this, ref, isBgm] {
        if (AudioMono* mono = ref.Get())
            Recycle(mono, mono->isWeb, isBgm);
    };
    // A negative result means the group has no volume of its own. With sound volume 0.8, a group
    // set to 0.3 plays at 0.3, a group set to 0 plays silent, and an unset group plays at 0.8.
    float vol = GetGroupVol(groupName);
    if (vol < 0)
        vol = isBgm ? getMusicVol() : getAudioVol();
    audioMono->PlaySound(vol, loop, effectType, loopNum, duration);
    // The slot is filled only if the object survived the start, and it replaces whatever sound was
    // there without stopping it.
    if (ref.Get())
        (isBgm ? playingBGM : playingAudio) = ref;
}

// Follows the same course as PlaySound with the web pool, but does not return early at volume 0:
// the clip is still fetched and started silently. Group volumes are not looked up here.
void AudioManager::PlayWebSound(const std::string& url, const std::string& md5, const std::string& localPath,
                                bool loop, MonoCallback callback, MonoCallback finishCallback, bool isBgm,
                                PlayAudioEffect effectType, int32_t loopNum, float duration) {
    AddMixWebPool(url, md5, localPath);
    PopWeb(localPath, parent.Get(),
           [this, loop, callback, finishCallback, isBgm, effectType, loopNum, duration](AudioMono* mono) {
               if (mono) {
                   Engine::Ref<AudioMono> ref(mono);
                   mono->onComplete = [ref, finishCallback] {
                       if (finishCallback)
                           finishCallback(ref.Get());
                   };
                   mono->onRecycle = [this, ref, isBgm] {
                       if (AudioMono* m = ref.Get())
                           Recycle(m, true, isBgm);
                   };
                   const float vol = isBgm ? getMusicVol() : getAudioVol();
                   mono->PlaySound(vol, loop, effectType, loopNum, duration);
                   if (ref.Get())
                       (isBgm ? playingBGM : playingAudio) = ref;
               }
               if (callback)
                   callback(mono && mono->IsAlive() ? mono : nullptr);
           });
}

// Covers the packaged pool only; sounds from the web pool go on playing.
void AudioManager::StopAllSounds() {
    for (auto& [key, list] : poolAudios->lisRegs) {
        // The loop walks a copy, so it stays valid if returning or stopping an object changes the
        // pool's own list.
        const std::vector<Engine::Ref<AudioMono>> snapshot = list;
        for (const Engine::Ref<AudioMono>& ref : snapshot) {
            AudioMono* mono = ref.Get();
            if (!mono || !mono->IsUsed())
                continue;
            poolAudios->PutIn(mono, nullptr, false);
            mono->Stop(false, PlayAudioEffect::None);
        }
    }
}

// A sound with a recycle handler is stopped through Stop, leaving its return to that handler. One
// without a handler goes straight back to its pool, and then complete and effectType have no
// effect. Null, destroyed and unused objects are ignored.
void AudioManager::StopSound(AudioMono* sound, bool complete, PlayAudioEffect effectType) {
    if (!sound || !sound->IsAlive() || !sound->IsUsed())
        return;
    if (sound->onRecycle) {
        sound->Stop(complete, effectType);
    } else if (sound->isWeb) {
        PushWeb(sound);
    } else {
        push(sound);
    }
}

void AudioManager::StopPlayingSound(bool isBgm) {
    StopSound(isBgm ? playingBGM.Get() : playingAudio.Get(), false, PlayAudioEffect::None);
}

void AudioManager::StopWebSound(AudioMono* sound, bool complete) {
    if (sound && sound->IsAlive())
        sound->Stop(complete, PlayAudioEffect::None);
}

// Web and packaged sounds share the slots, so this acts on the latest sound of either kind.
void AudioManager::StopPlayingWebSound(bool isBgm) {
    StopWebSound(isBgm ? playingBGM.Get() : playingAudio.Get(), false);
}

// -1 stands for no own volume, both for an empty name and for a group that was not set.
float AudioManager::GetGroupVol(const std::string& groupName) const {
    if (groupName.empty())
        return -1;
    auto it = groupVol.find(groupName);
    return it == groupVol.end() ? -1 : it->second;
}

// Changes the stored value and the two current sounds at once; other sounds of the group pick it
// up when they are next played. For example, 0.3 sets a matching current sound to 0.3, and NaN
// afterwards returns it to the general sound or music volume.
void AudioManager::SetGroupVol(const std::string& groupName, float vol) {
    if (groupName.empty())
        return;
    // What is not a finite number leaves the group without a volume of its
    // own, so its sounds follow the sound or music volume.
    if (!std::isfinite(vol)) {
        groupVol.erase(groupName);
        vol = -1;
    } else {
        groupVol[groupName] = vol;
    }
    // The group name is optional on a sound, so its presence is tested before it is compared.
    auto apply = [&](AudioMono* mono, float fallback) {
        if (!mono || !mono->audioSource || !mono->groupName || *mono->groupName != groupName)
            return;
        mono->audioSource.Get()->volume = vol < 0 ? fallback : vol;
    };
    apply(playingAudio.Get(), getAudioVol());
    apply(playingBGM.Get(), getMusicVol());
}

void AudioManager::Dispos() {
    // Set before the pools are emptied, so that a callback running during their disposal cannot
    // pop a new object.
    disposed_ = true;
    poolAudios->Dispos();
    // The downloaded pool's objects were under the same parent: drop its
    // tables so nothing destroyed is ever handed out again.
    webPoolAudios->Dispos();
}

// The height is read once here, and each pass of the loop compares against this stored value.
PlayButtonClip::PlayButtonClip() : height(Engine::Screen::Height()) {}

// Plays while the button is at or below the top edge of the screen and stops when it rises above
// it. With a height of 1080, y = 1081 stops the sound and y = 1080 plays it.
void PlayButtonClip::PlayButtonClipLoop() {
    AudioManager* manager = RootAudioManager();
    // The view manager's UI camera; the main camera until one is set.
    ViewManagerFace& views = ViewManagerFace::Current();
    Engine::Camera* camera = views.viewCamera ? views.viewCamera.Get() : Engine::Camera::main();
    if (!manager || !camera || !transform())
        return;
    const Engine::Vector3 screen = camera->WorldToScreenPoint(transform()->Position());
    if (screen.y > static_cast<float>(height)) {
        // isDis remembers that the button was in view on the last pass, so the stop is issued once
        // on leaving and not on every pass above the edge.
        if (isDis) {
            isDis = false;
            manager->StopSound(audiomono.Get(), false, PlayAudioEffect::None);
        }
        return;
    }
    isDis = true;
    // Once the object is held, it is played again directly, without another trip through the pool.
    if (AudioMono* mono = audiomono.Get()) {
        mono->PlaySound(1, false, PlayAudioEffect::None, 0, 0);
        return;
    }
    if (isLoad)
        return;
    // The button may be destroyed before the sound arrives, so the callback keeps a Ref to it and
    // does nothing if it is gone.
    Engine::Ref<PlayButtonClip> self(this);
    manager->PlaySound("Art.Hall_Clip.Home_Play", false, [self](AudioMono* mono) {
        if (PlayButtonClip* button = self.Get()) {
            button->audiomono = Engine::Ref<AudioMono>(mono);
            // Set once the request has completed, with or without a sound; from then on no further
            // request is made.
            button->isLoad = true;
        }
    });
}

void PlayStartAnimaClip::PlayStartClip() {
    if (AudioManager* manager = RootAudioManager())
        manager->PlaySound("Art.Hall_Clip.AppRun", false, nullptr);
}

// Null before the root exists and until its audio step has run, so each caller tests the result.
AudioManager* RootAudioManager() {
    GameCenter* root = GameCenter::Existing();
    return root ? root->mAudioManager.get() : nullptr;
}

// Registers the component types by name and queues creation of the manager for a later root stage.
// The manager therefore does not exist yet when this returns.
void InstallAudioIntoRoot() {
    Engine::ComponentType<AudioMono>("AudioMono")
        .Field("isWeb", &AudioMono::isWeb)
        .Field("volume", &AudioMono::volume);
    Engine::ComponentType<PlayButtonClip>("PlayButtonClip");
    Engine::ComponentType<PlayStartAnimaClip>("PlayStartAnimaClip");
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Audio.Manager", [](GameCenter& root) {
        // The pool object has to exist before the manager, which takes its transform as the parent
        // of the sounds. The template is assigned right after construction, since MakeCopy yields
        // nothing without it.
        Engine::GameObject* pool = Engine::GameObject::Create("AudioPool");
        pool->transform()->SetParent(root.transform(), false);
        pool->transform()->SetLocalPosition({0, 0, 0});
        root.mAudioManager = std::make_shared<AudioManager>(pool->transform());
        root.mAudioManager->audioSource = root.audioSource;
    });
    // The scene switcher's pool check reaches the root's sound manager.
    AudioManagerCheck().poolCheck = [] {
        if (AudioManager* manager = RootAudioManager())
            manager->Check();
    };
}

}  // namespace TesselFrameWork
