// The blur of a camera's picture as the Blur pass of its post-render
// pipeline, drawn by a blur material ("Custom/NebrixPostEffect": passes 1/2,
// 3/4 and 5/6 are the two directions of the small, medium and large kernel).
// NebrixFast is the variant CameraUtility drives; Nebrix the plain one. Both
// take their place in the pipeline while enabled. Main thread only.
#pragma once

#include <memory>

#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Material;
class RenderTexture;
}  // namespace Engine

namespace TesselFrameWork {

class CameraPostPipeline;

enum class BlurKernelSize : int32_t { Small = 0, Medium = 1, Big = 2 };

class NebrixBase : public Engine::Behaviour {
  public:
    // Without one the component does not blur.
    std::shared_ptr<Engine::Material> blurMaterial;
    BlurKernelSize kernelSize = BlurKernelSize::Small;
    // The blur strength: the shader's radius, and the down-sampling blend.
    float interpolation = 1;
    // Right shift of the picture's size before blurring.
    int32_t downsample = 1;
    int32_t iterations = 1;
    bool gammaCorrection = true;

    // The multi-iteration blur: per iteration i, "_Radius" = interpolation ×
    // (i + 1), source → T with the kernel's first pass, T → the destination on
    // the last iteration (else back into the source) with its second.
    void Blur(Engine::RenderTexture* source, Engine::RenderTexture* destination);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // The pass this component installs.
    virtual void Pass(Engine::RenderTexture* source, Engine::RenderTexture* destination) = 0;
    CameraPostPipeline* Pipeline();

    Engine::Ref<CameraPostPipeline> m_pipeline;
};

// Copies the picture into a temporary of its size shifted down by
// `downsample` (with a material), and the picture itself into the
// destination, so that a camera with a plain Nebrix still shows its scene.
class Nebrix : public NebrixBase {
  protected:
    void Awake() override;
    void Pass(Engine::RenderTexture* source, Engine::RenderTexture* destination) override;
};

class NebrixFast : public NebrixBase {
  public:
    // The shift used while `fastBlur` is set.
    int32_t fastDownsample = 1;
    // Not read.
    Engine::Ref<Engine::Camera> depthCamera;
    // Only down-sample and copy back.
    bool fastBlur = false;

    // The shift used while `fastBlur` is off.
    void SetDownSample(int32_t sample) { downsample = sample; }

    // The size the pass blurs at: lerp(size, size >> shift, interpolation ×
    // 0.2 + 0.8) with the factor clamped to 0..1, at least 1.
    static int ScaledSize(int size, int32_t shift, float interpolation);
    // Two iterations of the small kernel at radius `interpolation`.
    void FixedBlur(Engine::RenderTexture* source, Engine::RenderTexture* destination);

  protected:
    void Awake() override;
    void Pass(Engine::RenderTexture* source, Engine::RenderTexture* destination) override;

  private:
    Engine::Ref<Engine::Camera> m_Camera;
};

}  // namespace TesselFrameWork
