// Registers the UI components with the archives' component registry, so that
// scene-object templates (views, windows) hold UI trees with their fields.
#pragma once

namespace Engine::UI {

void RegisterUIComponents();
// The widgets (selectable, button, toggle, slider, scrollbar, drop-down, input
// field); RegisterUIComponents calls it.
void RegisterWidgetComponents();

}  // namespace Engine::UI
