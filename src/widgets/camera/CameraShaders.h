// The shaders the camera effects add to the built-in ones:
//   "Custom/NebrixPostEffect" — pass 0 copies; passes 1 and 2 blur along x and
//     along y with the small kernel (5 taps), 3 and 4 with the medium (7
//     taps), 5 and 6 with the large (9 taps), `_Radius` texels between taps;
//     binomial weights, edges clamped; the result replaces the destination.
//   "Hidden/CameraMask" — the picture with its alpha times the alpha of
//     `_MaskTex` sampled at uv + (`_XOffset`, `_YOffset`) (white when unset),
//     blended over the destination.
// Register once, before materials look them up (idempotent).
#pragma once

#include <string_view>

namespace Engine {
class Material;
class RenderTexture;
class Texture;
}  // namespace Engine

namespace TesselFrameWork {

inline constexpr std::string_view kNebrixShader = "Custom/NebrixPostEffect";
inline constexpr std::string_view kCameraMaskShader = "Hidden/CameraMask";

void RegisterCameraShaders();

// Graphics::Blit of `source` into `dest` (the screen when null) through pass
// `pass` of `material`. A blur pass (1 to 6) of the blur shader above, from
// a bilinear, clamped source (as the pool hands out), runs as separable row
// and column sums with fixed offsets rather than a program per pixel: the
// same picture within a level, at a fraction of the cost.
void BlitBlur(const Engine::Texture* source, Engine::RenderTexture* dest, const Engine::Material& material,
              int pass);

}  // namespace TesselFrameWork
