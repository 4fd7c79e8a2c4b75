// Outline polygons from a picture's alpha, for the colliders of props: the
// opaque pixels are dilated by a 9 × 9 square into a mask, the mask's outer
// border is traced from its first inside pixel (rows from 0, columns from 0)
// keeping the outside on the right, and the trace is thinned to a few whole
// pixel points (column, row of the pixel array) in counter-clockwise order
// (y drawn upwards). Static only; main thread (textures).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace Engine {
class Texture2D;
}  // namespace Engine

namespace TesselFrameWork {

class PolygonCreater {
  public:
    using Polygon = std::vector<Engine::Vector2>;
    // One colour per pixel, index y × width + x; inside when red ≥ 0.1.
    using Mask = std::vector<Engine::Color>;

    // Half the side of the square painted around each opaque pixel.
    static constexpr int FILL_SIZE = 4;

    // Walks the mask's border one edge neighbour at a time, trying a right
    // turn, straight on and a left turn in that order.
    class BorderCursor {
      public:
        enum class Direction : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };

        void Init(const Mask& colors, int32_t w, int32_t h, int32_t x, int32_t y, Direction dir);
        // One step; false at a dead end (the cursor stays) or back on the start pixel.
        bool Next();
        // Inside the grid and inside the mask.
        bool CheckPixel(int32_t x, int32_t y) const;

        int32_t CurX() const { return m_CurX; }
        int32_t CurY() const { return m_CurY; }

      private:
        const Mask* m_Colors = nullptr;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
        int32_t m_StartX = 0;
        int32_t m_StartY = 0;
        int32_t m_CurX = 0;
        int32_t m_CurY = 0;
        Direction m_CurDir = Direction::Right;
    };

    // The outline of the pixels whose alpha reaches `alpha`; empty for a null
    // texture or when no pixel does. `max_point` and `min_area` are accepted
    // for callers' sake and not used (8, 16 and 300 always). An unreadable
    // texture: std::runtime_error.
    static Polygon CreatePolygon(Engine::Texture2D* source, float alpha, int32_t max_point, float min_area);
    // The traced (unthinned) points go into `border`; the result is a w × h
    // RGBA32 picture of the mask with those points white, owned by the caller.
    // Null for a null texture.
    static std::shared_ptr<Engine::Texture2D> CreateMask(Engine::Texture2D* source, float alpha,
                                                         Polygon& border);
    // Paints the 9 × 9 square centred on (x, y), clipped to the grid.
    static void FillRect(Mask& colors, int32_t w, int32_t h, int32_t x, int32_t y, Engine::Color c);
    // The border trace into `border` (expected empty): at most w × h points.
    static Polygon& GetImageBorder(const Mask& colors, int32_t w, int32_t h, Polygon& border);
    static Polygon OptimizeBorder(const Polygon& border, float dis, int32_t n, float area);
    // Keeps the points more than `var` from the last kept one.
    static Polygon OptimizePoint(const Polygon& verts, float var);
    // Removes the cheapest corners down to max(4, n), then while one costs less than `area`.
    static Polygon OptimizeFace(const Polygon& verts, int32_t n, float area);
    // The cheapest corner (inward corners cost |z|, outward 2|z|, z twice the
    // triangle's signed area) and its cost; −1 when none costs below 2^22.
    static int32_t GetMinFace(const Polygon& verts, float& min_area);

  private:
    static Mask DilatedMask(Engine::Texture2D& source, float alpha);
};

}  // namespace TesselFrameWork
