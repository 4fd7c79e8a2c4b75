// The plain records that describe what a story character is made of: one
// character (SkeletonParams), one skin, one extra animation, one part colour,
// one downloadable file. Scripts build and read them field by field; the
// framework only hands them between script functions. Every field starts at
// zero, false or nil (none).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/binding/Reference.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork {
namespace SpineInterface {

struct ResourceFile {
    std::optional<std::string> path;
    std::optional<std::string> md5;
    int32_t size = 0;
};

using ResourceFiles = std::optional<std::vector<std::shared_ptr<ResourceFile>>>;

struct AtlasParams {
    std::optional<std::string> sign;
    ResourceFiles atlas_zip;
    int32_t costume_suit_id = 0;
    int32_t role_id = 0;
};

struct SkinParams {
    int32_t id = 0;
    std::optional<std::string> turn;
    int32_t type = 0;
    ResourceFiles resource_list;
    std::shared_ptr<ResourceFile> resource_zip;
    Engine::Binding::ScriptTable skeleton;
    bool load_atlas = false;
};

struct AnimationParams {
    int32_t id = 0;
    std::optional<std::string> turn;
    std::optional<std::string> version;
    ResourceFiles resource_list;
    std::shared_ptr<ResourceFile> resource_zip;
};

struct ColorParams {
    int32_t resource_color_id = 0;
    std::optional<std::string> color;
    int32_t part_type = 0;
};

struct SkeletonParams {
    int32_t role_id = 0;
    std::optional<std::string> turn;
    Engine::Ref<Engine::Transform> parent;
    Engine::Vector3 pos{0, 0, 0};
    int32_t body_model = 0;
    int32_t roleMap = 0;
    ResourceFiles resource_list;
    std::shared_ptr<ResourceFile> resource_zip;
    std::optional<std::vector<std::shared_ptr<SkinParams>>> skins;
    std::optional<std::vector<std::shared_ptr<ColorParams>>> colors;
    bool is_change = false;
    int32_t maxAtlasSize = 0;
    int32_t identity = 0;
    bool is_binding = false;
    int32_t suit_id = 0;
    std::shared_ptr<AtlasParams> atlas;
};

}  // namespace SpineInterface
}  // namespace TesselFrameWork
