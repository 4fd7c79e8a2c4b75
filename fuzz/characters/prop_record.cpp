// The prop outline record (PropProperty::Create) over fuzzed bytes: a record
// either reads whole, with no more points than its bytes hold, or fails with
// the record reader's error; what reads writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "characters/components/PropProperty.h"

using TesselFrameWork::ByteArray;
using TesselFrameWork::DataWriter;
using TesselFrameWork::PropProperty;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteArray bytes(data, data + size);
    std::shared_ptr<PropProperty> property;
    try {
        property = PropProperty::Create(&bytes);
    } catch (const std::out_of_range&) {
        return 0;
    } catch (const TesselFrameWork::BadDataError&) {
        return 0;
    }
    if (!property || 20 + 8 * static_cast<size_t>(property->PointCount()) > size)
        std::abort();
    DataWriter writer(static_cast<int32_t>(20 + 8 * property->PointCount()));
    property->Serialize(writer);
    // The mark is written as 3 whatever was read; the rest must match.
    for (int32_t i = 4; i < writer.Length(); ++i) {
        if (writer.Data()[i] != bytes[i])
            std::abort();
    }
    return 0;
}
