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

namespace TesselFrameWork {

inline constexpr std::string_view kNebrixShader = "Custom/NebrixPostEffect";
inline constexpr std::string_view kCameraMaskShader = "Hidden/CameraMask";

void RegisterCameraShaders();

}  // namespace TesselFrameWork
