// Skeleton files are downloaded: the JSON reader must refuse any malformed
// document with its own exception, never a crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "characters/runtime/SkeletonJson.h"
#include "characters/runtime/SpineException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Spine::SkeletonJson json(std::make_shared<Spine::RegionlessAttachmentLoader>());
    try {
        (void)json.ReadSkeletonData(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Spine::SpineException&) {
    }
    return 0;
}
