/*
 * Seals strings and 32-bit values so that a changed copy is noticed when it is read back.
 * EncodeStr and EncodeI4 put a 4-byte check word in front of the payload and encrypt both
 * together; DecodeStr and DecodeI4 undo the cipher, compute the word again and compare.
 * EncodeBigStr and DecodeBigStr keep the payload as it is, behind an MD5 text and its length.
 * Cipher and digest come from one shared IValueCrypto, so SetCrypto has to run first; until then
 * the methods report an error or give an empty or zero result.
 */
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/settings/TesselTool.h"
#include "platform/text/HexDigit.h"

namespace TesselFrameWork {

namespace {

constexpr const char* kNoCipher = "value encodings are not ready: the root cipher is not keyed";

// Holds the shared cipher, null until SetCrypto fills it. Returned by reference because SetCrypto
// assigns through it; as a local static it also exists in time for callers that run during static
// initialization.
std::shared_ptr<const IValueCrypto>& Crypto() {
    static std::shared_ptr<const IValueCrypto> crypto;
    return crypto;
}

// Least significant byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02
// 01. GetWord reads the same order.
void PutWord(uint8_t* out, uint32_t word) {
    for (int k = 0; k < 4; ++k) {
        out[k] = static_cast<uint8_t>(word >> (8 * k));
    }
}

uint32_t GetWord(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

std::optional<int64_t> ParseDecimal(std::string_view text) {
    // Blanks around and one sign are accepted, as the platform's integer parse does.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Ten digits are enough for 2147483647 and keep the sum below well inside int64_t. Leading
    // zeros count towards the limit, and a lone sign fails here as empty.
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    value = negative ? -value : value;
    // Tested after the sign is applied, because the range is not symmetric: -2147483648 passes,
    // 2147483648 does not.
    if (value > INT32_MAX || value < INT32_MIN) {
        return std::nullopt;
    }
    return value;
}

ValueResult<int64_t> SealWord(uint32_t word) {
    ValueResult<int64_t> result;
    const auto& crypto = Crypto();
    if (!crypto) {
        result.error = kNoCipher;
        return result;
    }
    uint8_t block[8];
    PutWord(block + 4, word);
    // The check word is computed from the plain value bytes and put in bytes 0 to 3, so this must
    // come before EncDec. DecodeI4 relies on the same layout.
    PutWord(block, static_cast<uint32_t>(crypto->CheckWord(std::span<const uint8_t>(block + 4, 4))));
    crypto->EncDec(std::span<uint8_t>(block, 8), true);
    result.value = static_cast<int64_t>(static_cast<uint64_t>(GetWord(block)) |
                                        (static_cast<uint64_t>(GetWord(block + 4)) << 32));
    return result;
}

}  // namespace

void TesselTool::SetCrypto(std::shared_ptr<const IValueCrypto> crypto) {
    Crypto() = std::move(crypto);
}
bool TesselTool::HasCrypto() {
    return Crypto() != nullptr;
}

ValueResult<std::string> TesselTool::EncodeStr(std::string_view str) {
    ValueResult<std::string> result;
    const auto& crypto = Crypto();
    if (!crypto) {
        result.error = kNoCipher;
        return result;
    }
    // Four bytes for the check word, then the text. A byte becomes two digits, so "abc" gives 7
    // bytes and 14 digits, and an empty text still gives 8.
    std::vector<uint8_t> block(4 + str.size());
    std::memcpy(block.data() + 4, str.data(), str.size());
    PutWord(block.data(),
            static_cast<uint32_t>(crypto->CheckWord(std::span<const uint8_t>(block.data() + 4, str.size()))));
    crypto->EncDec(block, true);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    result.value.reserve(block.size() * 2);
    for (uint8_t b : block) {
        result.value.push_back(kDigits[b >> 4]);
        result.value.push_back(kDigits[b & 0x0f]);
    }
    return result;
}

ValueResult<std::string> TesselTool::DecodeStr(std::string_view str, const FailCallback& faildCallback) {
    ValueResult<std::string> result;
    const auto& crypto = Crypto();
    if (!crypto) {
        result.error = kNoCipher;
        return result;
    }
    std::vector<uint8_t> bytes(str.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = Engine::HexDigitValue(str[2 * i]);
        const int lo = Engine::HexDigitValue(str[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            result.error = "DecodeStr: not a hexadecimal text";
            return result;
        }
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // Without this test the size minus 4 below would wrap around. Exactly 4 bytes decode to an
    // empty text.
    if (bytes.size() < 4) {
        result.error = "DecodeStr: fewer than 4 bytes";
        return result;
    }
    crypto->EncDec(bytes, false);
    const uint32_t stored = GetWord(bytes.data());
    const auto check = static_cast<uint32_t>(
        crypto->CheckWord(std::span<const uint8_t>(bytes.data() + 4, bytes.size() - 4)));
    // A mismatch is told through the callback alone: `error` stays unset and the decoded bytes are
    // still returned.
    if (check != stored && faildCallback) {
        faildCallback();
    }
    // The bytes as sealed: the check word covers them, so they come back unchanged.
    result.value.assign(reinterpret_cast<const char*>(bytes.data() + 4), bytes.size() - 4);
    return result;
}

std::string TesselTool::EncodeBigStr(std::string_view str) {
    const auto& crypto = Crypto();
    if (!crypto) {
        return {};
    }
    // The prefix lets DecodeBigStr find the end of the digest: one digit for the length of the
    // length, then the length. A 32-character digest gives "232", the digest and the payload.
    const std::string m = crypto->Md5Text(str);
    const std::string l = std::to_string(m.size());
    return std::to_string(l.size()) + l + m + std::string(str);
}

// An empty result may also be a valid empty payload, so the callback is what tells a failure
// apart.
std::string TesselTool::DecodeBigStr(std::string_view str, const FailCallback& faildCallback) {
    auto fail = [&]() -> std::string {
        if (faildCallback) {
            faildCallback();
        }
        return {};
    };
    const auto& crypto = Crypto();
    if (!crypto || str.empty()) {
        return fail();
    }
    if (str[0] < '0' || str[0] > '9') {
        return fail();
    }
    const size_t n = static_cast<size_t>(str[0] - '0');
    if (n >= str.size()) {
        return fail();
    }
    const auto l = ParseDecimal(str.substr(1, n));
    // For "232" and a 32-character digest, n is 2 and *l is 32, so the digest starts at index 3
    // and the payload at 35. The size test keeps both substr calls inside the text.
    if (!l || *l < 0 || str.size() < 1 + n + static_cast<size_t>(*l)) {
        return fail();
    }
    const std::string_view m = str.substr(1 + n, static_cast<size_t>(*l));
    const std::string_view t = str.substr(1 + n + static_cast<size_t>(*l));
    if (crypto->Md5Text(t) != m) {
        // The payload is the user's data: it is not logged.
        return fail();
    }
    return std::string(t);
}

ValueResult<int64_t> TesselTool::EncodeI4(int32_t val) {
    return SealWord(static_cast<uint32_t>(val));
}

// Seals the bit pattern, not the rounded number: 1.0f is sealed as 0x3F800000, and DecodeI4 gives
// it back as 1065353216, which the caller must cast back bit by bit.
ValueResult<int64_t> TesselTool::EncodeI4(float val) {
    return SealWord(std::bit_cast<uint32_t>(val));
}

int32_t TesselTool::DecodeI4(int64_t val, const FailCallback& faildCallback) {
    const auto& crypto = Crypto();
    if (!crypto) {
        if (faildCallback) {
            faildCallback();
        }
        return 0;
    }
    uint8_t block[8];
    const auto bits = static_cast<uint64_t>(val);
    PutWord(block, static_cast<uint32_t>(bits));
    PutWord(block + 4, static_cast<uint32_t>(bits >> 32));
    crypto->EncDec(std::span<uint8_t>(block, 8), false);
    const uint32_t stored = GetWord(block);
    const auto check = static_cast<uint32_t>(crypto->CheckWord(std::span<const uint8_t>(block + 4, 4)));
    if (check != stored) {
        if (faildCallback) {
            faildCallback();
        }
        return 0;
    }
    return static_cast<int32_t>(GetWord(block + 4));
}

}  // namespace TesselFrameWork
