// The frame's render and the drawing entries outside cameras.
//
// The player runs RenderPipeline::RenderFrame after LateUpdate:
//   1. the canvas update stage (empty until the UI installs it with SetCanvasUpdate);
//   2. culling for every enabled camera (even those that draw nothing this frame)
//      and the visibility notices of renderers whose visibility changed;
//   3. cameras in depth order that something asks pixels of (a target texture,
//      or the screen when a capture of this frame is pending): pre-render hooks,
//      clear, renderers and canvas batches of the camera sorted together,
//      post-render hooks;
//   4. overlay canvas batches over the screen, then pending screen captures;
//   5. the frame's canvas batches are dropped.
// The screen is a back buffer of Screen::Width() x Screen::Height() RGBA
// pixels; it is drawn only on frames that capture it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/render/Rasterizer.h"

namespace Engine {

class Camera;
class Material;
class Mesh;
class RenderTexture;
class Texture;

// One UI draw for the current frame, handed in by the canvas code.
struct CanvasBatch {
    enum class Space {
        Overlay,  // over the screen after every camera; localToWorld maps to screen pixels
        Camera,   // drawn by `camera` only (a screen-space canvas with a camera)
        World,    // drawn by every camera whose culling mask has `layer`
    };
    const Mesh* mesh = nullptr;              // valid until the frame's render ends
    std::vector<const Material*> materials;  // submesh i with material i; null: the UI default
    const Texture* texture = nullptr;        // replaces "_MainTex" when set
    Color color = Color::White();            // multiplies the vertex colours
    float alpha = 1;                         // multiplies the vertex alpha (group alpha)
    Matrix4x4 localToWorld;
    bool clip = false;
    Rect clipRect;                        // in the mesh's local x/y
    std::optional<StencilState> stencil;  // else from the material's stencil properties
    Space space = Space::Overlay;
    const Camera* camera = nullptr;
    int layer = 5;
    int sortingLayerID = 0;
    int sortingOrder = 0;
};

class Graphics {
  public:
    // Draws `source` stretched over the whole of `dest` (the screen when null)
    // through `material` (the copy shader when null) with `source` as its main
    // texture: pass `pass`, or every pass for -1. `dest` becomes the active target.
    static void Blit(const Texture* source, RenderTexture* dest, const Material* material = nullptr,
                     int pass = -1);
    // Clears the active target (the screen when none).
    static void ClearActive(bool clearDepth, bool clearColor, Color color);

    static void SubmitCanvasBatch(CanvasBatch batch);
    // The canvas update stage of every frame (null: none).
    static void SetCanvasUpdate(std::function<void()> stage);

    // The screen's back buffer (sized to the screen at each use).
    static RenderTexture& ScreenBuffer();
    // After frame `frame` renders, `done` receives the screen's pixels (the
    // back buffer). Frames before that draw no screen pixels for it.
    static void CaptureScreenAtFrame(int frame, std::function<void(const RenderTexture& screen)> done);
    // Draw the screen on every frame (off by default).
    static void SetScreenAlwaysDrawn(bool drawn);

    // Back to a fresh process: no batches, captures, stage, screen, idle pool
    // entries, camera callbacks or sorting layers besides Default (tests).
    static void Reset();
};

// The frame's render; the player and cameras call it.
class RenderPipeline {
  public:
    static void RenderFrame();
    // Renders one camera now into its target or the screen, hooks included.
    static void RenderCamera(Camera& camera);

  private:
    static void UpdateVisibility(const std::vector<Camera*>& cameras);
};

}  // namespace Engine
