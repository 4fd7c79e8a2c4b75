// Highlights every occurrence of a word in a canvas text with coloured
// rectangles, one per line piece of each occurrence. The rectangles are drawn
// by an image object "_TextMark" made a child of the text, covering the
// text's rectangle in the same local coordinates and drawn over it; its
// TextMark (a mesh effect) replaces the image's geometry by the rectangles at
// every rebuild of the image. The search ignores case (simple case folding of
// Latin, Greek and Cyrillic letters) and occurrences never overlap. Positions
// are characters of the layout; an occurrence reaching past the characters laid
// out is cut at the last of them. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/scene/Ref.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Graphic.h"

namespace Engine {
class GameObject;
class Material;
}  // namespace Engine

namespace TesselFrameWork {

class TextMark : public Engine::UI::BaseMeshEffect {
  public:
    static constexpr std::string_view TEXT_MARK_NODE_NAME = "_TextMark";

    // The material new mark images get (none: the UI's default).
    static const std::shared_ptr<Engine::Material>& MarkMat();
    static void SetMarkMat(std::shared_ptr<Engine::Material> material);

    // Highlights `word` in the object's text; an empty word clears. Nothing
    // for a missing object or one without a text.
    static void SetTextMark(Engine::GameObject* object, std::string_view word, float r, float g, float b,
                            float a);
    // Hides the highlight and recolours an existing mark image; never creates one.
    static void ClearTextMark(Engine::GameObject* object, Engine::Color color);
    // The object's text, else the text component of its input field, else none.
    static Engine::UI::CanvasText* GetMarkTarget(Engine::GameObject* object);
    // The mark of the text (its child "_TextMark", recoloured); made when there
    // is none, unless `canNull`.
    static TextMark* GetMarkNode(Engine::UI::CanvasText* text, Engine::Color color, bool canNull);
    // One rectangle as six vertices copied from the source stream's corners.
    static void AddRect(const std::vector<Engine::UIVertex>& source, std::vector<Engine::UIVertex>& output,
                        Engine::Rect rect);
    // The rectangles of the occurrence of `count` characters from `index`:
    // one per line it touches, first line from its first character, last line
    // to its last character, the lines between whole.
    static void AddRect(const Engine::TextInfo& info, int32_t index, int32_t count,
                        std::vector<Engine::Rect>& rects);

    void SetMark(std::string_view word);
    void ClearMark();
    void ModifyMesh(Engine::VertexHelper& vertices) override;
    void RefreshMarkRect();
    // Rich text off: the text as set. On: the characters laid out, then one character 0.
    std::string GetShowText();

    const std::string& MarkText() const { return m_MarkText; }
    const std::vector<Engine::Rect>& MarkRects() const { return m_MarkRect; }

  private:
    Engine::UI::CanvasText* Target();

    Engine::Ref<Engine::UI::CanvasText> m_Text;
    std::string m_MarkText;
    std::vector<Engine::Rect> m_MarkRect;
};

}  // namespace TesselFrameWork
