// The statistics client, in the first form the HTTP stack needs of it: API
// error events are logged and kept in order (tests read them) until the
// statistics sender builds and sends its events. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TesselFrameWork {

class StaticServer {
  public:
    struct ApiErrorEvent {
        std::string url;
        int32_t errorcode = 0;
        std::string errmsg;
    };

    // Reports an API error event for the address and the code; the message is not sent.
    static void APIErrorReport(const std::string& url, int32_t errorcode, const std::string& errmsg);

    // The text's UTF-8 bytes as one gzip member (default level).
    static std::string GZipFromStrToBytes(const std::string& str);

    static const std::vector<ApiErrorEvent>& ReportedApiErrors();
    static void ClearReportedApiErrors();
};

}  // namespace TesselFrameWork
