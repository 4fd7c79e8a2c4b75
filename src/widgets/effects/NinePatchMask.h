// Draws a nine-sliced image so that its nine-patch frame sits in a movable
// window (`Center`, `Size`, in the image's local space; clamped to the image)
// and the strips between the window and the image's edges repeat the sprite's
// outermost texels (sampled at their centres, half a texel inside the edge). It acts only on an active sliced
// image with a sprite whose stream holds the 54 vertices of a filled centre; anything else is drawn as built.
// AddGrids and AddQuad build grids of quads from scratch and serve MaskProgress too. Main thread only.
#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/ui/Graphic.h"

namespace Engine {
class Texture;
}

namespace TesselFrameWork {

class NinePatchMask : public Engine::UI::BaseMeshEffect {
  public:
    Engine::Vector2 Center() const { return m_Center; }
    void SetCenter(Engine::Vector2 center);
    Engine::Vector2 Size() const { return m_Size; }
    void SetSize(Engine::Vector2 size);

    // For n points and texture points (the same count, at least two): the
    // (n − 1)² quads whose columns the points' x values bound and whose rows
    // their y values bound, column by column from the left, bottom-up within a
    // column. Nothing otherwise.
    static void AddGrids(std::vector<Engine::UIVertex>& list, const std::vector<Engine::Vector2>& points,
                         const std::vector<Engine::Vector2>& uvs, Engine::Color color);
    // Six vertices (l, b), (l, t), (r, t), (r, t), (r, b), (l, b) with the
    // matching texture coordinates, z 0, the colour as truncated bytes.
    static void AddQuad(std::vector<Engine::UIVertex>& list, float l, float b, float r, float t, float uv_l,
                        float uv_b, float uv_r, float uv_t, Engine::Color color);

    void ModifyMesh(Engine::VertexHelper& vertices) override;

    Engine::Vector2 m_Center{0, 0};
    Engine::Vector2 m_Size{100, 100};

  private:
    // The outer strips of the 25-quad grid read half a texel of `texture` inside uv0 and uv3.
    static void InsetStrips(std::vector<Engine::UIVertex>& grid, Engine::Vector2 uv0, Engine::Vector2 uv3,
                            const Engine::Texture* texture);
};

}  // namespace TesselFrameWork
