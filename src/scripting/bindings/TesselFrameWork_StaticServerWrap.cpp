// TesselFrameWork.StaticServer: the statistics client, its packing and text
// cipher, and the install record. Every member but New is static; New makes an
// object with no state of its own. Base64Unzip, Encrypt and Decrypt never
// raise; the install record reaches scripts as its JSON text.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/StaticServer.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Errors.h"
#include "scripting/bindings/StatEventConvert.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Self = StaticServer;
using Result = std::function<void(int32_t, const std::string&)>;

// Opens the statistics client to Lua: sending, packing, text cipher, reports and the install
// record. The functions here mostly fix one signature for the binder and forward to the static
// member of the same name. The record is the exception: it is static data shared by every script,
// read and written as text, and checked on each write that is not nil.
std::shared_ptr<Self> New() {
    return std::make_shared<Self>();
}
// The returned request is the handle of this send, while the outcome goes to the callback as a
// number and a text. The callback is moved on, as it is not used here again.
Engine::Http::RequestPtr HttpSend(const std::string& url, const std::string& sendJson, Result callback,
                                  int32_t connetTimeout, int32_t timeout) {
    return Self::HttpSend(url, sendJson, std::move(callback), connetTimeout, timeout);
}
bool IsSuccssResponse(Engine::Http::RequestPtr request,
                      std::shared_ptr<const Engine::Http::Response> response) {
    return Self::IsSuccssResponse(request, response);
}
std::string ZipFromStrToStr(const std::string& sendJson) {
    return Self::ZipFromStrToStr(sendJson);
}
std::vector<uint8_t> ZipFromStrToBytes(const std::string& str) {
    return Self::ZipFromStrToBytes(str);
}
std::string GZipFromStrToStr(const std::string& sendJson) {
    return Self::GZipFromStrToStr(sendJson);
}
// Despite its name this returns a string, unlike ZipFromStrToBytes, which returns a byte array.
std::string GZipFromStrToBytes(const std::string& str) {
    return Self::GZipFromStrToBytes(str);
}
// Takes the byte array type that ZipFromStrToBytes returns, not the string that the GZip functions
// give.
std::string UnZipFromBytesToStr(const std::vector<uint8_t>& input) {
    return Self::UnZipFromBytesToStr(input);
}
std::string Base64Unzip(const std::string& netString) {
    return Self::Base64Unzip(netString);
}
std::string CalMD5(const std::string& values) {
    return Self::CalMD5(values);
}
// Returns a copy of the stored text, or an empty optional when there is no record.
std::optional<std::string> RecordText() {
    return Self::saveJsonData;
}
// nil clears the record; anything else must be a JSON object.
void SetRecordText(const std::optional<std::string>& text) {
    if (!text) {
        // Clearing returns at once, so the validity check below is never run on a missing record.
        Self::saveJsonData.reset();
        return;
    }
    // IsRecordValid takes no argument and looks at the stored record, so the new text must be
    // stored before it can be checked. The old value therefore has to be saved first.
    const std::optional<std::string> previous = Self::saveJsonData;
    Self::saveJsonData = *text;
    if (!Self::IsRecordValid()) {
        // The old record goes back before the error is raised, so a refused assignment leaves it
        // as it was. With {"a":1} stored, assigning a text that fails the check raises an error
        // and {"a":1} is still there.
        Self::saveJsonData = previous;
        throw Engine::Binding::ScriptError("StaticServer.saveJsonData: not a JSON object");
    }
}

}  // namespace

void TesselFrameWork_StaticServerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The braces make int32_t values of the two constants, matching HttpSend's parameters, and a
    // constant that did not fit would fail to compile. A call with three arguments uses both
    // defaults; a fourth replaces only the connection timeout.
    ClassBinder<StaticServer>(L, "StaticServer")
        .Overloads("HttpSend", Form<&HttpSend>(int32_t{Self::CONNET_TIMEOUT}, int32_t{Self::TIMEOUT}))
        .Function<&ZipFromStrToStr>("ZipFromStrToStr")
        .Function<&ZipFromStrToBytes>("ZipFromStrToBytes")
        .Function<&GZipFromStrToStr>("GZipFromStrToStr")
        .Function<&GZipFromStrToBytes>("GZipFromStrToBytes")
        .Function<&UnZipFromBytesToStr>("UnZipFromBytesToStr")
        .Function<&Base64Unzip>("Base64Unzip")
        .Function<&IsSuccssResponse>("IsSuccssResponse")
        .Function<&CalMD5>("CalMD5")
        .Function<&Self::Encrypt>("Encrypt")
        .Function<&Self::Decrypt>("Decrypt")
        .Function<&Self::initData>("initData")
        .Function<&Self::saveData>("saveData")
        .Function<&Self::getChannel>("getChannel")
        .Function<&Self::getRunnid>("getRunnid")
        .Function<&Self::getInstallId>("getInstallId")
        .Function<&Self::getNetstatus>("getNetstatus")
        .Function<&Self::getPlatformID>("getPlatformID")
        .Function<&Self::getDeviceName>("getDeviceName")
        .Function<&Self::sendRequest>("sendRequest")
        .Function<&Self::getBaseData>("getBaseData")
        .Function<&Self::appStartEvent>("appStartEvent")
        .Function<&Self::funnelLogoReport>("funnelLogoReport")
        .Function<&Self::isNewFunnel>("isNewFunnel")
        .Function<&Self::setNewFunnel>("setNewFunnel")
        .Function<&Self::APIErrorReport>("APIErrorReport")
        .Constructors(Form<&New>())
        .Var<&Self::m_url>("m_url")
        .Var<&Self::runId>("runId")
        .Var<&Self::installId>("installId")
        .Var<&RecordText, &SetRecordText>("saveJsonData");
}

}  // namespace TesselFrameWork
