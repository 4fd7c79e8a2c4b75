/*
 * Turns reply text into an envelope and back, and reports blank text or a bare null as no envelope
 * rather than as a reading failure.
 */
#include "net/HttpResponse.h"

#include "resources/json/JsonUtilityTool.h"

namespace TesselFrameWork {

EnvelopeRead ReadEnvelope(std::string_view text) {
    EnvelopeRead read;
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return read;  // empty: no envelope
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    // Only this test uses the trimmed slice, so null with spaces or a newline around it still
    // matches; ToJson gets the whole text.
    if (text.substr(start, end - start + 1) == "null")
        return read;
    auto record = JsonUtilityTool::ToJson<HttpResponse>(text);
    if (!record) {
        read.outcome = EnvelopeRead::Outcome::Unreadable;
        read.error = "the reply is not a JSON object";
        return read;
    }
    read.outcome = EnvelopeRead::Outcome::Envelope;
    read.envelope = std::move(*record);
    return read;
}

std::string WriteEnvelope(const HttpResponse& envelope) {
    return JsonUtilityTool::ToCompactStr(envelope);
}

}  // namespace TesselFrameWork
