/*
 * Turns the opaque part of a texture into a simplified outline polygon in pixel coordinates.
 * DilatedMask marks every pixel near an opaque one, GetImageBorder walks the edge of the first
 * marked region with a BorderCursor, and OptimizePoint followed by OptimizeFace thins the
 * resulting points. CreatePolygon runs the whole chain; CreateMask stops after the walk and
 * returns the mask as a picture with the border drawn in white.
 */
#include "widgets/effects/PolygonCreater.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/render/Texture.h"

namespace TesselFrameWork {

namespace {

// Must lie between the mask's background red of 0 and the 0.3 of kGrey, since CheckPixel tells
// inside from outside by red alone.
constexpr float kInside = 0.1f;
const Engine::Color kGrey{0.3f, 0.3f, 0.3f, 1};

float SquaredDistance(Engine::Vector2 a, Engine::Vector2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

void PolygonCreater::BorderCursor::Init(const Mask& colors, int32_t w, int32_t h, int32_t x, int32_t y,
                                        Direction dir) {
    // Only the address is kept, so the mask must outlive the cursor.
    m_Colors = &colors;
    m_Width = w;
    m_Height = h;
    m_StartX = m_CurX = x;
    m_StartY = m_CurY = y;
    m_CurDir = dir;
}

bool PolygonCreater::BorderCursor::CheckPixel(int32_t x, int32_t y) const {
    // Positions beyond the picture count as outside, so a region touching the edge is traced along
    // it with no special case.
    if (!m_Colors || x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return false;
    const std::size_t index =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x);
    return index < m_Colors->size() && (*m_Colors)[index].r >= kInside;
}

// Follows the edge by keeping the outside on its right, trying a right turn before going straight
// and a left turn last. It returns false once it is back at the start, and also when none of the
// three steps is possible, as turning back is not tried.
bool PolygonCreater::BorderCursor::Next() {
    struct Try {
        int dx, dy;
        Direction heading;
    };
    // Right turn, straight on, left turn for each heading.
    static constexpr Try kTries[4][3] = {
        /* Left  */ {{0, 1, Direction::Up}, {-1, 0, Direction::Left}, {0, -1, Direction::Down}},
        /* Right */ {{0, -1, Direction::Down}, {1, 0, Direction::Right}, {0, 1, Direction::Up}},
        /* Up    */ {{1, 0, Direction::Right}, {0, 1, Direction::Up}, {-1, 0, Direction::Left}},
        /* Down  */ {{-1, 0, Direction::Left}, {0, -1, Direction::Down}, {1, 0, Direction::Right}},
    };
    for (const Try& t : kTries[static_cast<int>(m_CurDir)]) {
        if (!CheckPixel(m_CurX + t.dx, m_CurY + t.dy))
            continue;
        m_CurX += t.dx;
        m_CurY += t.dy;
        m_CurDir = t.heading;
        return m_CurX != m_StartX || m_CurY != m_StartY;
    }
    return false;
}

void PolygonCreater::FillRect(Mask& colors, int32_t w, int32_t h, int32_t x, int32_t y, Engine::Color c) {
    if (w <= 0 || h <= 0 || colors.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return;
    // A square of 2 × FILL_SIZE + 1 pixels a side around (x, y), clipped at the picture's edges.
    const int y0 = std::max(0, y - FILL_SIZE), y1 = std::min(h - 1, y + FILL_SIZE);
    const int x0 = std::max(0, x - FILL_SIZE), x1 = std::min(w - 1, x + FILL_SIZE);
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px)
            colors[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(px)] = c;
}

// Appends to the list it is given and does not clear it. Only the first region met is traced;
// later ones are ignored.
PolygonCreater::Polygon& PolygonCreater::GetImageBorder(const Mask& colors, int32_t w, int32_t h,
                                                        Polygon& border) {
    if (w <= 0 || h <= 0)
        return border;
    BorderCursor cursor;
    cursor.Init(colors, w, h, 0, 0, BorderCursor::Direction::Right);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!cursor.CheckPixel(x, y))
                continue;
            border.push_back({static_cast<float>(x), static_cast<float>(y)});
            // The scan goes row by row from y 0, so nothing marked lies below this pixel or to its
            // left in the row. Heading right therefore starts with the outside on the right hand,
            // and the walk runs counter-clockwise with y up.
            cursor.Init(colors, w, h, x, y, BorderCursor::Direction::Right);
            if (!cursor.Next())
                return border;
            // Ends a walk that never comes back to its start. With the start already stored, a 4 ×
            // 3 mask allows 11 more points, 12 in all.
            for (int64_t budget = static_cast<int64_t>(w) * h - 1; budget > 0; --budget) {
                border.push_back({static_cast<float>(cursor.CurX()), static_cast<float>(cursor.CurY())});
                if (!cursor.Next())
                    break;
            }
            return border;
        }
    }
    return border;
}

PolygonCreater::Polygon PolygonCreater::OptimizePoint(const Polygon& verts, float var) {
    Polygon kept;
    if (verts.empty())
        return kept;
    const float limit = var * var;
    kept.push_back(verts.front());
    // Distance is measured from the last point kept, not from the previous one. With var 8, points
    // at x 0, 1, 2 and so on keep 0, 9 and 18, as a distance of exactly 8 is dropped.
    for (std::size_t i = 1; i < verts.size(); ++i)
        if (SquaredDistance(verts[i], kept.back()) > limit)
            kept.push_back(verts[i]);
    // The outline is closed, so its last point is also a neighbour of the first. The size test
    // keeps at least three points.
    if (kept.size() > 3 && SquaredDistance(kept.back(), kept.front()) <= limit)
        kept.pop_back();
    return kept;
}

int32_t PolygonCreater::GetMinFace(const Polygon& verts, float& min_area) {
    int32_t best = -1;
    min_area = 4194304.0f;
    const std::size_t count = verts.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Engine::Vector2 p = verts[(i + count - 1) % count];
        const Engine::Vector2 c = verts[i];
        const Engine::Vector2 q = verts[(i + 1) % count];
        // Twice the signed area of the triangle made by the corner and its two neighbours; it is
        // negative for an outward corner of a counter-clockwise outline. Such a corner costs
        // double, since removing it cuts into the shape while removing a notch only fills it:
        // (0,0), (10,0), (10,10) gives -100 and costs 200, the mirrored notch 100.
        const float z = (q.x - p.x) * (c.y - p.y) - (q.y - p.y) * (c.x - p.x);
        const float cost = z > 0 ? std::fabs(z) : 2 * std::fabs(z);
        // On a tie the earlier corner wins. An empty list leaves the index at -1.
        if (cost < min_area) {
            best = static_cast<int32_t>(i);
            min_area = cost;
        }
    }
    return best;
}

PolygonCreater::Polygon PolygonCreater::OptimizeFace(const Polygon& verts, int32_t n, float area) {
    Polygon copy = verts;
    const std::size_t limit = static_cast<std::size_t>(std::max(4, n));
    while (copy.size() > 3) {
        float cost = 0;
        const int32_t corner = GetMinFace(copy, cost);
        // Above the limit the cheapest corner goes whatever it costs; at or below it, only while
        // it costs less than area. Costs are worked out afresh each round because a removal
        // changes the triangles of both neighbours.
        if (corner < 0 || (copy.size() <= limit && cost >= area))
            break;
        copy.erase(copy.begin() + corner);
    }
    return copy;
}

PolygonCreater::Polygon PolygonCreater::OptimizeBorder(const Polygon& border, float dis, int32_t n,
                                                       float area) {
    // Points are thinned by distance first because OptimizeFace scans all corners for each one it
    // removes.
    return OptimizeFace(OptimizePoint(border, dis), n, area);
}

PolygonCreater::Mask PolygonCreater::DilatedMask(Engine::Texture2D& source, float alpha) {
    const int w = source.width(), h = source.height();
    const std::vector<Engine::Color> pixels = source.GetPixels();
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (pixels.size() != count)
        throw std::runtime_error("PolygonCreater: the pixels of texture '" + source.Name() +
                                 "' cannot be read");
    Mask mask(count, Engine::Color{0, 0, 0, 1});
    // Opacity is read from the source and the squares go into a separate mask, so a marked pixel
    // does not spread any further.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                       static_cast<std::size_t>(x)]
                    .a >= alpha)
                FillRect(mask, w, h, x, y, kGrey);
    return mask;
}

PolygonCreater::Polygon PolygonCreater::CreatePolygon(Engine::Texture2D* source, float alpha,
                                                      int32_t /*max_point*/, float /*min_area*/) {
    Polygon border;
    if (!source || !source->IsAlive())
        return border;
    const Mask mask = DilatedMask(*source, alpha);
    GetImageBorder(mask, source->width(), source->height(), border);
    // Points within 8 pixels of the last kept one go first, then corners down to 16 at any cost.
    // After that a corner goes only below cost 300, a notch of under 150 square pixels or an
    // outward corner of under 75.
    return OptimizeFace(OptimizePoint(border, 8), 16, 300);
}

std::shared_ptr<Engine::Texture2D> PolygonCreater::CreateMask(Engine::Texture2D* source, float alpha,
                                                              Polygon& border) {
    if (!source || !source->IsAlive())
        return nullptr;
    const int w = source->width(), h = source->height();
    Mask mask = DilatedMask(*source, alpha);
    GetImageBorder(mask, w, h, border);
    // Drawn after the trace. The range test matters because the caller's list may already hold
    // points from elsewhere.
    for (const Engine::Vector2& p : border)
        if (p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(w) && p.y < static_cast<float>(h))
            mask[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(p.x)] = Engine::Color::White();
    auto picture = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA32, false);
    picture->SetWrapMode(Engine::TextureWrapMode::Clamp);
    picture->SetFilterMode(Engine::FilterMode::Point);
    picture->SetPixels(mask);
    picture->Apply();
    return picture;
}

}  // namespace TesselFrameWork
