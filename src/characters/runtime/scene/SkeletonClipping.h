// Clipping of attachment triangles against a clipping attachment's polygon.
// The polygon is cut into triangles (ear clipping); every drawn triangle is
// clipped against each of them (Sutherland–Hodgman on convex pieces) and the
// pieces are fanned back into triangles, their texture coordinates
// interpolated. Degenerate input (fewer than three points, repeated,
// collinear or crossing edges, non-finite numbers) ends without NaN: it yields
// fewer triangles or none, never a hang.
#pragma once

#include <vector>

namespace Spine {

class ClippingAttachment;
class Slot;

class Triangulator {
  public:
    // Triangles (index triples into the polygon's points) of a polygon given as
    // x, y pairs, in either winding. At most n − 2 triangles; none for fewer
    // than three distinct points.
    static std::vector<int> Triangulate(const std::vector<float>& polygon);
};

class SkeletonClipping {
  public:
    // Starts clipping with the slot's clipping attachment (world vertices);
    // returns the number of clip triangles (0: nothing clips).
    int ClipStart(const Slot& slot, const ClippingAttachment& clip);
    // The same for a polygon in world coordinates, ending at slot `endSlot`.
    int ClipStart(const std::vector<float>& worldPolygon, int endSlot);
    // Ends clipping when the slot is the clip's end slot.
    void ClipEnd(const Slot& slot);
    void ClipEnd();
    bool IsClipping() const { return clipping_; }

    // Clips triangles over `vertices` (x, y pairs) with `uvs` (u, v pairs of the
    // same count) into clippedVertices, clippedUVs and clippedTriangles.
    void ClipTriangles(const float* vertices, int vertexCount, const int* triangles, int triangleIndexCount,
                       const float* uvs);

    std::vector<float> clippedVertices;
    std::vector<float> clippedUVs;
    std::vector<int> clippedTriangles;

  private:
    bool clipping_ = false;
    int endSlot_ = -1;
    std::vector<float> clipTriangles_;  // 6 floats per counter-clockwise triangle
    std::vector<float> polygon_, scratch_;
};

}  // namespace Spine
