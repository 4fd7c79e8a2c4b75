#include "net/StaticServer.h"

#include <zlib.h>

#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {
std::vector<StaticServer::ApiErrorEvent>& Events() {
    static std::vector<StaticServer::ApiErrorEvent> events;
    return events;
}
}  // namespace

void StaticServer::APIErrorReport(const std::string& url, int32_t errorcode, const std::string& errmsg) {
    Engine::Logger::Instance().Warning("API error " + std::to_string(errorcode) + " " + url);
    Events().push_back({url, errorcode, errmsg});
}

std::string StaticServer::GZipFromStrToBytes(const std::string& str) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return "";
    std::string out(deflateBound(&stream, static_cast<uLong>(str.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(str.data()));
    stream.avail_in = static_cast<uInt>(str.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : "";
}

const std::vector<StaticServer::ApiErrorEvent>& StaticServer::ReportedApiErrors() {
    return Events();
}

void StaticServer::ClearReportedApiErrors() {
    Events().clear();
}

}  // namespace TesselFrameWork
