// The feedback uploads read what the server and the scripts hand them: the
// upload reply (its data.upload_key) and the body data of an upload, any
// text. The readers must answer a key, no key, or an empty form, and never
// fail otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/RequestParams.h"
#include "views/ImageUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace TesselFrameWork;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)ImageUtility::UploadKeyOf(text);
    const ParamsRead body = ReadParams(ParamText(ParamValue::Text(text)));
    for (const auto& [name, value] : body.params)
        (void)value.ToText();
    return 0;
}
