// The content tool's text readers over fuzzed text: the skeleton and skin
// cuts, the bone lists, the skin remapping and the mapping lines. Every piece
// of a cut must be a span of the text, and a failed remap must leave the skin
// as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/content/SpineAssetTool.h"

using TesselFrameWork::SpineAssetData;
using TesselFrameWork::SpineAssetTool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SpineAssetTool::ParseMappingLines(text);

    SpineAssetData spine;
    spine.json = SpineAssetTool::StripWhitespace(text);
    const std::string stripped = spine.json;
    try {
        const auto split = SpineAssetTool::Split(spine);
        for (const SpineAssetData& piece : split.animations) {
            if (stripped.find(piece.json) == std::string::npos)
                std::abort();
        }
    } catch (const std::exception&) {
    }
    if (const auto root = Spine::Json::Deserialize(stripped)) {
        SpineAssetData skins;
        skins.json = stripped;
        for (const SpineAssetData& piece : SpineAssetTool::SplitSkins(*root, skins)) {
            if (stripped.find(piece.json) == std::string::npos)
                std::abort();
        }
        SpineAssetData model;
        model.json = stripped;
        try {
            SpineAssetTool::CreateBoneMap(model);
            SpineAssetTool::CreateBoneRequire(model, model);
        } catch (const std::exception&) {
        }
        // The text as its own skin file, with its own bones and slots as the model's.
        auto skin = Spine::Json::Deserialize(stripped);
        const Spine::JsonValue* bones = root->Get("bones");
        const Spine::JsonValue* slots = root->Get("slots");
        const Spine::JsonValue none;
        const std::string before = SpineAssetTool::ToJson(*skin);
        try {
            SpineAssetTool::FixSkin(*skin, bones ? *bones : none, slots ? *slots : none);
        } catch (const std::exception&) {
            if (SpineAssetTool::ToJson(*skin) != before)
                std::abort();
        }
    }
    return 0;
}
