// Binary skeleton files are downloaded: truncated or hostile bytes must fail
// with the runtime's exception, without reading past the input or allocating
// for counts the input cannot hold.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "characters/runtime/SkeletonBinary.h"
#include "characters/runtime/SpineException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Spine::SkeletonBinary binary(std::make_shared<Spine::RegionlessAttachmentLoader>());
    try {
        (void)binary.ReadSkeletonData(std::span<const uint8_t>(data, size));
    } catch (const Spine::SpineException&) {
    }
    return 0;
}
