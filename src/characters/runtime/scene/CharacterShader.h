// The character shader, in a world and a UI form. Both draw a page texture
// with premultiplied blending and read:
//   uv0         the texture coordinates;
//   uv1         the packed rectangle of the vertex's region: (x, y) with
//               floor(x) / 1000 and frac(x) * 10 the two u edges, floor(y) /
//               1000 and frac(y) * 10 the two v edges; sampling is clamped to
//               it, so a filtered sample never reads a neighbouring region.
//               (0, 0) clamps nothing.
//   vertex colour, premultiplied;
//   "_MainTex", "_Color" and the UI stencil numbers (UIShaderProperties);
//   "_ColorR", "_ColorG", "_ColorB" (light colours, white), "_ColorBack"
//   (back colour, black), "_Brightness" (0), "_DarkColor" (black),
//   "_LightColor" (white), "_StraightAlphaInput" (1: the texture holds
//   straight alpha and is premultiplied here).
// The formula, on the premultiplied texel t (alpha a):
//   rgb = back·a + t.rgb ⊙ (R ⊙ G ⊙ B − back)       (the identity at the defaults)
//   b = clamp(_Brightness, −1, 1); b > 0: rgb += (light·a − rgb)·b;
//                                  b < 0: rgb ⊙= 1 + (dark − 1)·(−b)
//   out = (rgb, a) ⊙ vertex colour ⊙ premultiplied _Color.
#pragma once

#include <string_view>

namespace Engine {
class Shader;
}

namespace Spine {
namespace Scene {

inline constexpr std::string_view kCharacterShader = "Characters/Skeleton";
inline constexpr std::string_view kCharacterUIShader = "Characters/Skeleton UI";

// The shaders, registered on the first call.
Engine::Shader* CharacterShader();
Engine::Shader* CharacterUIShader();

}  // namespace Scene
}  // namespace Spine
