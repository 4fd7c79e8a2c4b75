// Material and texture fixes: a material's shader found again by its name
// (materials from archives then use the running app's shader), and colour
// given to fully transparent pixels from an opaque neighbour, so that filtered
// edges do not bleed dark. Static only; main thread (textures).
#pragma once

#include <memory>

#include "platform/math/Color.h"
#include "platform/routine/Routine.h"

namespace Engine {
class Material;
class Texture2D;
}  // namespace Engine

namespace TesselFrameWork {

class MaterialTool {
  public:
    // Interior pixels a frame of AsyncFixTransparency visits at most.
    static constexpr int kPixelsPerFrame = 640 * 480;

    // The shader registered under the material's shader name; a missing
    // material changes nothing, and so does a name no shader has.
    static void ReplaceShader(Engine::Material* mat);
    // Each transparent interior pixel (alpha 0, not on the outer border) takes
    // the red, green and blue of its first opaque neighbour in the order left,
    // right, the row before, the row after; its alpha stays 0, so colour
    // spreads one pixel deep. Then uploads with the two flags. A missing or
    // unreadable texture: std::invalid_argument / std::runtime_error.
    static void FixTransparency(Engine::Texture2D* texture, bool updateMipmaps, bool makeNoLongerReadable);
    // The same with eight neighbours (then before-left, before-right,
    // after-left, after-right), uploaded with mipmaps and kept readable.
    static void FixTransparencyEx(Engine::Texture2D* texture);
    // The four-neighbour fix as a frame routine for Component::StartRoutine:
    // the read, each kPixelsPerFrame visited pixels, the scan's end and the
    // write-back each end with a wait of one frame; then the upload. A texture
    // destroyed meanwhile ends it without writing.
    static Engine::Routine AsyncFixTransparency(Engine::Texture2D* texture, bool updateMipmaps,
                                                bool makeNoLongerReadable);
    // When `neighbour` is opaque: its colour into `pixel` (alpha kept), true.
    static bool TryAdjacent(Engine::Color32& pixel, const Engine::Color32& neighbour);
};

}  // namespace TesselFrameWork
