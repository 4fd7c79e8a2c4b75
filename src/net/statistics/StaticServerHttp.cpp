/*
 * Answers a send with failure code -1 before HttpSend returns, if given a callback, without any
 * network traffic.
 */
#include "net/statistics/StaticServer.h"

namespace TesselFrameWork {

void StaticServer::HttpSend(const std::string& url, const std::string&, ResultCallback callback, int32_t,
                            int32_t) {
    if (callback)
        callback(-1, url.empty() ? "no statistics endpoint" : "Connect TimedOut");
}

}  // namespace TesselFrameWork
