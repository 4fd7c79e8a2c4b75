/*
 * Marking a word runs in two stages. SetTextMark finds the text, finds or builds its mark child,
 * and SetMark stores the word there and requests a rebuild. At the rebuild ModifyMesh searches the
 * shown text again, turns each hit into rectangles through the layout's character and line data,
 * and swaps the image's quad for them. Clearing empties the word and deactivates the child, which
 * stays for the next mark.
 */
#include "widgets/effects/TextMark.h"

#include <algorithm>

#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/text/CaseFold.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RichText.h"
#include "widgets/effects/MeshEffectMath.h"

namespace TesselFrameWork {

namespace {

std::shared_ptr<Engine::Material>& MarkMaterial() {
    static std::shared_ptr<Engine::Material> material;
    return material;
}

}  // namespace

const std::shared_ptr<Engine::Material>& TextMark::MarkMat() {
    return MarkMaterial();
}

void TextMark::SetMarkMat(std::shared_ptr<Engine::Material> material) {
    MarkMaterial() = std::move(material);
}

Engine::UI::CanvasText* TextMark::GetMarkTarget(Engine::GameObject* object) {
    if (!object || !object->IsAlive())
        return nullptr;
    if (auto* text = object->GetComponent<Engine::UI::CanvasText>())
        return text;
    if (auto* field = object->GetComponent<Engine::UI::InputField>())
        return field->textComponent();
    return nullptr;
}

TextMark* TextMark::GetMarkNode(Engine::UI::CanvasText* text, Engine::Color color, bool canNull) {
    if (!text || !text->IsAlive())
        return nullptr;
    // Only a direct child counts as this text's mark. The result is null when that child carries
    // no TextMark, so callers must test it.
    if (Engine::Transform* found = text->transform()->Find(TEXT_MARK_NODE_NAME);
        found && found->Parent() == text->transform()) {
        if (auto* image = found->gameObject()->GetComponent<Engine::UI::Image>())
            image->SetColor(color);
        return found->gameObject()->GetComponent<TextMark>();
    }
    if (canNull)
        return nullptr;
    Engine::RectTransform* rt =
        Engine::RectTransform::CreateObject(std::string(TEXT_MARK_NODE_NAME), text->transform());
    // With the same pivot, stretched anchors and no size delta, the child's local origin and
    // rectangle match the text's, so layout coordinates can be used as vertex positions
    // unconverted.
    rt->SetPivot(text->rectTransform()->pivot());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetAnchoredPosition({0, 0});
    rt->SetLocalScale({1, 1, 1});
    rt->SetLocalRotation(Engine::Quaternion::Identity());
    rt->SetSizeDelta({0, 0});
    auto* image = rt->gameObject()->AddComponent<Engine::UI::Image>();
    image->SetColor(color);
    if (MarkMat())
        image->SetMaterial(MarkMat());
    image->SetRaycastTarget(false);  // the highlight never takes touches
    return rt->gameObject()->AddComponent<TextMark>();
}

void TextMark::SetTextMark(Engine::GameObject* object, std::string_view word, float r, float g, float b,
                           float a) {
    if (!object || !object->IsAlive())
        return;
    const Engine::Color color(r, g, b, a);
    // Handled before GetMarkNode is asked to create, so clearing a text that was never marked
    // builds no child.
    if (word.empty()) {
        ClearTextMark(object, color);
        return;
    }
    if (Engine::UI::CanvasText* target = GetMarkTarget(object))
        if (TextMark* mark = GetMarkNode(target, color, false))
            mark->SetMark(word);
}

void TextMark::ClearTextMark(Engine::GameObject* object, Engine::Color color) {
    Engine::UI::CanvasText* target = GetMarkTarget(object);
    if (!target)
        return;
    if (TextMark* mark = GetMarkNode(target, color, true))
        mark->ClearMark();
}

void TextMark::AddRect(const std::vector<Engine::UIVertex>& source, std::vector<Engine::UIVertex>& output,
                       Engine::Rect rect) {
    AppendCornerQuad(rect.xMin(), rect.yMin(), rect.xMax(), rect.yMax(), source, output);
}

void TextMark::AddRect(const Engine::TextInfo& info, int32_t index, int32_t count,
                       std::vector<Engine::Rect>& rects) {
    // The smaller of the stated count and the array size bounds every index used below.
    const int64_t laidOut =
        std::min<int64_t>(info.characterCount, static_cast<int64_t>(info.characterInfo.size()));
    if (count <= 0 || index < 0 || index >= laidOut)
        return;
    const auto first = static_cast<size_t>(index);
    // The sum is taken in 64 bits so that a large count cannot overflow. With 10 characters laid
    // out, index 8 and count 5 give min(12, 9), so the last character is 9.
    const auto last = static_cast<size_t>(std::min<int64_t>(int64_t{index} + count - 1, laidOut - 1));
    const Engine::CharacterInfo& from = info.characterInfo[first];
    const Engine::CharacterInfo& to = info.characterInfo[last];
    const int lines = std::min(info.lineCount, static_cast<int>(info.lineInfo.size()));
    if (from.lineNumber < 0 || to.lineNumber < from.lineNumber || to.lineNumber >= lines)
        return;
    const auto extents = [&](int line) { return info.lineInfo[static_cast<size_t>(line)].lineExtents; };
    const float xF = from.bottomLeft.x, xT = to.bottomRight.x;
    // Height comes from the line's extents and not from the glyphs, so a mark is equally tall over
    // low and high letters.
    if (from.lineNumber == to.lineNumber) {
        const Engine::Extents e = extents(from.lineNumber);
        rects.push_back({xF, e.min.y, xT - xF, e.max.y - e.min.y});
        return;
    }
    const Engine::Extents head = extents(from.lineNumber);
    rects.push_back({xF, head.min.y, head.max.x - xF, head.max.y - head.min.y});
    for (int line = from.lineNumber + 1; line < to.lineNumber; ++line) {
        const Engine::Extents e = extents(line);
        rects.push_back({e.min.x, e.min.y, e.max.x - e.min.x, e.max.y - e.min.y});
    }
    const Engine::Extents tail = extents(to.lineNumber);
    rects.push_back({tail.min.x, tail.min.y, xT - tail.min.x, tail.max.y - tail.min.y});
}

// The parent's text is looked up on first use and then kept; while none is found, each call looks
// again.
Engine::UI::CanvasText* TextMark::Target() {
    if (!m_Text) {
        if (Engine::Transform* parent = transform()->Parent())
            m_Text = Engine::Ref<Engine::UI::CanvasText>(
                parent->gameObject()->GetComponent<Engine::UI::CanvasText>());
    }
    return m_Text.Get();
}

std::string TextMark::GetShowText() {
    Engine::UI::CanvasText* text = Target();
    if (!text)
        return {};
    if (!text->richText())
        return text->text();
    // One character is appended per layout entry, so a position in the decoded string is also an
    // index into characterInfo, and markup that is not laid out cannot shift it.
    const Engine::TextInfo& info = text->textInfo();
    const int64_t laidOut =
        std::min<int64_t>(info.characterCount, static_cast<int64_t>(info.characterInfo.size()));
    std::string shown;
    for (int64_t i = 0; i < laidOut; ++i)
        Engine::AppendUtf8(shown, info.characterInfo[static_cast<size_t>(i)].character);
    shown.push_back('\0');
    return shown;
}

void TextMark::RefreshMarkRect() {
    m_MarkRect.clear();
    const std::u32string shown = Engine::DecodeUtf8(GetShowText());
    std::u32string word = Engine::DecodeUtf8(m_MarkText);
    if (shown.empty() || word.empty() || !Target())
        return;
    // Folding maps one character to one character, so a position found in the folded copy holds
    // for the shown text too.
    std::u32string folded(shown.size(), 0);
    std::transform(shown.begin(), shown.end(), folded.begin(), Engine::FoldCase);
    std::transform(word.begin(), word.end(), word.begin(), Engine::FoldCase);
    const Engine::TextInfo& info = Target()->textInfo();
    // The search resumes behind the whole hit: "aa" in "aaaa" is found at 0 and 2, not at 1.
    for (size_t at = folded.find(word); at != std::u32string::npos;
         at = folded.find(word, at + word.size())) {
        if (at > static_cast<size_t>(INT32_MAX))
            break;
        AddRect(info, static_cast<int32_t>(at),
                static_cast<int32_t>(std::min<size_t>(word.size(), INT32_MAX)), m_MarkRect);
    }
}

// The object is activated because ClearMark may have switched it off. The graphic is marked dirty
// as well, since a changed word on an already active object would otherwise not cause a rebuild.
void TextMark::SetMark(std::string_view word) {
    m_MarkText = std::string(word);
    gameObject()->SetActive(true);
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void TextMark::ClearMark() {
    m_MarkText.clear();
    gameObject()->SetActive(false);
}

// The rectangles are computed anew at each rebuild, so they follow the text and layout of that
// moment.
void TextMark::ModifyMesh(Engine::VertexHelper& vertices) {
    RefreshMarkRect();
    // Without this the image would keep its own quad and cover the whole text.
    if (m_MarkRect.empty()) {
        vertices.Clear();
        return;
    }
    // The untouched quad is read once and serves as the corner template for every rectangle; two
    // rectangles give 12 vertices.
    const std::vector<Engine::UIVertex> source = ReadStream(vertices);
    std::vector<Engine::UIVertex> output;
    output.reserve(m_MarkRect.size() * 6);
    for (const Engine::Rect& rect : m_MarkRect)
        AddRect(source, output, rect);
    ReplaceStream(vertices, output);
}

}  // namespace TesselFrameWork
