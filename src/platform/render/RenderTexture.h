// Render targets: textures cameras and blits draw into, with an optional depth
// buffer and an 8-bit stencil buffer (stencil with a depth of 24 or 32 bits).
// The temporary pool hands out targets that no one holds and takes them back;
// `active` is the target that reads (Texture2D::ReadPixels) and clears use.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Texture.h"

namespace Engine {

class RenderTexture : public Texture {
  public:
    // `depth` is 0, 16, 24 or 32 bits (other values round up to the next of them).
    RenderTexture(int width, int height, int depth = 0, TextureFormat format = TextureFormat::ARGB32);
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depth = 0,
                                                 TextureFormat format = TextureFormat::ARGB32) {
        return std::make_shared<RenderTexture>(width, height, depth, format);
    }

    int depth() const { return depth_; }
    // Allocates the buffers (drawing into a target creates it first). True once created.
    bool CreateBuffers();
    bool IsCreated() const { return created_; }
    // Frees the buffers; the target can be created again.
    void Release();
    // The contents become undefined; here they are kept.
    void DiscardContents() {}

    // Null without a depth of 24 or more bits.
    uint8_t* StencilBuffer() { return stencil_.empty() ? nullptr : stencil_.data(); }
    float* DepthBuffer() { return depthBuffer_.empty() ? nullptr : depthBuffer_.data(); }
    // Clears colour (and depth and stencil when asked) inside `area` (pixels).
    void Clear(bool clearDepth, bool clearColor, Color color, const Rect* area = nullptr);

    // The target reads and clears use; null is the screen. A destroyed target reads as null.
    static RenderTexture* active();
    static void SetActive(RenderTexture* target);

    // A target of that size, depth and format that no one else holds; the same
    // object again only after it was released. It is handed out bilinear and
    // clamped, so a picture drawn from it never wraps the far edge into its
    // border.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       TextureFormat format = TextureFormat::ARGB32);
    // Gives a temporary target back. A target the pool does not have out (never
    // handed out, or already given back) changes nothing and logs one warning.
    static void ReleaseTemporary(RenderTexture* target);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
        ReleaseTemporary(target.get());
    }
    // Targets handed out and not yet given back.
    static int TemporaryOutCount();
    // Drops every idle pooled target (tests start from an empty pool).
    static void ClearTemporaryPool();

  protected:
    void OnAssetDestroyed() override;

  private:
    int depth_ = 0;
    bool created_ = false;
    std::vector<uint8_t> stencil_;
    std::vector<float> depthBuffer_;
};

}  // namespace Engine
