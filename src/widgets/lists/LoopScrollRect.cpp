/*
 * Registers LoopScrollRect with the engine's scroll-view fields; content and viewport go through
 * setters, not straight into members.
 */
#include "widgets/lists/LoopScrollRect.h"

#include "platform/ui/ScrollRectFields.h"

namespace TesselFrameWork {

void RegisterLoopScrollRect() {
    Engine::UI::ScrollRectFields<LoopScrollRect>("LoopScrollRect")
        .LinkProperty("content", &Engine::UI::ScrollRect::SetContent)
        .LinkProperty("viewport", &Engine::UI::ScrollRect::SetViewport);
}

}  // namespace TesselFrameWork
