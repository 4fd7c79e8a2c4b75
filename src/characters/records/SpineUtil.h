// The framework's binary atlas record (kind mark 2): the desk-side converter
// from atlas text and the phone-side reader into AtlasData.
//
// Layout: mark int32, version int32, name, scale float, constraint count and
// constraints (name, translateMix, offsetRotation, offsetX, offsetY), page
// count and pages (name, format, minFilter, magFilter, uWrap, vWrap, width,
// height as int32, region count and regions: name, x, y, width, height,
// originalWidth, originalHeight int32, offsetX, offsetY float, rotate bool,
// degrees, index int32, fromPage, has-splits bool [4 int32], has-pads bool
// [4 int32]). Strings in the counted form of DataWriter.
//
// The binary animation record (kind mark 1) holds one animation that names
// bones, slots, constraints, skins, attachments and events by name, so it can
// be attached to any loaded skeleton that has them. Header: mark, version 3,
// name; then eight sections, each opening with a count: slots, bones, ik,
// transform, path, deform, draw order, events. A curve field (byte 111
// linear, 1 stepped, 2 Bézier with four floats) follows every frame of a
// curve-bearing timeline but the last.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "characters/records/DataReader.h"
#include "characters/records/DataWriter.h"
#include "characters/runtime/Animation.h"
#include "characters/runtime/Atlas.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/SkeletonData.h"

namespace TesselFrameWork {

// An invalid argument, with the name of the parameter it was given for.
class ArgumentError : public std::invalid_argument {
  public:
    ArgumentError(const std::string& message, std::string paramName)
        : std::invalid_argument(message), ParamName(std::move(paramName)) {}
    std::string ParamName;
};

class SpineUtil {
  public:
    static constexpr int32_t ANIMATION_MARK = 1;
    static constexpr int32_t ATLAS_MARK = 2;
    static constexpr int32_t ATLAS_VERSION = 1;
    // Size of the converters' record buffer.
    static constexpr int32_t RECORD_BUFFER_SIZE = 0x400000;

    // Reads txt_file and writes its record as to_file. The atlas name is the
    // file name without extension and without any ".atlas". Throws on a
    // malformed text or a record over the buffer; no file is written then.
    static void ConvertAtlasTextToBytes(const std::filesystem::path& txt_file,
                                        const std::filesystem::path& to_file);
    // Parses the atlas text and appends its record to dw; nothing is written
    // to dw when the text or the record fails.
    static void SaveAtlasToBytes(const std::string& name, std::string_view text, DataWriter& dw);
    // A whole record from index 0. Throws BadDataError for missing data,
    // std::out_of_range for a record that ends early, Spine::SpineException
    // for counts or values that cannot be right.
    static std::shared_ptr<Spine::AtlasData> LoadAtlasFromBytes(const ByteArray* data);
    static std::shared_ptr<Spine::AtlasData> LoadAtlasFromBytes(ByteView data);

    // ---- Animation records ----
    static constexpr int32_t ANIMATION_VERSION = 3;
    // Key times must stay below this many seconds.
    static inline float ANIMATION_TIME_OUT = 20;
    static constexpr uint8_t CURVE_LINEAR = 111, CURVE_STEPPED = 1, CURVE_BEZIER = 2;

    // Converts the first animation of a JSON file ({"name": {...}}) into a
    // record file. false (no file) when a key time is at or past the time
    // limit; malformed input throws and leaves no file. A root without
    // members gives an empty file.
    static bool ConvertAnimationJsonToBytes(const std::filesystem::path& json_file,
                                            const std::filesystem::path& to_file);
    // Appends one record to dw; false when some key time is at or past the
    // limit (the record is written all the same). On a throw dw keeps its length.
    static bool SaveAnimationToBytes(const Spine::JsonValue& map, const std::string& name, DataWriter& dw);
    static void WriteCurve(DataWriter& dw, const Spine::JsonValue& valueMap);
    // "attachment" 0, "color" 1, "twoColor" 2, anything else 0.
    static uint8_t GetSlotAnimationType(std::string_view timelineName);
    // "rotate" 0, "translate" 1, "scale" 2, "shear" 3, anything else 0.
    static uint8_t GetBoneAnimationType(std::string_view timelineName);

    // Members of a JSON object; a member of the wrong kind throws
    // Spine::SpineException.
    static float GetFloat(const Spine::JsonValue& map, std::string_view name, float defaultValue);
    static int32_t GetInt(const Spine::JsonValue& map, std::string_view name, int32_t defaultValue);
    static bool GetBoolean(const Spine::JsonValue& map, std::string_view name, bool defaultValue);
    static std::string GetString(const Spine::JsonValue& map, std::string_view name,
                                 std::string defaultValue);
    // The member must be present.
    static std::vector<float> GetFloatArray(const Spine::JsonValue& map, std::string_view name, float scale);
    static std::vector<int32_t> GetIntArray(const Spine::JsonValue& map, std::string_view name);

    static int HexCharToNumber(char c);
    // RRGGBBAA; ArgumentError for "hexString" otherwise.
    static void ToColor(std::string_view hexString, float& r, float& g, float& b, float& a);
    // RRGGBB; ArgumentError for "hexString" otherwise.
    static void ToColor(std::string_view hexString, float& r, float& g, float& b);
    static float ToColor(std::string_view hexString, int colorIndex, int expectedLength);

    // Intermediate records: a section entry read whole before it is looked up.
    struct CurveData {
        uint8_t type = CURVE_LINEAR;
        float curve = 0, c2 = 0, c3 = 0, c4 = 0;
        static CurveData ReadCurve(DataReader& dr);
        void ApplyTo(Spine::CurveTimeline& timeline, int frameIndex) const;
    };
    struct TransformData {
        struct FrameData {
            float Time = 0, RotateMix = 0, TranslateMix = 0, ScaleMix = 0, ShearMix = 0;
            std::optional<CurveData> Curve;
        };
        std::string ConstraintName;
        std::vector<FrameData> frames;
        static TransformData ReadTransform(DataReader& dr);
    };
    struct PathData {
        struct FrameData {
            float Time = 0, Value = 0, RotateMix = 0, TranslateMix = 0;
            std::optional<CurveData> Curve;
        };
        struct TimeLineData {
            std::string Name;
            std::vector<FrameData> frames;
        };
        std::string ConstraintName;
        std::vector<TimeLineData> TimeLineDatas;
        static PathData ReadPath(DataReader& dr);
    };
    struct DeformData {
        struct FrameData {
            float Time = 0;
            int32_t Offset = 0;
            std::optional<std::vector<float>> Vertices;
            std::optional<CurveData> Curve;
        };
        struct TimeLineData {
            std::string Name;
            std::vector<FrameData> FrameDatas;
        };
        struct SlotData {
            std::string SlotName;
            std::vector<TimeLineData> TimeLineDatas;
        };
        std::string SkinName;
        std::vector<SlotData> SlotDatas;
        static DeformData ReadDeform(DataReader& dr);
    };

    // Reads one curve field and applies it to frame frameIndex.
    static void ReadCurve(DataReader& dr, int32_t frameIndex, Spine::CurveTimeline& timeline);

    using AnimationCallback = std::function<void(std::shared_ptr<Spine::Animation>)>;
    // Parses the record on the background worker and calls action on the main
    // thread (never within this call) with the animation or null. The read
    // holds the bytes and the skeleton data until it is done. No bytes: the
    // worker reports the failure and action is not called. A shut-down
    // worker drops the read. Reads run and answer in the order started.
    static void ReadAnimation(std::shared_ptr<const ByteArray> data,
                              std::shared_ptr<Spine::SkeletonData> skeletonData, float s,
                              AnimationCallback action);
    static void ReadAnimation(std::shared_ptr<const ByteArray> data, int32_t index,
                              std::shared_ptr<Spine::SkeletonData> skeletonData, float s,
                              AnimationCallback action);
    // The synchronous parse of the record at the reader's cursor. A record
    // whose name the skeleton data holds with timelines gives that animation.
    // A record that fails gives null, or the existing animation of that name
    // without timelines; event data it appended stay. The result is not added
    // to the skeleton data.
    static std::shared_ptr<Spine::Animation> ReadAnimation(DataReader& dr, Spine::SkeletonData& skeletonData,
                                                           float s);
};

}  // namespace TesselFrameWork
