/*
 * Limits drawn triangles to the area of a clip polygon. ClipStart turns the polygon into
 * counter-clockwise triangles and keeps their coordinates; ClipTriangles then cuts a mesh against
 * each of them and rebuilds vertices, texture coordinates and indices; ClipEnd drops everything.
 * Only one clip can be active at a time. The public result buffers are overwritten by each
 * ClipTriangles call and emptied by ClipEnd, so a caller has to consume them before either.
 */
#include "characters/runtime/scene/SkeletonClipping.h"

#include <algorithm>
#include <cmath>

#include "characters/runtime/Skeleton.h"

namespace Spine {

namespace {

// Twice the signed area of a, b, c: positive when c lies left of the line from a to b, zero when
// the three are collinear. For (0,0), (2,0), (0,3) it gives 2 * 3 - 0 * 0 = 6.
double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool Finite(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Point p inside or on the counter-clockwise triangle a, b, c.
bool InTriangle(const float* p, const float* a, const float* b, const float* c) {
    // The >= makes border points count as inside, so a point touching a candidate ear blocks it.
    // With a clockwise triangle the signs flip and the test fails for interior points.
    return Cross(a[0], a[1], b[0], b[1], p[0], p[1]) >= 0 && Cross(b[0], b[1], c[0], c[1], p[0], p[1]) >= 0 &&
           Cross(c[0], c[1], a[0], a[1], p[0], p[1]) >= 0;
}

// Compared with Cross results and determinants, which are twice an area. It is an absolute limit
// and does not scale with the size of the coordinates.
constexpr double kAreaEpsilon = 1e-12;

}  // namespace

std::vector<int> Triangulator::Triangulate(const std::vector<float>& polygon) {
    std::vector<int> out;
    // Integer division drops an unpaired last value.
    const int points = static_cast<int>(polygon.size() / 2);
    if (points < 3 || !Finite(polygon))
        return out;
    // Drop points that repeat their predecessor.
    std::vector<int> ring;
    ring.reserve(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        if (!ring.empty()) {
            const int last = ring.back();
            if (polygon[2 * i] == polygon[2 * last] && polygon[2 * i + 1] == polygon[2 * last + 1])
                continue;
        }
        ring.push_back(i);
    }
    // A polygon may be closed by repeating its first point. A square given as five points loses
    // index 4 here, and index 0 stays.
    while (ring.size() > 1 && polygon[2 * ring.front()] == polygon[2 * ring.back()] &&
           polygon[2 * ring.front() + 1] == polygon[2 * ring.back() + 1])
        ring.pop_back();
    if (ring.size() < 3)
        return out;
    // Make the ring counter-clockwise.
    double area = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const float* p = &polygon[2 * static_cast<size_t>(ring[i])];
        const float* q = &polygon[2 * static_cast<size_t>(ring[(i + 1) % ring.size()])];
        // Shoelace sum, twice the signed area. The square (0,0), (0,1), (1,1), (1,0) adds 0 - 1 -
        // 1 + 0 = -2, so it is clockwise and gets reversed. The ear test below accepts only left
        // turns and depends on this.
        area += static_cast<double>(p[0]) * q[1] - static_cast<double>(q[0]) * p[1];
    }
    if (area < 0)
        std::reverse(ring.begin(), ring.end());
    auto at = [&](int index) { return &polygon[2 * static_cast<size_t>(index)]; };
    // Ear clipping. Every pass removes one point, so it ends after n − 2
    // passes; a pass that finds no ear (crossing or collinear edges) removes
    // the flattest corner instead, keeping it only when it has area.
    while (ring.size() > 3) {
        const size_t n = ring.size();
        // The value n means "no ear yet"; it also ends the search loop as soon as a real index
        // replaces it.
        size_t ear = n;
        for (size_t i = 0; i < n && ear == n; ++i) {
            const float* a = at(ring[(i + n - 1) % n]);
            const float* b = at(ring[i]);
            const float* c = at(ring[(i + 1) % n]);
            // A right turn or a straight corner cannot be an ear.
            if (Cross(a[0], a[1], b[0], b[1], c[0], c[1]) <= kAreaEpsilon)
                continue;
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n)
                    continue;
                const float* p = at(ring[j]);
                // Compared by coordinates, not by index: an outline may visit one place twice, and
                // such a twin of a corner would count as inside and block a valid ear.
                if ((p[0] == a[0] && p[1] == a[1]) || (p[0] == b[0] && p[1] == b[1]) ||
                    (p[0] == c[0] && p[1] == c[1]))
                    continue;
                empty = !InTriangle(p, a, b, c);
            }
            if (empty)
                ear = i;
        }
        bool keep = true;
        if (ear == n) {
            // No ear: cut the corner with the smallest turn.
            double best = 0;
            for (size_t i = 0; i < n; ++i) {
                const float* a = at(ring[(i + n - 1) % n]);
                const float* b = at(ring[i]);
                const float* c = at(ring[(i + 1) % n]);
                const double turn = std::fabs(Cross(a[0], a[1], b[0], b[1], c[0], c[1]));
                // The first corner is taken whatever its turn, so the initial zero in best never
                // wins. On a tie the earlier corner stays.
                if (ear == n || turn < best) {
                    best = turn;
                    ear = i;
                }
            }
            keep = false;
        }
        const int a = ring[(ear + n - 1) % n], b = ring[ear], c = ring[(ear + 1) % n];
        if (keep) {
            out.insert(out.end(), {a, b, c});
        }
        // Erasing keeps the order of the other points, so the ring's direction holds for the next
        // pass.
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    // Exactly three points are left here, also when the input was a triangle and the loop never
    // ran.
    const float *a = at(ring[0]), *b = at(ring[1]), *c = at(ring[2]);
    if (Cross(a[0], a[1], b[0], b[1], c[0], c[1]) > kAreaEpsilon)
        out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

int SkeletonClipping::ClipStart(const Slot& slot, const ClippingAttachment& clip) {
    // A second clip is refused and the running one stays untouched. The 0 returned here looks the
    // same as the one for an empty polygon; IsClipping() tells them apart.
    if (clipping_)
        return 0;
    const int n = clip.worldVerticesLength;
    // The length counts floats, so 6 means three points.
    if (n < 6)
        return 0;
    std::vector<float> world(static_cast<size_t>(n), 0.0f);
    ComputeWorldVertices(clip, slot, 0, n, world.data(), 0, 2);
    return ClipStart(world, clip.endSlotIndex);
}

int SkeletonClipping::ClipStart(const std::vector<float>& world, int endSlot) {
    if (clipping_)
        return 0;
    // Triangulated before any state says "clipping": a polygon that yields no triangles leaves
    // IsClipping() false.
    const std::vector<int> triangles = Triangulator::Triangulate(world);
    clipTriangles_.clear();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const size_t p = static_cast<size_t>(triangles[t + static_cast<size_t>(k)]) * 2;
            // Coordinates are copied instead of indices, so the caller's polygon need not outlive
            // this call.
            clipTriangles_.push_back(world[p]);
            clipTriangles_.push_back(world[p + 1]);
        }
    }
    if (clipTriangles_.empty())
        return 0;
    clipping_ = true;
    endSlot_ = endSlot;
    return static_cast<int>(clipTriangles_.size() / 6);
}

void SkeletonClipping::ClipEnd(const Slot& slot) {
    // Other slots have no effect, so this can be called for every slot in turn.
    if (clipping_ && slot.Data().index == endSlot_)
        ClipEnd();
}

void SkeletonClipping::ClipEnd() {
    clipping_ = false;
    endSlot_ = -1;
    clipTriangles_.clear();
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
}

void SkeletonClipping::ClipTriangles(const float* vertices, int vertexCount, const int* triangles,
                                     int triangleIndexCount, const float* uvs) {
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    for (int t = 0; t + 2 < triangleIndexCount; t += 3) {
        const int i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        // A bad index drops only its own triangle; it would otherwise read outside the vertex
        // array.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const double x0 = vertices[2 * i0], y0 = vertices[2 * i0 + 1];
        const double x1 = vertices[2 * i1], y1 = vertices[2 * i1 + 1];
        const double x2 = vertices[2 * i2], y2 = vertices[2 * i2 + 1];
        // Twice the signed area of the drawn triangle, and the divisor of the weights below.
        // Either winding is accepted. The isfinite test is needed because NaN would pass the size
        // comparison.
        const double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        if (!std::isfinite(det) || std::fabs(det) < kAreaEpsilon)
            continue;
        // Each clip triangle starts again from the whole source triangle, so one drawn triangle
        // can leave several separate pieces.
        for (size_t c = 0; c + 5 < clipTriangles_.size(); c += 6) {
            polygon_.assign({static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                             static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)});
            // Keep the part of the polygon left of each clip edge.
            for (int e = 0; e < 3 && polygon_.size() >= 6; ++e) {
                const float* a = &clipTriangles_[c + 2 * static_cast<size_t>(e)];
                const float* b = &clipTriangles_[c + 2 * static_cast<size_t>((e + 1) % 3)];
                scratch_.clear();
                const size_t count = polygon_.size() / 2;
                for (size_t p = 0; p < count; ++p) {
                    // These pointers look into polygon_, so output goes to scratch_; appending to
                    // polygon_ itself could move the storage under them.
                    const float* s = &polygon_[2 * p];
                    const float* q = &polygon_[2 * ((p + 1) % count)];
                    const double sd = Cross(a[0], a[1], b[0], b[1], s[0], s[1]);
                    const double qd = Cross(a[0], a[1], b[0], b[1], q[0], q[1]);
                    if (sd >= 0) {
                        scratch_.push_back(s[0]);
                        scratch_.push_back(s[1]);
                    }
                    if ((sd >= 0) != (qd >= 0)) {
                        // One distance is negative and the other is not, so the divisor is never
                        // zero. With sd = 3 and qd = -1, f is 0.75: the crossing lies three
                        // quarters of the way from s to q.
                        const double f = sd / (sd - qd);
                        scratch_.push_back(static_cast<float>(s[0] + (q[0] - s[0]) * f));
                        scratch_.push_back(static_cast<float>(s[1] + (q[1] - s[1]) * f));
                    }
                }
                polygon_.swap(scratch_);
            }
            const int pieces = static_cast<int>(polygon_.size() / 2);
            if (pieces < 3)
                continue;
            // Taken before this piece's points are appended, so its indices address the shared
            // output array.
            const int first = static_cast<int>(clippedVertices.size() / 2);
            for (int p = 0; p < pieces; ++p) {
                const double px = polygon_[2 * static_cast<size_t>(p)],
                             py = polygon_[2 * static_cast<size_t>(p) + 1];
                // Barycentric weights in the source triangle.
                const double w0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det;
                // Each weight is 1 at its own corner. In (0,0), (2,0), (0,3) with det 6, the point
                // (1,0) gets w0 = 0.5, w1 = 0.5 and w2 = 0, so its texture coordinates lie midway
                // between the first two corners.
                const double w1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det;
                const double w2 = 1 - w0 - w1;
                clippedVertices.push_back(static_cast<float>(px));
                clippedVertices.push_back(static_cast<float>(py));
                for (int k = 0; k < 2; ++k)
                    clippedUVs.push_back(static_cast<float>(uvs[2 * i0 + k] * w0 + uvs[2 * i1 + k] * w1 +
                                                            uvs[2 * i2 + k] * w2));
            }
            // A fan is enough because the overlap of two triangles is convex. Five points give
            // three triangles, all sharing the first point.
            for (int p = 1; p + 1 < pieces; ++p)
                clippedTriangles.insert(clippedTriangles.end(), {first, first + p, first + p + 1});
        }
    }
}

}  // namespace Spine
