// The view manager's part of the start scene, built beside the root object:
// the UI camera "Camera" (viewCamera), the view canvas (child "View": the
// Bottom root), the upper and highest canvases ("ViewCanvasUpper/View",
// "ViewCanvasHighest/View"), the hall canvas, the hidden root and an event
// system. The canvases stand in front of the UI camera and scale to a
// 1080 × 1920 reference; each has a graphic raycaster (the input lock).
#pragma once

namespace Engine {
class GameObject;
}

namespace TesselFrameWork {

class ViewManager;

// Adds the ViewManager component and its scene objects under `root`.
ViewManager* BuildViewScene(Engine::GameObject* root);

}  // namespace TesselFrameWork
