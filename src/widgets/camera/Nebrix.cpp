/*
 * Installs a blur pass in the camera's post pipeline while the component is enabled, and draws it
 * when the pipeline calls back. The base class handles adding and removing the pass and offers a
 * multi-iteration blur; each subclass supplies its own Pass. NebrixFast shrinks the picture by an
 * amount tied to the blur strength, then either stretches it back or runs two blur rounds on it.
 * Intermediate pictures are pooled temporaries, released before the method that took them returns.
 */
#include "widgets/camera/Nebrix.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "widgets/camera/CameraPostPipeline.h"
#include "widgets/camera/CameraShaders.h"

namespace TesselFrameWork {

namespace {

constexpr const char* kRadius = "_Radius";

// The shift's low 5 bits, as the shift of a 32-bit size.
int Shifted(int size, int32_t shift) {
    // Masking keeps the shift within 0..31, since shifting an int by a negative amount or by 32 or
    // more is undefined. A shift of 33 acts as 1 (1920 becomes 960), and -1 acts as 31 and gives
    // 0, which callers raise to 1.
    return size >> (static_cast<uint32_t>(shift) & 31u);
}

std::shared_ptr<Engine::RenderTexture> TemporaryLike(const Engine::RenderTexture& texture, int w, int h) {
    return Engine::RenderTexture::GetTemporary(std::max(1, w), std::max(1, h), 0, texture.format());
}

}  // namespace

// Retries the lookup while the reference is empty, so enabling works even if the pipeline was
// missing at Awake or has been replaced since.
CameraPostPipeline* NebrixBase::Pipeline() {
    if (!m_pipeline)
        m_pipeline = GetComponent<CameraPostPipeline>();
    return m_pipeline.Get();
}

void NebrixBase::OnEnable() {
    // The callback holds a checked reference instead of `this`, so a call arriving after the
    // component is destroyed draws nothing and touches no freed memory.
    if (CameraPostPipeline* pipeline = Pipeline())
        pipeline->AddPost(
            CameraPostOrder::Blur,
            [life = Engine::Ref<NebrixBase>(this)](Engine::RenderTexture* source,
                                                   Engine::RenderTexture* destination) {
                if (NebrixBase* self = life.Get())
                    self->Pass(source, destination);
            },
            false);
}

void NebrixBase::OnDisable() {
    if (CameraPostPipeline* pipeline = Pipeline())
        pipeline->RemovePost(CameraPostOrder::Blur);
}

void NebrixBase::Blur(Engine::RenderTexture* source, Engine::RenderTexture* destination) {
    if (!source || !blurMaterial)
        return;
    // The keyword is set through Shader and not on this material, so it keeps its last value; both
    // cases are written out to override what another blur left behind.
    if (gammaCorrection)
        Engine::Shader::EnableKeyword("GAMMA_CORRECTION");
    else
        Engine::Shader::DisableKeyword("GAMMA_CORRECTION");
    // Offset of the kernel's pass pair: Small uses 1 and 2, Medium 3 and 4, Big 5 and 6.
    const int base = kernelSize == BlurKernelSize::Medium ? 2 : kernelSize == BlurKernelSize::Big ? 4 : 0;
    auto t = TemporaryLike(*source, source->width(), source->height());
    // Source and `t` take turns as input and output, so the source picture is lost. With two
    // iterations and interpolation 1.5, the radii are 1.5 and 3: source to t to source, then
    // source to t to destination. With no iterations the destination is not written.
    for (int i = 0; i < iterations; ++i) {
        blurMaterial->SetFloat(kRadius, interpolation * static_cast<float>(i + 1));
        BlitBlur(source, t.get(), *blurMaterial, base + 1);
        // Already read into `t`, so its old pixels need not be kept before the next write.
        source->DiscardContents();
        BlitBlur(t.get(), i == iterations - 1 ? destination : source, *blurMaterial, base + 2);
        t->DiscardContents();
    }
    Engine::RenderTexture::ReleaseTemporary(t);
}

void Nebrix::Awake() {
    m_pipeline = GetComponent<CameraPostPipeline>();
    // A material assigned beforehand is kept. Otherwise the shaders are registered first, so that
    // Find can return the one asked for.
    if (!blurMaterial) {
        RegisterCameraShaders();
        blurMaterial = Engine::Material::Create(Engine::Shader::Find(kNebrixShader));
    }
}

void Nebrix::Pass(Engine::RenderTexture* source, Engine::RenderTexture* destination) {
    if (!source)
        return;
    if (blurMaterial) {
        auto small = TemporaryLike(*source, Shifted(source->width(), downsample),
                                   Shifted(source->height(), downsample));
        Engine::Graphics::Blit(source, small.get());
        Engine::RenderTexture::ReleaseTemporary(small);
    }
    // The pass blurs nothing into the destination: the picture goes through
    // unchanged rather than leaving the camera blank.
    Engine::Graphics::Blit(source, destination);
}

// Creates no blur material, unlike Nebrix; until one is assigned, Pass copies the picture through.
void NebrixFast::Awake() {
    m_Camera = GetComponent<Engine::Camera>();
    m_pipeline = GetComponent<CameraPostPipeline>();
}

int NebrixFast::ScaledSize(int size, int32_t shift, float interpolation) {
    float f = interpolation * 0.2f + 0.8f;
    // NaN must be replaced before the clamp, which would let it through to an undefined conversion
    // to int. It counts as 1, the full shift.
    f = std::isnan(f) ? 1.0f : std::clamp(f, 0.0f, 1.0f);
    const float full = static_cast<float>(size);
    // For size 1000 and shift 1, interpolation 0 gives a factor of 0.8 and 1000 - 500 × 0.8 = 600;
    // interpolation 1 gives 500. Larger values stay at 500, and -4 or lower keeps the full size.
    const float value = full + (static_cast<float>(Shifted(size, shift)) - full) * f;
    return std::max(1, static_cast<int>(value));
}

// Needs a source and a blur material, both of which Pass has checked. The radius is the same in
// both rounds, where Blur raises it with each iteration.
void NebrixFast::FixedBlur(Engine::RenderTexture* source, Engine::RenderTexture* destination) {
    blurMaterial->SetFloat(kRadius, interpolation);
    auto a = TemporaryLike(*source, source->width(), source->height());
    auto b = TemporaryLike(*source, source->width(), source->height());
    BlitBlur(source, a.get(), *blurMaterial, 1);
    BlitBlur(a.get(), b.get(), *blurMaterial, 2);
    // Released before `c` is requested, so the pool can hand the same texture out again and no
    // more than two of the three are held at once. `b` has to stay until `c` has been drawn from
    // it.
    Engine::RenderTexture::ReleaseTemporary(a);
    auto c = TemporaryLike(*source, source->width(), source->height());
    BlitBlur(b.get(), c.get(), *blurMaterial, 1);
    BlitBlur(c.get(), destination, *blurMaterial, 2);
    Engine::RenderTexture::ReleaseTemporary(c);
    Engine::RenderTexture::ReleaseTemporary(b);
}

void NebrixFast::Pass(Engine::RenderTexture* source, Engine::RenderTexture* destination) {
    if (!source)
        return;
    if (!blurMaterial) {
        // The plain copy keeps the picture on screen when there is nothing to blur with.
        Engine::Graphics::Blit(source, destination);
        return;
    }
    const int32_t shift = fastBlur ? fastDownsample : downsample;
    auto small = TemporaryLike(*source, ScaledSize(source->width(), shift, interpolation),
                               ScaledSize(source->height(), shift, interpolation));
    // The shrinking already softens the picture. The fast path relies on that alone and stretches
    // the result over the destination; the other path blurs at the small size, which costs fewer
    // pixels.
    Engine::Graphics::Blit(source, small.get());
    if (fastBlur)
        Engine::Graphics::Blit(small.get(), destination);
    else
        FixedBlur(small.get(), destination);
    Engine::RenderTexture::ReleaseTemporary(small);
}

}  // namespace TesselFrameWork
