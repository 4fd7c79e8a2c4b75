// A UI mesh effect that cuts a rectangular hole out of its graphic: a dim
// overlay that leaves one control visible. The geometry becomes up to four
// strips around the hole (left, right, upper, lower), each two triangles of
// six vertices; vertex i of every strip takes all attributes but its position
// from vertex i of the graphic's own stream. The hole is clamped into the
// stream's bounds, which always include the local origin. A stream shorter
// than six vertices is left unchanged (there is nothing to copy the strips'
// attributes from). Main thread.
#pragma once

#include <vector>

#include "platform/math/Rect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/VertexHelper.h"

namespace TesselFrameWork {

class RectHole : public Engine::UI::BaseMeshEffect {
  public:
    // The hole: x, y, width, height in the graphic's local coordinates.
    Engine::Rect Hole;

    // Stores the hole and asks the graphic to rebuild its geometry.
    void SetHole(const Engine::Rect& hole);
    void ModifyMesh(Engine::VertexHelper& vertices) override;

    // The strips around `hole` over `stream` (the graphic's triangle list);
    // `stream` unchanged when it has fewer than six vertices.
    static void CutHole(std::vector<Engine::UIVertex>& stream, const Engine::Rect& hole);
};

}  // namespace TesselFrameWork
