// Registers the UI components with the archives' component registry, so that
// scene-object templates (views, windows) hold UI trees with their fields.
#pragma once

namespace Engine::UI {

void RegisterUIComponents();

}  // namespace Engine::UI
