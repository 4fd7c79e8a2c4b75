// The web cache's entries: one record per payload loaded from a downloaded or
// packaged file, shared by reference between the cache's tables and the
// characters that draw with it. Six kinds share IWebData: textures (and
// sprites with their texture), audio clips with the scene objects that play
// them, texts, text assets, parsed JSON and byte arrays. An entry carries its
// payload, its estimate in MB, a keep weight (0..100), an unload level
// (textures 1, audio 9, the rest 10), two reference counters that the cache
// keeps, and the scene and view current when it was made. It decides by
// itself whether it may be dropped, what a release frees and how its weight
// moves when an unload pass keeps it. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/runtime/Json.h"
#include "core/pool/IAsset.h"
#include "resources/loading/SharedLoadingState.h"

namespace Engine {
class AudioClip;
class GameObject;
class Sprite;
class TextAsset;
class Texture;
class Texture2D;
}  // namespace Engine

namespace TesselFrameWork {

// A payload member a kind does not store, or an instance operation of a kind
// that keeps no instances.
class NotImplementedError : public std::logic_error {
  public:
    explicit NotImplementedError(const std::string& what) : std::logic_error(what) {}
};

// WebBytes and WebJson: resources/loading/SharedLoadingState.h.

class IWebData {
  public:
    virtual ~IWebData() = default;

    virtual float memory() const = 0;
    virtual void memory(float megabytes) = 0;
    // The unload pass's step; returns the MB freed (0 when it kept the entry).
    virtual float Unload() = 0;
    virtual const std::string& GetModel() const = 0;
    // The view state current when it was made (texture and audio entries), else none.
    virtual std::optional<std::string> GetView() const = 0;
    // Releases the payload whatever the counters say; returns the MB freed.
    virtual float Dispos() = 0;
    virtual bool unloadable() const = 0;
    virtual void unloadable(bool flag) = 0;
    virtual bool disposable() const = 0;
    virtual void disposable(bool flag) = 0;
    virtual uint8_t weight() const = 0;
    virtual void weight(int value) = 0;
    virtual uint8_t level() const = 0;
    virtual void level(uint8_t value) = 0;
    virtual int32_t quote() const = 0;
    virtual void quote(int32_t value) = 0;
    virtual int32_t totalQuote() const = 0;
    virtual void totalQuote(int32_t value) = 0;

    // Payload members; a kind that does not store one throws NotImplementedError.
    virtual std::shared_ptr<Engine::TextAsset> textAsset() const = 0;
    virtual void textAsset(std::shared_ptr<Engine::TextAsset> value) = 0;
    virtual WebJson jsonData() const = 0;
    virtual void jsonData(WebJson value) = 0;
    virtual WebBytes bytesData() const = 0;
    virtual void bytesData(WebBytes value) = 0;
    virtual const std::optional<std::string>& text() const = 0;
    virtual void text(std::optional<std::string> value) = 0;
    // Not const: reading a texture entry's texture moves its scene and view to the current ones.
    virtual std::shared_ptr<Engine::Texture> texture() = 0;
    virtual void texture(std::shared_ptr<Engine::Texture> value) = 0;
    virtual std::shared_ptr<Engine::Sprite> sp() const = 0;
    virtual void sp(std::shared_ptr<Engine::Sprite> value) = 0;
    virtual std::shared_ptr<Engine::AudioClip> audioClip() const = 0;
    virtual void audioClip(std::shared_ptr<Engine::AudioClip> value) = 0;

    virtual const std::string& Path() const = 0;
    virtual void Path(std::string value) = 0;

    // Scene instances of the payload (audio entries only).
    virtual std::shared_ptr<IInstanceAsset> CachInstance(const std::string& path, int32_t instanceID,
                                                         Engine::GameObject* object) = 0;
    virtual void CachInstance(const std::string& path, std::shared_ptr<IInstanceAsset> asset) = 0;
    virtual std::shared_ptr<IInstanceAsset> GetInstanceById(const std::string& path, int32_t instanceId) = 0;

    // The payload is gone.
    virtual bool IsDestroy() = 0;
};

using WebDataPtr = std::shared_ptr<IWebData>;

// What the kinds share: the common fields and the failing payload members.
class WebDataBase : public IWebData {
  public:
    float memory() const override { return size; }
    void memory(float megabytes) override { size = megabytes; }
    const std::string& GetModel() const override { return model; }
    std::optional<std::string> GetView() const override { return std::nullopt; }
    bool unloadable() const override { return _disposable; }
    void unloadable(bool flag) override { _disposable = flag; }
    bool disposable() const override { return _disposable && _quote <= 0; }
    void disposable(bool flag) override { _disposable = flag; }
    uint8_t weight() const override { return _weight; }
    // 100 or more stores 100; anything else as it is (below 0 stores 0).
    void weight(int value) override;
    uint8_t level() const override { return _level; }
    void level(uint8_t value) override { _level = value; }
    int32_t quote() const override { return _quote; }
    void quote(int32_t value) override { _quote = value; }
    int32_t totalQuote() const override { return _totalQuote; }
    void totalQuote(int32_t value) override { _totalQuote = value; }
    const std::string& Path() const override { return mypath; }
    void Path(std::string value) override { mypath = std::move(value); }

    std::shared_ptr<Engine::TextAsset> textAsset() const override { Missing("textAsset"); }
    void textAsset(std::shared_ptr<Engine::TextAsset>) override { Missing("textAsset"); }
    WebJson jsonData() const override { return json_; }
    void jsonData(WebJson value) override { json_ = std::move(value); }
    WebBytes bytesData() const override { return bytes_; }
    void bytesData(WebBytes value) override { bytes_ = std::move(value); }
    const std::optional<std::string>& text() const override { return text_; }
    void text(std::optional<std::string> value) override { text_ = std::move(value); }
    std::shared_ptr<Engine::Texture> texture() override { Missing("texture"); }
    void texture(std::shared_ptr<Engine::Texture>) override { Missing("texture"); }
    std::shared_ptr<Engine::Sprite> sp() const override { return sprite_; }
    void sp(std::shared_ptr<Engine::Sprite> value) override { sprite_ = std::move(value); }
    std::shared_ptr<Engine::AudioClip> audioClip() const override { Missing("audioClip"); }
    void audioClip(std::shared_ptr<Engine::AudioClip>) override { Missing("audioClip"); }

    std::shared_ptr<IInstanceAsset> CachInstance(const std::string&, int32_t, Engine::GameObject*) override {
        Missing("CachInstance");
    }
    void CachInstance(const std::string&, std::shared_ptr<IInstanceAsset>) override {
        Missing("CachInstance");
    }
    std::shared_ptr<IInstanceAsset> GetInstanceById(const std::string&, int32_t) override {
        Missing("GetInstanceById");
    }

  protected:
    // Weight 100, quote 0, flag set, `model` the current scene.
    WebDataBase(std::string path, float size, uint8_t level);
    [[noreturn]] void Missing(const char* member) const;
    virtual const char* KindName() const = 0;

    uint8_t _weight = 100;
    int32_t _totalQuote = 0;
    int32_t _quote = 0;
    std::string mypath;
    float size = 0;
    std::string model;
    bool _disposable = true;
    uint8_t _level = 10;
    std::optional<std::string> text_;
    std::shared_ptr<Engine::Sprite> sprite_;
    WebJson json_;
    WebBytes bytes_;
};

// A texture, or a sprite with its texture.
class WebTexData final : public WebDataBase {
  public:
    explicit WebTexData(std::string path, float size = 0);
    std::optional<std::string> GetView() const override { return view; }
    // 1..99 as they are; 0, below 0 and 100 or more store 100.
    void weight(int value) override;
    // 100 while the estimate is below 0.2 MB.
    uint8_t weight() const override;
    std::shared_ptr<Engine::Texture> texture() override;
    void texture(std::shared_ptr<Engine::Texture> value) override { _texture = std::move(value); }
    float Unload() override;
    float Dispos() override;
    bool IsDestroy() override;
    // Outside the interface; cleared at creation and not used.
    std::shared_ptr<std::vector<uint8_t>> stream;
    std::optional<std::string> view;

  protected:
    const char* KindName() const override { return "WebTexData"; }

  private:
    std::shared_ptr<Engine::Texture> _texture;
};

// An audio clip and the scene objects that play it, by instance id.
class WebAudioData final : public WebDataBase {
  public:
    explicit WebAudioData(std::string path, float size = 0);
    std::optional<std::string> GetView() const override { return view; }
    std::shared_ptr<Engine::AudioClip> audioClip() const override { return _audioClip; }
    void audioClip(std::shared_ptr<Engine::AudioClip> value) override { _audioClip = std::move(value); }
    // False while the flag is clear; else true when every cited instance is disposable.
    bool disposable() const override;
    void disposable(bool flag) override { _disposable = flag; }
    float Unload() override;
    float Dispos() override;
    bool IsDestroy() override;
    std::shared_ptr<IInstanceAsset> CachInstance(const std::string& path, int32_t instanceID,
                                                 Engine::GameObject* object) override;
    void CachInstance(const std::string& path, std::shared_ptr<IInstanceAsset> asset) override;
    std::shared_ptr<IInstanceAsset> GetInstanceById(const std::string& path, int32_t instanceId) override;

    std::map<int32_t, std::shared_ptr<IInstanceAsset>> citedInstanceAssets;
    std::optional<std::string> view;

  protected:
    const char* KindName() const override { return "WebAudioData"; }

  private:
    std::shared_ptr<Engine::AudioClip> _audioClip;
};

// The four plain kinds: a text asset, a text, parsed JSON, bytes.
class WebTextAssetData : public WebDataBase {
  public:
    explicit WebTextAssetData(std::string path, float size = 0);
    std::shared_ptr<Engine::TextAsset> textAsset() const override { return _textAsset; }
    void textAsset(std::shared_ptr<Engine::TextAsset> value) override { _textAsset = std::move(value); }
    // Never frees: only Dispos does.
    float Unload() override { return 0; }
    float Dispos() override;
    bool IsDestroy() override;

  protected:
    const char* KindName() const override { return "WebTextAssetData"; }
    std::shared_ptr<Engine::TextAsset> _textAsset;
};

class WebTextData : public WebTextAssetData {
  public:
    explicit WebTextData(std::string path, float size = 0);
    float Unload() override;
    bool IsDestroy() override { return !text_.has_value(); }

  protected:
    const char* KindName() const override { return "WebTextData"; }
};

class WebJsonData final : public WebTextData {
  public:
    explicit WebJsonData(std::string path, float size = 0) : WebTextData(std::move(path), size) {}
    float Dispos() override;
    bool IsDestroy() override { return json_ == nullptr; }

  protected:
    const char* KindName() const override { return "WebJsonData"; }
};

class WebByteData final : public WebTextData {
  public:
    explicit WebByteData(std::string path, float size = 0) : WebTextData(std::move(path), size) {}
    float Unload() override;
    float Dispos() override;
    bool IsDestroy() override { return bytes_ == nullptr; }

  protected:
    const char* KindName() const override { return "WebByteData"; }
};

// Scene and view the entries record (the scene switcher's map name, the view manager's state).
std::string CurrentSceneName();
std::optional<std::string> CurrentViewName();

}  // namespace TesselFrameWork
