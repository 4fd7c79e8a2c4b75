#include "net/StaticServer.h"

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

const std::vector<StaticServer::ApiErrorEvent>& StaticServer::ReportedApiErrors() {
    return Events();
}

void StaticServer::ClearReportedApiErrors() {
    Events().clear();
}

}  // namespace TesselFrameWork
