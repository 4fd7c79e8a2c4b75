/*
 * Searches the object's hierarchy on enabling and logs the image components that have nothing to
 * draw.
 */
#include "widgets/effects/DebugEmptyImg.h"

#include <string>

#include "platform/log/Logger.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

void DebugEmptyImg::OnEnable() {
    Engine::GameObject* owner = gameObject();
    // Takes the common base Component, so that both image types share one message; `owner` is
    // captured as a pointer and used only during this call.
    const auto report = [owner](const Engine::Component* image) {
        Engine::Logger::Instance().Error("存在空图片:" + image->gameObject()->Name() +
                                         ", prefab名称: " + owner->Name());
    };
    for (const Engine::UI::Image* image : owner->GetComponentsInChildren<Engine::UI::Image>())
        if (!image->sprite())
            report(image);
    for (const Engine::UI::RawImage* raw : owner->GetComponentsInChildren<Engine::UI::RawImage>())
        if (!raw->texture())
            report(raw);
}
