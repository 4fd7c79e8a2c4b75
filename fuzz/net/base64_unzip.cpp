// Statistics replies and stored archives arrive as Base64 text over zlib or
// AES: the readers must turn any text into a result or an error text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/StaticServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using TesselFrameWork::StaticServer;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)StaticServer::Base64Unzip(text);
    try {
        (void)StaticServer::UnZipFromBytesToStr({data, size});
    } catch (const std::exception&) {
    }
    (void)StaticServer::Decrypt(std::string(text), std::string(32, 'k'));
    return 0;
}
