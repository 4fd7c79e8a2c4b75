// A colour per corner of a graphic: the stream's vertex i takes the colour of
// its corner (0 left-bottom, 1 left-top, 2 and 3 right-top, 4 right-bottom,
// every other index left-bottom), replacing its own colour; the rasterizer
// blends between the corners. It has no active test: a disabled ColorImage
// still recolours whenever its graphic rebuilds. A new one holds (1, 1, 1, 1)
// in byte channels (almost transparent black) until its colours are set.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/math/Color.h"
#include "platform/ui/Graphic.h"

namespace TesselFrameWork {

class ColorImage : public Engine::UI::BaseMeshEffect {
  public:
    Engine::Color32 LeftBottom() const { return m_LeftBottom; }
    void SetLeftBottom(Engine::Color32 color);
    Engine::Color32 LeftTop() const { return m_LeftTop; }
    void SetLeftTop(Engine::Color32 color);
    Engine::Color32 RightTop() const { return m_RightTop; }
    void SetRightTop(Engine::Color32 color);
    Engine::Color32 RightBottom() const { return m_RightBottom; }
    void SetRightBottom(Engine::Color32 color);
    // A horizontal gradient: the left corners `left`, the right corners `right`.
    void SetLeftRight(Engine::Color32 left, Engine::Color32 right);
    // A vertical gradient: the top corners `top`, the bottom corners `bottom`.
    void SetTopBottom(Engine::Color32 top, Engine::Color32 bottom);
    Engine::Color32 GetVertexColor(int32_t index) const;

    void ModifyMesh(Engine::VertexHelper& vertices) override;

    Engine::Color32 m_LeftBottom{1, 1, 1, 1};
    Engine::Color32 m_LeftTop{1, 1, 1, 1};
    Engine::Color32 m_RightTop{1, 1, 1, 1};
    Engine::Color32 m_RightBottom{1, 1, 1, 1};

  private:
    void Repaint();
};

}  // namespace TesselFrameWork
