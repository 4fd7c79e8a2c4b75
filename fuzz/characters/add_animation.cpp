// Run-time animation documents are downloaded and added to a loaded skeleton:
// whatever they hold, AddAnimation reports and returns, never throws or faults.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSkeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Spine::SkeletonJson::Debugger = nullptr;
        return true;
    }();
    (void)quiet;
    auto skeleton = FuzzFixture::FixedSkeleton();
    Spine::SkeletonJson json(std::make_shared<Spine::RegionlessAttachmentLoader>());
    (void)json.AddAnimation(std::string_view(reinterpret_cast<const char*>(data), size), *skeleton);
    return 0;
}
