/*
 * Implements how cached payloads age and are released. An unload pass calls Unload on an entry: if
 * its flag and counters or instances allow, the payload goes through Dispos and the size estimate
 * is returned; otherwise texture and audio entries lower their weight, faster outside their own
 * view. Dispos skips those checks and can be called directly. Engine objects may die while shared
 * pointers to them remain, so the code tests whether they are alive, not just for null.
 */
#include "webcache/WebData.h"

#include <algorithm>

#include "core/pool/RegenerantGameObject.h"
#include "core/script/ViewManagerFace.h"
#include "platform/archive/Asset.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace {

// A non-null pointer is not enough: DestroyImmediate ends the engine object while other holders
// still keep their shared pointers.
template <class T>
bool Live(const std::shared_ptr<T>& object) {
    return object && object->IsAlive();
}

template <class T>
void DestroyAsset(const std::shared_ptr<T>& object) {
    if (Live(object))
        Engine::Object::DestroyImmediate(object.get());
}

// Being a plain function, this overload wins over the template for text assets, which are unloaded
// instead of destroyed.
void DestroyAsset(const std::shared_ptr<Engine::TextAsset>& asset) {
    if (Live(asset))
        asset->Unload();
}

// The view manager's state against an entry's view; 20 inside its view, else 40.
int KeepStep(const std::optional<std::string>& view) {
    // Two absent views compare equal, so an entry made with no view state loses 20 while there is
    // still none.
    return CurrentViewName() == view ? 20 : 40;
}

}  // namespace

std::string CurrentSceneName() {
    const MapManagerFields* map = MapManagerFields::Current();
    return map ? map->mapName : std::string();
}

std::optional<std::string> CurrentViewName() {
    return ViewManagerFace::Current().viewStateName;
}

WebDataBase::WebDataBase(std::string path, float megabytes, uint8_t level)
    : mypath(std::move(path)), size(megabytes), model(CurrentSceneName()), _level(level) {}

void WebDataBase::weight(int value) {
    // Clamping comes before the narrowing cast; without it 300 would wrap to 44.
    _weight = static_cast<uint8_t>(std::clamp(value, 0, 100));
}

void WebDataBase::Missing(const char* member) const {
    // The message names the concrete kind, for example "WebTextData.texture is not implemented".
    // Since this never returns, the getters that call it need no return value.
    throw NotImplementedError(std::string(KindName()) + "." + member + " is not implemented");
}

// ---- WebTexData ----

WebTexData::WebTexData(std::string path, float megabytes) : WebDataBase(std::move(path), megabytes, 1) {
    text_ = std::string();
    view = CurrentViewName();
}

void WebTexData::weight(int value) {
    _weight = value >= 1 && value <= 99 ? static_cast<uint8_t>(value) : 100;
}

uint8_t WebTexData::weight() const {
    return size < 0.2f ? 100 : _weight;
}

std::shared_ptr<Engine::Texture> WebTexData::texture() {
    // Each read restamps the entry, so KeepStep later compares against the view of the last read,
    // not the one at creation.
    model = CurrentSceneName();
    view = CurrentViewName();
    return _texture;
}

float WebTexData::Unload() {
    if (_disposable && _quote <= 0)
        return Dispos();
    // Outside its view a 1 MB texture goes 100, 60, 20, and then -20, which the setter stores as
    // 100. Below 0.2 MB the getter answers 100, so each pass starts from 100 again.
    weight(static_cast<int>(weight()) - KeepStep(view));
    return 0;
}

float WebTexData::Dispos() {
    // Texture and sprite share one estimate, so size is returned once even when both are
    // destroyed.
    if (Live(_texture)) {
        DestroyAsset(_texture);
        _texture.reset();
        if (Live(sprite_)) {
            DestroyAsset(sprite_);
            sprite_.reset();
        }
        return size;
    }
    if (Live(sprite_)) {
        // With only a sprite stored, its texture is reached through it and so must be destroyed
        // first.
        DestroyAsset(sprite_->texture());
        DestroyAsset(sprite_);
        sprite_.reset();
        _texture.reset();
        return size;
    }
    return 0;
}

bool WebTexData::IsDestroy() {
    return !Live(_texture);
}

// ---- WebAudioData ----

WebAudioData::WebAudioData(std::string path, float megabytes) : WebDataBase(std::move(path), megabytes, 9) {
    text_ = std::string();
    view = CurrentViewName();
}

bool WebAudioData::disposable() const {
    if (!_disposable)
        return false;
    // The quote counter plays no part here; the instances decide. A null record does not block,
    // and an empty table allows disposal.
    return std::all_of(citedInstanceAssets.begin(), citedInstanceAssets.end(),
                       [](const auto& entry) { return !entry.second || entry.second->disposable(); });
}

float WebAudioData::Unload() {
    if (disposable())
        return Dispos();
    // Unlike a texture's weight, this one stops at 0: 100, 60, 20, 0 outside the view.
    weight(std::max(0, static_cast<int>(_weight) - KeepStep(view)));
    return 0;
}

float WebAudioData::Dispos() {
    float instances = 0;
    for (auto& [id, record] : citedInstanceAssets)
        if (record)
            instances += record->Destroy();
    citedInstanceAssets.clear();
    // A live clip answers with its own size alone; the instances' sum is returned only when the
    // clip was already gone.
    if (Live(_audioClip)) {
        DestroyAsset(_audioClip);
        _audioClip.reset();
        return size;
    }
    return instances;
}

bool WebAudioData::IsDestroy() {
    return !Live(_audioClip);
}

std::shared_ptr<IInstanceAsset> WebAudioData::CachInstance(const std::string&, int32_t instanceID,
                                                           Engine::GameObject* object) {
    auto found = citedInstanceAssets.find(instanceID);
    if (found != citedInstanceAssets.end() && found->second) {
        // A known id keeps its record and is pointed at the new object, so holders of that record
        // see the change.
        found->second->asset(object);
        return found->second;
    }
    auto record = std::make_shared<RegenerantGameObject>(object, size);
    record->instanceId(instanceID);
    citedInstanceAssets[instanceID] = record;
    return record;
}

void WebAudioData::CachInstance(const std::string&, std::shared_ptr<IInstanceAsset> asset) {
    // The id is read before the pointer is emptied, as std::move is only a cast until the
    // assignment runs.
    if (asset)
        citedInstanceAssets[asset->instanceId()] = std::move(asset);
}

std::shared_ptr<IInstanceAsset> WebAudioData::GetInstanceById(const std::string&, int32_t instanceId) {
    auto found = citedInstanceAssets.find(instanceId);
    return found == citedInstanceAssets.end() ? nullptr : found->second;
}

// ---- the plain kinds ----

WebTextAssetData::WebTextAssetData(std::string path, float megabytes)
    : WebDataBase(std::move(path), megabytes, 10) {
    text_ = std::string();
}

float WebTextAssetData::Dispos() {
    DestroyAsset(_textAsset);
    _textAsset.reset();
    text_.reset();
    return size;
}

bool WebTextAssetData::IsDestroy() {
    return !Live(_textAsset);
}

WebTextData::WebTextData(std::string path, float megabytes) : WebTextAssetData(std::move(path), megabytes) {
    // Undoes the empty text set by the base constructor; otherwise IsDestroy would report a
    // payload before a text is stored.
    text_.reset();
}

float WebTextData::Unload() {
    if (_disposable && _quote <= 0) {
        // Dispos is virtual, so for a JSON entry this same pass drops the parsed data. An entry
        // that is kept does not change its weight.
        Dispos();
        return size;
    }
    return 0;
}

float WebJsonData::Dispos() {
    DestroyAsset(_textAsset);
    _textAsset.reset();
    json_.reset();
    return size;
}

float WebByteData::Unload() {
    if (_disposable && _quote <= 0) {
        bytes_.reset();
        return size;
    }
    return 0;
}

float WebByteData::Dispos() {
    bytes_.reset();
    return size;
}

}  // namespace TesselFrameWork
