// Desk-side preparation of character content: static operations over source
// folders of skeleton exports, atlases and part pictures that produce the
// content tree under "resources/data". Skeleton texts are cut into a body
// model without animations and one piece per animation, skins are cut out of
// a skeleton, the bones a separately shipped skin needs are listed, the bone
// indices of a skin's weighted meshes are remapped to another model's bone
// order, atlases are checked and copied into the quality folders, and models
// and animations are written into the tree. Nothing in the running app calls
// these operations; the driver `tessel-content` chains them.
//
// The cuts work on the text, so every piece keeps its exact export text:
// member spans are found by a scanner that tracks nesting and strings, so a
// bone, slot or event named like an animation never moves a cut.
//
// Every file name made from content (a model name and turn, the last part of
// an animation name, an atlas name, a picture's file name) is refused when it
// is empty, ".", "..", or holds "/", "\" or ":", and every composed target must
// stay under the folder the caller gave; a refused write writes nothing and is
// logged. The caller's folder, style and folder names are taken as given.
//
// Listings join folders and file names with "/"; both separators are accepted
// wherever paths are compared. Main thread (the textures of CopyAtlas are the
// rendering layer's).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "characters/runtime/Json.h"

namespace Engine {
class Texture2D;
}

namespace TesselFrameWork {

struct SpineAssetData {
    std::string path;      // folder of the source file
    std::string rootName;  // for a skin piece, the folder part of the skin's name
    std::string name;      // file name without extension, animation name, or last part of a skin name
    std::string json;      // the text of the item
    std::string output;    // the file the item was written to
};

struct SpineAtlasData {
    std::string name;
    std::string atlas;  // the atlas source: an atlas text file, a PSD file or a folder of pictures
    std::optional<std::string> txt;  // the atlas text, or a style table; none when not read
    std::map<std::string, std::string> textures;
    std::vector<std::shared_ptr<Engine::Texture2D>> pngs;  // pictures loaded by CopyAtlas
    std::string output;                                    // where the atlas text was written
};

struct SpineMappingData {
    std::string name;
    std::map<std::string, std::string> mapping;
};

// The device quality tiers (the values of the device tier type).
enum class DecviceType : int { LOWEST = -1, LOW = 0, MIDDLE = 1, HIGH = 2, ORI = 3 };

class SpineAssetTool {
  public:
    struct SplitResult {
        SpineAssetData model;
        std::vector<SpineAssetData> animations;
    };

    // Listings (missing folders give empty results).
    static std::vector<SpineAssetData> GetSpineAssetDatas(const std::string& directory,
                                                          const std::string& rootDirectory);
    static std::vector<SpineAssetData> GetSpineAtlasPackDatas(const std::string& directory,
                                                              const std::string& rootDirectory);
    static std::map<std::string, SpineAssetData> GetSpineAtlasConstraintDatas(
        const std::string& directory, const std::string& rootDirectory);
    static std::vector<SpineMappingData> GetSpineMappingDatas(const std::string& directory);
    static std::vector<SpineAtlasData> GetPSDDatas(const std::string& directory);
    static std::vector<SpineAtlasData> GetSpineAtlasDatas(const std::string& directory);
    // Pack file path → (atlas folder name → atlas record).
    static std::map<std::string, std::map<std::string, SpineAtlasData>> GetOriginAtlasDatas(
        const std::string& directory, const std::string& rootDirectory);

    static bool IsChildPath(std::string_view parentPath, std::string_view path);
    static bool IsPackJson(std::string_view json);
    static bool IsSpineJson(std::string_view json);
    // The text with every line feed, space, tab and carriage return removed.
    static std::string StripWhitespace(std::string_view text);
    // One mapping file's lines: field 1 under key field 0, the first line of a
    // key winning; a line without ',' is left out.
    static std::map<std::string, std::string> ParseMappingLines(std::string_view text);

    // The picture paths (keys of `textures`) whose width or height is positive
    // and not a power of two.
    static std::vector<std::string> CheckAtlas(const SpineAtlasData* atlas);

    // Throws std::runtime_error when spine.json is not one JSON object.
    static SplitResult Split(SpineAssetData& spine);
    // Both also cut their members out of data.json.
    static std::vector<SpineAssetData> SplitAnimations(const Spine::JsonValue& root, SpineAssetData& data);
    static std::vector<SpineAssetData> SplitSkins(const Spine::JsonValue& root, SpineAssetData& data);

    // JSON texts; "[]" for a text without bones. Throw std::runtime_error for
    // a text that is not JSON.
    static std::string CreateBoneMap(const SpineAssetData& model);
    static std::string CreateBoneRequire(const SpineAssetData& model, const SpineAssetData& skin);
    // Remaps the skin file's weighted vertices to `bones` (entries with a
    // "name", or names). Throws std::runtime_error ("Slot not find: " + name
    // for a slot that `slots` lacks, or malformed vertices); the skin is then
    // unchanged.
    static void FixSkin(Spine::JsonValue& skin, const Spine::JsonValue& bones, const Spine::JsonValue& slots);

    static std::string GetModelName(std::string_view name);
    static std::string GetModelTurn(std::string_view name);

    // Return false (nothing written, logged) on refusal or a failed write.
    static bool WriteModel(const std::string& directory, SpineAssetData& model, const std::string& styleName);
    static bool WriteAnimation(const std::string& directory, const std::string& modelName,
                               SpineAssetData& animation, const std::string& folderName,
                               const std::string& styleName);
    static bool CopyAtlas(const SpineAssetData* spine, SpineAtlasData* atlas,
                          std::optional<DecviceType> tier = std::nullopt);
    // Encodings: UTF-8 (the default); another name is refused.
    static bool Write(const std::string& path, std::string_view text, std::string_view encoding);
    static bool Write(const std::string& path, std::string_view bytes);

    // Whether a file name made from content may name a file in a folder.
    static bool IsSafeSegment(std::string_view segment);
    // Compact JSON text of a parsed value (numbers in their shortest float form).
    static std::string ToJson(const Spine::JsonValue& value);
};

}  // namespace TesselFrameWork
