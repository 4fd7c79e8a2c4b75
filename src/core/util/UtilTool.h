// Static utilities: the directory and path scheme of the app's files, the
// platform folder names, file-name operations and the removal of version
// tags, network reachability, image URLs scaled by the quality tiers, the
// user id kept in the key-value settings and localised texts from the scripts.
//
// Main thread only (RemoveVersion's cache has no lock), except the path
// properties, which any thread may read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace Engine {
class Animator;
class Canvas;
class GameObject;
class ParticleSystemRenderer;
class Sprite;
class SpriteRenderer;
class Texture;
class Texture2D;
class Transform;
namespace UI {
class CanvasText;
class Dropdown;
class Image;
class InputField;
class RawImage;
class Toggle;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {

class UtilTool {
  public:
    // Query prefix of scaled image URLs; scripts may replace it.
    static std::string& UrlImgStr();

    // Paths and platform names.
    static std::string AppAssetPath();
    static std::string DefaultAssetPath() { return AppAssetPath(); }
    static std::string AppExePath();
    static std::string ConfigFilePath();
    static std::string AppStreamingAssetsPath();
    static std::string AppWWWPath();
    static std::string AppPlatform() { return "Android"; }
    static std::string ServerPlatform() { return "android"; }
    static std::string getRecordPath();
    static std::string CheckSuffix(const std::string& str, const std::string& suffix);
    static std::string GetLocalPath(const std::string& filePath, const std::string& suffix = "",
                                    bool output = false, bool appPath = false);
    static std::string GetTempLocalPath(const std::string& filePath, const std::string& suffix = "",
                                        bool output = false, bool appPath = false);
    static std::string GetWebABPath(const std::string& filePath, const std::string& suffix = "",
                                    bool output = false);
    static std::string GetLocalABPath(const std::string& groupName, const std::string& abName,
                                      const std::string& suffix = "");
    static std::string GetTempLocalABPath(const std::string& groupName, const std::string& abName,
                                          const std::string& suffix = "");
    // Creates the log folder; the file name carries the local hour.
    static std::string GetSaveErrorLogFilePath();

    // File names and texts.
    static std::string RemoveVersion(const std::string& str);
    static std::string GetFileName(std::string_view path);
    static std::string GetExtension(std::string_view path);
    static std::string GetFileNameWithoutExtension(std::string_view path);
    static std::string GetDirectoryName(std::string_view path);
    static std::string GetUnescapeStr(const std::string& str);
    static bool StringContains(std::string_view self, std::string_view target);
    static bool StringStartsWith(std::string_view self, std::string_view target);

    // Platform and network facts.
    static bool isIos();
    static bool IsIpad() { return false; }
    // Whether the active scene's name equals levelName.
    static bool IsRunLevel(const std::string& levelName);
    static bool netWorkReachable();
    static bool isWifi();
    static int32_t GetNetworkState();

    // Image URLs scaled by the device and download tiers.
    static std::string GetScaleUrl(const std::string& url);
    static std::string GetScaleUrlWidth(const std::string& url, int32_t width);
    static std::string GetScaleUrlHeight(const std::string& url, int32_t height);
    static std::string GetScaleUrlWidthHeight(const std::string& url, int32_t width, int32_t height);
    static int32_t GetImageScale();

    // Identity: the user id in the key-value settings under "uuid".
    static constexpr const char* UUID_KEY = "uuid";
    static void SaveUUIDToLocal(const std::string& uuid);
    static std::string GetUUIDToLocal();

    // The current language key ("en-US"): the language manager's when it
    // has one; SetLanguageKeySource replaces it (a seam for tests).
    static std::string GetLanguageKey();
    static void SetLanguageKeySource(std::function<std::string()> source);
    // The text of a language key in the current language: the language
    // manager's, else the key itself; SetLanguageTextSource replaces it (a
    // seam for tests).
    static std::string GetLanguage(const std::string& key_name);
    // The language text of the key, or `fallback` when the pack has none
    // (an empty text, or one that still holds the key).
    static std::string GetLanguageOr(const std::string& key_name, const std::string& fallback);
    static void SetLanguageTextSource(std::function<std::string(const std::string&)> source);

    // The feedback page: the feedback web base + url + "?" + the pairs appid,
    // channel, language, from, devicePlatform, uuid, deviceName, version, did,
    // package-name, contextTitle, caseType, values inserted as they are.
    static std::string FeedbackURL(const std::string& url, const std::string& uuid, const std::string& from,
                                   const std::string& case_scene_type, const std::string& contextTitle);
    // Logs the page's URL and opens it with the system's URL opener.
    static void OpenFeedbackURL(const std::string& url, const std::string& uuid, const std::string& from,
                                const std::string& case_scene_type, const std::string& contextTitle);

    // ---- Operations on scene objects (UtilToolScene.cpp). Main thread. ----
    // Plays every particle system on active objects under `parent` at `speed`
    // (0 counts as 1); the longest duration + start-lifetime multiplier over
    // the speed, 0 without systems.
    static double PlayParticleSystem(Engine::Transform* parent, float speed);
    static void SetParticleState(Engine::GameObject* obj, bool enable);
    static void SetParticleMaxCount(Engine::GameObject* obj, int32_t count);
    static void SetParticleRate(Engine::ParticleSystemRenderer* psr, float rate);
    static void GetParticleSystemRenderer(Engine::ParticleSystemRenderer* psr, std::string& layerName,
                                          int32_t& order);
    static void SetParticleSystemRenderer(Engine::ParticleSystemRenderer* psr, int32_t order,
                                          const std::string& layerName);
    static void SetParticleSystemShapeScale(Engine::Transform* transform, float x, float y, float z);
    static Engine::Vector3 GetParticleSystemShapeScale(Engine::Transform* transform);
    // The legacy animation's state `name` at `speed`, played; its length. An
    // object without the state or the component raises an error.
    static float PlayAnimation(Engine::Transform* trans, const std::string& name, float speed = 0.4f);
    static void AnimatorIsFinish(Engine::Animator* anim, const std::string& name,
                                 const std::function<void(float)>& success);
    static void SetAnimatorRate(Engine::Animator* ani, float rate);
    static void SetSpriteRate(Engine::SpriteRenderer* sp, float rate);
    static void SetSpriteRenderShader(Engine::SpriteRenderer* spriteRender, const std::string& shaderName);
    static void SetTextureWrapMode(Engine::Texture* t, int32_t mode);
    static void SetFrame(int32_t frame);
    static void SetMultiTouch(bool enable);
    static void PhoneVibrate();

    // Textures. A readable RGBA32 copy (null `texture`: std::invalid_argument
    // naming "texture"); a width × height copy blurred `iter` times (sizes of
    // 0 or less: std::invalid_argument); a sprite over a square mask of side
    // `width`, pivot at the centre.
    static std::shared_ptr<Engine::Texture2D> TextureToTextTure2D(Engine::Texture* texture);
    static std::shared_ptr<Engine::Texture2D> CreateBlurMask(Engine::Texture* tex, int32_t width = 8,
                                                             int32_t height = 8, int32_t iter = 3);
    static std::shared_ptr<Engine::Sprite> CreateBlurSprite(Engine::Texture* tex, int32_t width = 8,
                                                            int32_t height = 8, int32_t iter = 3);
    // A 2048 × 2048 PNG of the character under `spine` at folder/name.png.
    // `name` must be one path segment (no "..", separators or absolute
    // parts): anything else writes nothing and logs. False when nothing was written.
    static bool TakeRolePicture(const std::string& folder, const std::string& name, Engine::Transform* spine);
    // Copies each file into folder/name (made when missing) under its own file
    // name; names that are not one plain segment are refused and logged.
    // The number of files copied.
    static int SaveSceneImage(const std::string& folder, const std::string& name,
                              const std::vector<std::string>& images);

    // An HTML colour text ("#RRGGBB[AA]", "#RGB[A]", names); transparent black otherwise.
    static Engine::Color ColorFromString(const std::string& data);

    // UI widgets and texts. A missing object raises std::invalid_argument.
    static void SetImageColor(Engine::UI::Image* _image, Engine::Color _color);
    static void SetRawImageColor(Engine::UI::RawImage* _rawImage, Engine::Color _color);
    // The reference resolution of the canvas's scaler (a canvas without one raises).
    static Engine::Vector2 GetCanvasResolution(Engine::Canvas* canvas);
    // The position of `tf` in the local space of the upper view canvas
    // (the viewCanvasUpper of the current view manager), seen through
    // that canvas's world camera; (0, 0) when there is no such canvas or the
    // point cannot be mapped.
    static Engine::Vector2 GetCanvasPos(Engine::Transform* tf);
    // The lines of the text's current layout.
    static int32_t GetTextLineCount(Engine::UI::CanvasText* text);
    // 0 overflow, 1 ellipsis, 2 masking, 3 truncate, 4 scroll rect, 5 page,
    // 6 linked; other numbers are refused with a warning.
    static void SetTextOverflowModes(Engine::UI::CanvasText* text, int32_t i);
    // Listeners added at run time (a null callback adds none); removing them
    // keeps the template's own listeners.
    static void ValueChangedAddListener(Engine::UI::Toggle* toggle,
                                        const std::function<void(bool)>& callback);
    static void ValueChangedRemoveAllListener(Engine::UI::Toggle* toggle);
    static void EndEditAddListener(Engine::UI::InputField* inputField,
                                   const std::function<void(const std::string&)>& callback);
    static void EndEditRemoveAllListener(Engine::UI::InputField* inputField);
    // Replaces the options by one text option per element, in order, and adds
    // a value-change listener calling `action` with the chosen index (earlier
    // listeners stay).
    static void InitDropDown(Engine::UI::Dropdown* dropDown, const std::vector<std::string>& str_array,
                             const std::function<void(int32_t)>& action);

    // The character or prop under (x, y) on the layer "Collider": kinds are
    // installed by the characters subsystem (AddPickKind). `index` picks among
    // them, highest drawing order first, modulo their count. type 0 and id 0
    // when nothing is there or the index is negative.
    static void PickObject(float x, float y, int32_t index, int32_t& type, int32_t& id);
    struct PickKind {
        int32_t kind = 0;  // 1 character, 2 prop
        // The component's object on or above `colliderObject` and its id; null when none.
        std::function<Engine::GameObject*(Engine::GameObject* colliderObject, int32_t& id)> find;
    };
    static void AddPickKind(PickKind kind);
    static void ClearPickKinds();

    // Pinch-face resource names: parts of the name of the folder holding the
    // last element of `path`, split at "_".
    static std::string GetPinchFaceResourceName(const std::string& path);
    static std::string GetPinchFaceResourceHuZiName(const std::string& path, std::string& groupID);
    static int32_t GetPinchFaceResourceColorType(const std::string& path);

    // RemoveVersion's cache, emptied when it holds more than this many entries.
    static constexpr std::size_t REMOVE_VERSION_CACHE_LIMIT = 500;
    static std::size_t RemoveVersionCacheSize();
};

}  // namespace TesselFrameWork
