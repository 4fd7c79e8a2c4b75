/*
 * Cycles an Image through a sprite list in a routine, looping until stop is set or the Image is
 * gone.
 */
#include "views/AnimComponent.h"

#include "platform/ui/Image.h"

namespace TesselFrameWork {

void AnimComponent::PlayAnimation() {
    if (!image)
        image = Engine::Ref<Engine::UI::Image>(gameObject()->GetComponent<Engine::UI::Image>());
    StartRoutine(Sequence());
}

Engine::Routine AnimComponent::Sequence() {
    stop = false;
    // Fixed for the whole run: if 3 sprites shrink to 2, index 2 shows nothing new but still waits
    // its turn.
    const std::size_t count = animationSprites.size();
    std::size_t index = 0;
    while (count > 0 && !stop) {
        if (index > count - 1)
            index = 0;
        Engine::UI::Image* shown = image.Get();
        if (!shown)
            co_return;
        // The list may have shrunk while the sequence waited.
        if (index < animationSprites.size())
            shown->SetSprite(animationSprites[index]);
        ++index;
        // Seconds per sprite, so a larger speed plays slower.
        co_await Engine::WaitForSeconds{speed};
    }
}

}  // namespace TesselFrameWork
