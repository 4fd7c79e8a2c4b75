// A mesh effect that reveals a text line by line, left to right, as a rate
// goes from 0 to 1. It sits on the parent object of the text, beside an image
// and a stencil mask: the mask lets the text (a child) show only where the
// image has geometry, and this effect cuts that geometry down to the revealed
// area (at most two quads: the lines already complete, and the part of the
// current line). The text's local space is taken to coincide with its
// parent's: its line extents are used directly as coordinates of the image.
//
// Rate 0 still shows a sliver one unit wide at the start of the first line;
// rate 1 reveals every line. A text without lines hides everything. Main
// thread only (the scratch lists are shared by every mask and used only
// within one rebuild).
#pragma once

#include <vector>

#include "platform/scene/Ref.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/VertexHelper.h"
#include "views/tween/TextReveal.h"

class TextMask : public TesselFrameWork::TextReveal {
  public:
    // Scratch copy of the graphic's triangle stream, and the built quads.
    static std::vector<Engine::UIVertex> CacheVertexList;
    static std::vector<Engine::UIVertex> AllCacheVertexList;

    // The text to reveal.
    Engine::Ref<Engine::UI::CanvasText> m_Target;
    // Revealed fraction: 0 (nothing but a sliver) to 1 (all).
    float m_Rate = 0;

    // The enabled flag of the image and the stencil mask on this object (when
    // present) and of this effect.
    void SetMaskEnable(bool e) override;
    // Stores the rate and asks the graphic for a new geometry.
    void SetMaskRate(float r) override;
    void UpdateMask();

    void ModifyMesh(Engine::VertexHelper& vertices) override;

    // Appends the rectangle (x0, y0)-(x1, y1) as six vertices copied from the
    // source stream's vertices 0, 1, 2, 2, 4 and 0 (colours, texture
    // coordinates, normals and tangents kept), positions replaced. A source
    // of fewer than six vertices adds nothing.
    static void AddQuad(float x0, float y0, float x1, float y1, const std::vector<Engine::UIVertex>& source,
                        std::vector<Engine::UIVertex>& output);
};
