// The script callbacks of the web cache's payloads, adapted to the cache's
// own callbacks (the web cache's binding and the resource manager's web
// loads share them). Texts and file lists travel through callback types that
// cannot carry nil: a text that could not be loaded arrives as "" and a pack
// that is not one (or was given up) as an empty list; byte arrays and objects
// arrive as nil.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/runtime/Json.h"
#include "platform/binding/AnyValue.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork::WebCallbacks {
using SpriteCb = std::function<void(const std::shared_ptr<Engine::Sprite>&)>;
using TextureCb = std::function<void(const std::shared_ptr<Engine::Texture2D>&)>;
using TextCb = std::function<void(const std::string&)>;
using TextAssetCb = std::function<void(const std::shared_ptr<Engine::TextAsset>&)>;
using BytesCb = std::function<void(const std::optional<std::vector<uint8_t>>&)>;
using ObjectCb = std::function<void(const Engine::Binding::AnyValue&)>;
using AudioCb = std::function<void(const std::shared_ptr<Engine::AudioClip>&)>;
using ListCb = std::function<void(const std::vector<std::string>&)>;

inline WebTextrueMgr::SpriteCallback Adapt(SpriteCb cb) {
    return [cb](std::shared_ptr<Engine::Sprite> s) {
        if (cb)
            cb(s);
    };
}
inline WebTextrueMgr::TextureCallback Adapt(TextureCb cb) {
    return [cb](std::shared_ptr<Engine::Texture2D> t) {
        if (cb)
            cb(t);
    };
}
inline WebTextrueMgr::TextCallback Adapt(TextCb cb) {
    return [cb](std::optional<std::string> t) {
        if (cb)
            cb(t.value_or(std::string()));
    };
}
inline WebTextrueMgr::TextAssetCallback Adapt(TextAssetCb cb) {
    return [cb](std::shared_ptr<Engine::TextAsset> t) {
        if (cb)
            cb(t);
    };
}
inline WebTextrueMgr::BytesCallback Adapt(BytesCb cb) {
    return [cb](WebBytes b) {
        if (!cb)
            return;
        if (b)
            cb(*b);
        else
            cb(std::nullopt);
    };
}
inline WebTextrueMgr::JsonCallback Adapt(ObjectCb cb) {
    return [cb](WebJson json) {
        if (!cb)
            return;
        // The parsed data is an object handle the scripts keep and hand back.
        auto* data = const_cast<Spine::JsonValue*>(json.get());
        cb(Engine::Binding::AnyValue::Object(data, std::shared_ptr<void>(json, data)));
    };
}
inline WebTextrueMgr::AudioCallback Adapt(AudioCb cb) {
    return [cb](std::shared_ptr<Engine::AudioClip> c) {
        if (cb)
            cb(c);
    };
}

inline std::function<void(std::optional<std::vector<std::string>>)> AdaptList(ListCb cb) {
    return [cb](std::optional<std::vector<std::string>> list) {
        if (cb)
            cb(list.value_or(std::vector<std::string>{}));
    };
}

}  // namespace TesselFrameWork::WebCallbacks
