// A progress bar made from an image: the left fraction `Progress` (0..1) of
// the image shows, cut at a vertical edge rather than squeezed. A simple image
// (6 stream vertices) has its right edge moved to the cut with the texture
// sampled up to it; a sliced image with its centre (54) is rebuilt so the left
// cap is never squeezed and the right cap shows only once the bar reaches it.
// Geometry of any other count (a sliced image without centre, tiled, filled)
// is left whole. Main thread only.
#pragma once

#include <vector>

#include "platform/ui/Graphic.h"

namespace TesselFrameWork {

class MaskProgress : public Engine::UI::BaseMeshEffect {
  public:
    float Progress() const { return m_Progress; }
    // Held within 0..1; NaN reads 0. Asks the graphic to rebuild.
    void SetProgress(float progress);

    // Crops a simple image's six vertices at p (p not finite: 0). Other lists are left.
    static void AdjustForNormal(std::vector<Engine::UIVertex>& list, float p);
    // Rebuilds a sliced image's 54 vertices cut at p as nine quads, those right
    // of the cut of no width. Other lists are left.
    static void AdjustForNinePetch(std::vector<Engine::UIVertex>& list, float p);

    void ModifyMesh(Engine::VertexHelper& vertices) override;

    float m_Progress = 0;
};

}  // namespace TesselFrameWork
