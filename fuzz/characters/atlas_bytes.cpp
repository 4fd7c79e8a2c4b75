// Binary atlas records are downloaded part atlases: a short or hostile record
// must fail with the record errors, and what it describes must build an atlas
// without a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "characters/records/SpineUtil.h"
#include "characters/runtime/SpineException.h"

namespace {
class NoTextures : public Spine::TextureLoader {
  public:
    void Load(Spine::AtlasPage&, const std::string&) override {}
    void Unload(const std::shared_ptr<void>&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto atlasData =
            TesselFrameWork::SpineUtil::LoadAtlasFromBytes(TesselFrameWork::ByteView(data, size));
        Spine::Atlas atlas(*atlasData, "images", std::make_shared<NoTextures>());
        atlas.SetScale(2.0f);
        (void)atlas.FindRegion("a", "b");
    } catch (const Spine::SpineException&) {
    } catch (const std::out_of_range&) {
    } catch (const TesselFrameWork::BadDataError&) {
    }
    return 0;
}
