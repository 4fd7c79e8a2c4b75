// JSON from servers and files read into typed records: any text must give a
// record or none without a crash, and what a record writes must read back.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Logger.h"
#include "resources/json/JsonUtilityTool.h"

namespace {

// Serves as the element type of Outer::hosts, so one input can exercise a record nested inside a
// list inside another record.
struct Inner {
    std::string host;
    int32_t weight = 0;
    static constexpr auto JsonFields() {
        return std::make_tuple(TesselFrameWork::JsonField("host", &Inner::host),
                               TesselFrameWork::JsonField("weight", &Inner::weight));
    }
};

// Mixes member kinds so that one parse covers text, 64-bit and 32-bit integers, both floating
// widths, a flag, a list, a map, a JsonText and an optional. A member added here also needs its
// key in JsonFields.
struct Outer {
    std::string name;
    int64_t stamp = 0;
    float size = 0;
    double ratio = 0;
    bool on = false;
    std::vector<Inner> hosts;
    std::map<std::string, int32_t> members;
    TesselFrameWork::JsonText extra;
    std::optional<std::string> note;
    static constexpr auto JsonFields() {
        using TesselFrameWork::JsonField;
        return std::make_tuple(JsonField("name", &Outer::name), JsonField("stamp", &Outer::stamp),
                               JsonField("size", &Outer::size), JsonField("ratio", &Outer::ratio),
                               JsonField("on", &Outer::on), JsonField("hosts", &Outer::hosts),
                               JsonField("members", &Outer::members), JsonField("extra", &Outer::extra),
                               JsonField("note", &Outer::note));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initializer runs once per process, on the first input, so logging is off before
    // anything is parsed.
    static const bool quiet = [] {
        Engine::Logger::Instance().SetEnabled(false);
        return true;
    }();
    (void)quiet;
    // The length travels with the view, because the fuzzer's bytes may hold zeros and have no
    // terminator.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto record = TesselFrameWork::JsonUtilityTool::ToJson<Outer>(text);
    // Text that gives no record is an accepted outcome and ends the run normally.
    if (record) {
        const std::string written = TesselFrameWork::JsonUtilityTool::ToCompactStr(*record);
        // Only the presence of a second record is tested; its values are not compared with the
        // first.
        if (!TesselFrameWork::JsonUtilityTool::ToJson<Outer>(written))
            __builtin_trap();  // what a record writes must read back
    }
    return 0;
}
