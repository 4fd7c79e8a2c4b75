#include "widgets/effects/EffectTool.h"

#include <stdexcept>

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasText.h"
#include "widgets/effects/ColliderGraphic.h"
#include "widgets/effects/StackBlur.h"
#include "widgets/effects/TextWordEffect.h"

namespace TesselFrameWork {

std::shared_ptr<Engine::Texture2D> EffectTool::TextureAddBlur(Engine::Texture* texture2D, int32_t radius) {
    return StackBlur::Blur(texture2D, radius);
}

void EffectTool::CopyCollider(Engine::GameObject* dst, Engine::GameObject* src) {
    if (!dst || !dst->IsAlive())
        return;
    if (auto* graphic = dst->GetComponent<ColliderGraphic>())
        graphic->SetCollider(src && src->IsAlive() ? src : nullptr);
}

void EffectTool::ShowWordEffect(Engine::UI::CanvasText* text_ui, int32_t type, int32_t index, int32_t count,
                                float duration, int32_t loop, float param1) {
    if (!text_ui || !text_ui->IsAlive())
        throw std::invalid_argument("text_ui");
    TextWordEffect* effect = TextWordEffect::GetOrAddEffect(text_ui);
    if (!effect)
        return;
    switch (type) {
        case 1:
            effect->ShowJump(index, count, duration, loop, param1);
            break;
        case 2:
            effect->ShowShake(index, count, duration, loop, param1);
            break;
        case 3:
            effect->ShowWobble(index, count, duration, loop, param1);
            break;
        case 4:
            effect->ShowScale(index, count, duration, loop, param1);
            break;
        case 5:
            effect->ShowFlash(index, count, duration, loop);
            break;
        default:
            break;
    }
}

void EffectTool::ClearWordEffect(Engine::UI::CanvasText* text_ui) {
    TextWordEffect::ClearEffect(text_ui);
}

}  // namespace TesselFrameWork
