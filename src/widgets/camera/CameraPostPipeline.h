// A camera's chain of full-screen passes, at most one per slot, run in slot
// order after the camera has rendered. While a pass is active the camera
// renders into a temporary texture of its target's size (the viewport widened
// to the whole texture unless `keepRect`); after rendering, one pass draws
// that picture straight into the camera's own target, several go through
// intermediate temporaries of the picture's size, and every temporary goes
// back to the pool within the frame. Clients: the blur (slot Blur), the colour
// filter and mask of CameraUtility, the cross fade. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Material;
class RenderTexture;
}  // namespace Engine

namespace TesselFrameWork {

// A pass's place in the chain: lower runs first.
enum class CameraPostOrder : int32_t { Blur = 0, ColorFilterPostRender = 1, FadePostRender = 2, Mask = 3 };

class CameraPostPipeline : public Engine::Behaviour, public Engine::ICameraRenderHook {
  public:
    // Draws the source into the destination; a null destination is the screen.
    using PostFunc = std::function<void(Engine::RenderTexture* source, Engine::RenderTexture* destination)>;
    struct PostEntry {
        CameraPostOrder Order = CameraPostOrder::Blur;
        PostFunc Post;
        // Clear an intermediate destination to transparent black before the pass.
        bool NeedClear = false;
        // Which installation this is, so that a client removes only its own pass.
        uint64_t Id = 0;
    };

    // Clears textures through its "_Color"; set in content.
    std::shared_ptr<Engine::Material> ClearMat;
    // Keep the camera's viewport while rendering into the pass texture.
    bool keepRect = false;

    // Installs or replaces the slot's pass (a switched-off slot gets the new
    // pass and stays off), switches the pipeline on and sets the clear mode.
    // Returns the installation's id.
    uint64_t AddPost(CameraPostOrder order, PostFunc post, bool clear);
    // Removes the slot's pass, active or off; on while an active pass remains.
    void RemovePost(CameraPostOrder order);
    // The same, only while the slot holds installation `id`; true when removed.
    bool RemovePost(CameraPostOrder order, uint64_t id);
    void DisablePost(CameraPostOrder order);
    void EnablePost(CameraPostOrder order);
    // Fills the texture (the screen when null) with the colour through
    // ClearMat; nothing without it.
    void ClearColor(Engine::RenderTexture* texture, Engine::Color color);
    // Clear to the background colour while on, depth only while off.
    void CheckFlag();

    // The slot's installation, active or off; null when empty.
    const PostEntry* FindPost(CameraPostOrder order) const;
    bool IsPostActive(CameraPostOrder order) const { return m_onPostRenders.contains(order); }
    Engine::Camera* camera() const { return m_camera.Get(); }

    void OnPreRender() override;
    void OnPostRender() override;

  protected:
    void Awake() override;

  private:
    void Refresh();
    void Clear(Engine::RenderTexture& texture);

    Engine::Ref<Engine::Camera> m_camera;
    std::map<CameraPostOrder, PostEntry> m_onPostRenders;
    std::map<CameraPostOrder, PostEntry> m_disablePostRenders;
    std::shared_ptr<Engine::RenderTexture> m_primary;
    Engine::Rect m_viewPort;
    // This render was turned into the pass texture (pre- and post-render pair up).
    std::shared_ptr<Engine::RenderTexture> m_source;
    uint64_t m_nextId = 1;
};

}  // namespace TesselFrameWork
