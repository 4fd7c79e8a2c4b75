// tessel-content: builds the character content tree from a source folder.
//
// Every skeleton export of the source folder is cut into its body model and
// one piece per animation, written under the output folder; every part atlas
// ("*.atlas.txt" with its pictures) is checked for picture sizes that are not
// powers of two and copied beside the model (and into a quality tier's folder
// with --tier). --atlas-bytes and --animation-bytes also convert a copied
// atlas or a written animation into the framework's binary records. The exit
// status is 1 when any step was refused or failed, 2 for a bad command line.
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "characters/records/SpineUtil.h"
#include "platform/file/AtomicFile.h"
#include "tools/content/SpineAssetTool.h"

namespace {

using TesselFrameWork::DecviceType;
using TesselFrameWork::SpineAssetData;
using TesselFrameWork::SpineAssetTool;
using TesselFrameWork::SpineAtlasData;

constexpr const char* kUsage =
    "usage: tessel-content --source DIR --out DIR [--style NAME] [--folder NAME]\n"
    "                      [--tier lowest|low|middle|high|ori] [--atlas-bytes NAME] [--animation-bytes NAME]";

// `source` and `out` must be given, which main checks. An unset `tier` means no tier copy, and the
// two lists grow with each repeat of their option.
struct Options {
    std::string source;
    std::string out;
    std::string style = "default";
    std::string folder = "animations";
    std::optional<DecviceType> tier;
    std::vector<std::string> atlasBytes;
    std::vector<std::string> animationBytes;
};

// Exact, case-sensitive words. No value means an unknown word, which main reports as a bad command
// line.
std::optional<DecviceType> TierOf(std::string_view name) {
    if (name == "lowest")
        return DecviceType::LOWEST;
    if (name == "low")
        return DecviceType::LOW;
    if (name == "middle")
        return DecviceType::MIDDLE;
    if (name == "high")
        return DecviceType::HIGH;
    if (name == "ori")
        return DecviceType::ORI;
    return std::nullopt;
}

// The option word and the folder name can differ: "high" goes to "ext_height". ORI has no folder
// of its own, and the empty name leaves the path at the model's own folder.
const char* TierFolder(DecviceType tier) {
    switch (tier) {
        case DecviceType::LOWEST:
            return "ext_lowest";
        case DecviceType::LOW:
            return "ext_low";
        case DecviceType::MIDDLE:
            return "ext_middle";
        case DecviceType::HIGH:
            return "ext_height";
        case DecviceType::ORI:
            break;
    }
    return "";
}

// Works in three stages that feed each other: skeletons give `models` and `animations`, atlases
// are placed beside those models and give `copied`, and the binary records are made from
// `animations` and `copied`. A failing item sets `failed` and is skipped while the rest go on, so
// one run reports all its problems.
int Run(const Options& options) {
    bool failed = false;
    std::vector<SpineAssetData> models;
    std::vector<SpineAssetData> animations;
    for (SpineAssetData& spine : SpineAssetTool::GetSpineAssetDatas(options.source, options.source)) {
        // Other JSON files in the source folder are normal, so they are passed over without
        // counting as a failure.
        if (!SpineAssetTool::IsSpineJson(spine.json))
            continue;
        SpineAssetTool::SplitResult split;
        // Split reports a bad export by throwing. Catching it here loses that one skeleton and not
        // the whole run.
        try {
            split = SpineAssetTool::Split(spine);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessel-content: %s\n", e.what());
            failed = true;
            continue;
        }
        // The atlas stage compares this source path with each atlas's folder, so it has to be
        // carried over to the split model.
        split.model.path = spine.path;
        // When the body model cannot be written its animations are skipped too, so no pieces are
        // written for a model that is absent.
        if (!SpineAssetTool::WriteModel(options.out, split.model, options.style)) {
            failed = true;
            continue;
        }
        std::printf("model %s -> %s\n", split.model.name.c_str(), split.model.output.c_str());
        for (SpineAssetData& animation : split.animations) {
            if (!SpineAssetTool::WriteAnimation(options.out, split.model.name, animation, options.folder,
                                                options.style)) {
                failed = true;
                continue;
            }
            std::printf("animation %s -> %s\n", animation.name.c_str(), animation.output.c_str());
            // Only pieces that were written get here, and they keep their text and output path for
            // the --animation-bytes stage.
            animations.push_back(animation);
        }
        // Moved last, because the animation loop above still needs the model's name.
        models.push_back(std::move(split.model));
    }
    // Also reached when every export failed. Stopping here is required: the atlas stage takes
    // models.front() as its fallback, which needs at least one model.
    if (models.empty()) {
        std::fprintf(stderr, "tessel-content: no skeleton export in %s\n", options.source.c_str());
        return 1;
    }

    std::vector<SpineAtlasData> copied;
    for (SpineAtlasData& atlas : SpineAssetTool::GetSpineAtlasDatas(options.source)) {
        // The listing keys pictures by name; checks and copies take picture paths as keys.
        std::map<std::string, std::string> byPath;
        // A new map is filled first and swapped in afterwards, since the old one is still being
        // read. Two names for the same picture path become one entry.
        for (const auto& [name, path] : atlas.textures)
            byPath[path] = "";
        atlas.textures = std::move(byPath);
        // Only a warning: the atlas is still copied and the exit status is not affected.
        for (const std::string& picture : SpineAssetTool::CheckAtlas(&atlas))
            std::printf("warning: %s: a side is not a power of two\n", picture.c_str());
        // The atlas goes beside the model exported from its own folder, else beside the first.
        const std::string folder = std::filesystem::path(atlas.atlas).parent_path().generic_string();
        const SpineAssetData* model = &models.front();
        for (const SpineAssetData& candidate : models) {
            // Asking in both directions accepts only the same folder, since a parent contains its
            // child but not the reverse. There is no break, so the last matching model wins.
            if (SpineAssetTool::IsChildPath(candidate.path, folder) &&
                SpineAssetTool::IsChildPath(folder, candidate.path))
                model = &candidate;
        }
        if (options.tier) {
            // For a model written to "out/x/body.json" and tier "low" this is "out/x/ext_low". The
            // error code is not examined; the result of the copy decides whether the step failed.
            const auto tierFolder =
                std::filesystem::path(model->output).parent_path() / TierFolder(*options.tier);
            std::error_code ec;
            std::filesystem::create_directories(tierFolder, ec);
            if (!SpineAssetTool::CopyAtlas(model, &atlas, options.tier))
                failed = true;
        }
        // Done whether or not the tier copy worked, and after it, so the atlas.output used below
        // is as this call leaves it. Only an atlas that passes here can be named by --atlas-bytes.
        if (!SpineAssetTool::CopyAtlas(model, &atlas)) {
            failed = true;
            continue;
        }
        std::printf("atlas %s -> %s (%zu pictures)\n", atlas.name.c_str(), atlas.output.c_str(),
                    atlas.textures.size());
        copied.push_back(std::move(atlas));
    }

    // The search does not stop at the first hit: every copied atlas with that name is converted,
    // each beside its own copy.
    for (const std::string& name : options.atlasBytes) {
        bool found = false;
        for (const SpineAtlasData& atlas : copied) {
            if (atlas.name != name)
                continue;
            found = true;
            // An atlas "hero" copied to "out/x/hero.atlas.txt" gets its record at
            // "out/x/hero.atlas.bytes".
            const auto to = std::filesystem::path(atlas.output).parent_path() / (name + ".atlas.bytes");
            try {
                TesselFrameWork::SpineUtil::ConvertAtlasTextToBytes(atlas.output, to);
                std::printf("atlas record %s -> %s\n", name.c_str(), to.generic_string().c_str());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "tessel-content: atlas %s: %s\n", name.c_str(), e.what());
                failed = true;
            }
        }
        // An atlas that exists in the source but could not be copied is reported here as well.
        if (!found) {
            std::fprintf(stderr, "tessel-content: no atlas named %s\n", name.c_str());
            failed = true;
        }
    }
    // Several skeletons may each have an animation of the same name, such as "idle". All of them
    // are converted, each in the folder of its own piece.
    for (const std::string& name : options.animationBytes) {
        bool found = false;
        for (const SpineAssetData& animation : animations) {
            if (animation.name != name)
                continue;
            found = true;
            // The piece is the animation's member text; the converter reads a whole document.
            const std::filesystem::path piece = animation.output;
            // For a piece "walk.json" the temporary document is "walk.document.json" and the
            // record "walk.bytes", so the piece itself is not overwritten.
            const auto document = piece.parent_path() / (piece.stem().string() + ".document.json");
            const auto to = piece.parent_path() / (piece.stem().string() + ".bytes");
            std::string error;
            try {
                // The braces turn a member such as "walk":{...} into the document {"walk":{...}}.
                // A failed write is thrown so that it is reported by the same handler as a failed
                // conversion.
                if (!Engine::AtomicFile::Write(document, "{" + animation.json + "}", false, &error))
                    throw std::runtime_error(error);
                // The converter can refuse by returning false as well as by throwing, and both
                // have to end up as a failure.
                if (!TesselFrameWork::SpineUtil::ConvertAnimationJsonToBytes(document, to))
                    throw std::runtime_error("a key time is past the record's limit");
                std::printf("animation record %s -> %s\n", name.c_str(), to.generic_string().c_str());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "tessel-content: animation %s: %s\n", name.c_str(), e.what());
                failed = true;
            }
            std::error_code ec;
            // Placed after the try block, so the temporary document goes away on success and on
            // failure. The error code form does not throw when the file was never written.
            std::filesystem::remove(document, ec);
        }
        if (!found) {
            std::fprintf(stderr, "tessel-content: no animation named %s\n", name.c_str());
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::puts(kUsage);
            return 0;
        }
        // Every option in this list takes a value, which lets one test cover both errors: a final
        // "--tier" is a missing value, while "--teir" is unknown whatever follows it. A new option
        // has to be added here and in the chain below.
        const bool known = arg == "--source" || arg == "--out" || arg == "--style" || arg == "--folder" ||
                           arg == "--tier" || arg == "--atlas-bytes" || arg == "--animation-bytes";
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, "tessel-content: %s\n%s\n", known ? "missing value" : "unknown option",
                         kUsage);
            return 2;
        }
        // Steps past the value so the loop does not read it as an option. A repeated single option
        // keeps its last value.
        const std::string value = argv[++i];
        if (arg == "--source") {
            options.source = value;
        } else if (arg == "--out") {
            options.out = value;
        } else if (arg == "--style") {
            options.style = value;
        } else if (arg == "--folder") {
            options.folder = value;
        } else if (arg == "--tier") {
            options.tier = TierOf(value);
            if (!options.tier) {
                std::fprintf(stderr, "tessel-content: unknown tier %s\n%s\n", value.c_str(), kUsage);
                return 2;
            }
        } else if (arg == "--atlas-bytes") {
            options.atlasBytes.push_back(value);
        } else {
            // Only --animation-bytes can arrive here, because unknown options were refused above.
            // An option added to the list without its own branch would land here too.
            options.animationBytes.push_back(value);
        }
    }
    // Tests for empty text, so an option given with an empty value is refused just like one left
    // out.
    if (options.source.empty() || options.out.empty()) {
        std::fprintf(stderr, "tessel-content: --source and --out are required\n%s\n", kUsage);
        return 2;
    }
    return Run(options);
}
