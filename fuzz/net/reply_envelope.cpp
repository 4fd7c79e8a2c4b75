// Server replies and request data are outside text: the envelope reader and
// the parameter reader must refuse malformed or hostile text without a crash,
// and what they accept must write back out (query, form, JSON) safely.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/HttpResponse.h"
#include "net/RequestParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace TesselFrameWork;
    const EnvelopeRead read = ReadEnvelope(text);
    if (read.ok())
        (void)WriteEnvelope(read.envelope);
    const ParamsRead params = ReadParams(text);
    (void)BuildQuery(params.params);
    (void)BuildPlainQuery(params.params);
    (void)BuildFormFields(params.params);
    if (auto value = ReadJsonValue(text))
        (void)value->ToJson();
    return 0;
}
