// The reply envelope of the game and feedback servers, its reader and the
// local failure codes.
//
// A reply is a JSON object with "code" (0 is success), "message", "timestamp"
// (the server's Unix seconds) and "json"; unknown members are ignored, missing
// or mistyped ones keep 0 or "". Reading tells three outcomes apart: an
// envelope, no envelope (empty text or JSON null), and text that does not read
// (not JSON, not an object, nested too deeply).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "resources/json/JsonField.h"

namespace TesselFrameWork {

struct HttpResponse {
    int32_t code = 0;
    std::string message;
    uint32_t timestamp = 0;
    std::string json;

    static constexpr auto JsonFields() {
        return std::make_tuple(
            JsonField("code", &HttpResponse::code), JsonField("message", &HttpResponse::message),
            JsonField("timestamp", &HttpResponse::timestamp), JsonField("json", &HttpResponse::json));
    }
};

struct EnvelopeRead {
    enum class Outcome { Envelope, NoEnvelope, Unreadable };
    Outcome outcome = Outcome::NoEnvelope;
    HttpResponse envelope;
    std::string error;  // why the text does not read

    bool ok() const { return outcome == Outcome::Envelope; }
};

EnvelopeRead ReadEnvelope(std::string_view text);
// The envelope as compact JSON, members in order.
std::string WriteEnvelope(const HttpResponse& envelope);

}  // namespace TesselFrameWork
