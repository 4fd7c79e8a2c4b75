// Atlas text comes with downloaded characters: the runtime reader and the
// converter to the binary record must refuse malformed text cleanly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "characters/records/SpineUtil.h"
#include "characters/runtime/SpineException.h"

namespace {
// Runs the same text through two independent steps: first it builds a runtime atlas, with a
// texture loader that does nothing, then it converts the text to a binary record and reads that
// record back. Each step has its own try block, so text refused by the first still reaches the
// second.
class NoTextures : public Spine::TextureLoader {
  public:
    void Load(Spine::AtlasPage&, const std::string&) override {}
    void Unload(const std::shared_ptr<void>&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Spine::Atlas atlas(text, "images", std::make_shared<NoTextures>());
        atlas.SetScale(0.5f);
        (void)atlas.FindRegion("a", "b");
    } catch (const Spine::SpineException&) {
    }
    try {
        TesselFrameWork::DataWriter dw(1 << 16);
        // Just the first Length() bytes of the writer's data are read back, as the record ends
        // there.
        TesselFrameWork::SpineUtil::SaveAtlasToBytes("fuzz", text, dw);
        (void)TesselFrameWork::SpineUtil::LoadAtlasFromBytes(
            TesselFrameWork::ByteView(dw.Data()).first(static_cast<size_t>(dw.Length())));
    } catch (const Spine::SpineException&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
