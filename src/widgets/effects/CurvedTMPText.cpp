/*
 * Bends a text around a circle. Start hooks RingText into the text's pre-draw step, where it moves
 * the vertices of every mesh in place, and OnDestroy removes the hook.
 */
#include "widgets/effects/CurvedTMPText.h"

#include <cmath>
#include <numbers>

#include "platform/ui/CanvasText.h"
#include "widgets/effects/MeshEffectMath.h"

void CurvedTMPText::Start() {
    auto* text = GetComponent<Engine::UI::CanvasText>();
    // The token test keeps a second Start from adding a second handler, which would bend the text
    // twice.
    if (!text || hookToken_)
        return;
    text_ = Engine::Ref<Engine::UI::CanvasText>(text);
    Engine::Ref<CurvedTMPText> self(this);
    hookToken_ = text->AddPreDrawHandler([self](Engine::TextInfo& info) {
        if (const CurvedTMPText* curve = self.Get())
            curve->RingText(info);
    });
    // Asks for a rebuild, so that text laid out before the hook was added is bent too.
    text->SetVerticesDirty();
}

void CurvedTMPText::OnDestroy() {
    if (Engine::UI::CanvasText* text = text_.Get(); text && hookToken_)
        text->RemovePreDrawHandler(hookToken_);
    hookToken_ = 0;
}

void CurvedTMPText::RingText(Engine::TextInfo& info) const {
    double sumX = 0, sumY = 0, sumZ = 0;
    size_t slots = 0;
    for (const Engine::MeshInfo& mesh : info.meshInfo) {
        for (const Engine::Vector3& p : mesh.vertices) {
            sumX += p.x;
            sumY += p.y;
            sumZ += p.z;
        }
        slots += mesh.vertices.size();
    }
    if (slots == 0)
        return;
    const auto n = static_cast<double>(slots);
    const float r = TesselFrameWork::FiniteOrZero(radius);
    // The centre lies one radius below the mean vertex, and must be found before the second loop
    // overwrites the positions.
    const Engine::Vector3 center{static_cast<float>(sumX / n), static_cast<float>(sumY / n - r),
                                 static_cast<float>(sumZ / n)};
    const double circumference = 2 * std::numbers::pi * r;
    for (Engine::MeshInfo& mesh : info.meshInfo) {
        for (Engine::Vector3& p : mesh.vertices) {
            // With radius 100 the circumference is about 628.3, so x = 157.1 is a quarter turn, to
            // the right of the centre. Radius 0 gives no finite turn, and 0 is used.
            double turn = p.x / circumference;  // in whole turns
            if (!std::isfinite(turn))
                turn = 0;
            const double alpha = std::fmod(turn * 360.0, 360.0) * std::numbers::pi / 180.0;
            const double distance = p.y - center.y;
            p = {center.x + static_cast<float>(std::sin(alpha) * distance),
                 center.y + static_cast<float>(std::cos(alpha) * distance), center.z};
        }
    }
}
