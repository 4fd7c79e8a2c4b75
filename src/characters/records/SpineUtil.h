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
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "characters/records/DataReader.h"
#include "characters/records/DataWriter.h"
#include "characters/runtime/Atlas.h"

namespace TesselFrameWork {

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
};

}  // namespace TesselFrameWork
