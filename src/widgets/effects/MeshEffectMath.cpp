/*
 * Holds the colour blend, the rectangle copy and the stream helpers that the mesh effects build
 * on. An effect reads the stream into a list, edits or rebuilds it, and hands the whole list back
 * through ReplaceStream.
 */
#include "widgets/effects/MeshEffectMath.h"

namespace TesselFrameWork {

Engine::Color32 BlendColor32(Engine::Color32 a, Engine::Color32 b, float t) {
    // Written as a negated test so that NaN lands here too. With t within 0..1 each channel stays
    // between its two ends and fits a byte: 255 to 0 at 0.5 gives 127.5, stored as 127.
    if (!(t > 0))
        t = 0;
    else if (t > 1)
        t = 1;
    const auto channel = [t](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(static_cast<float>(from) + (static_cast<float>(to) - from) * t);
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

void AppendCornerQuad(float x0, float y0, float x1, float y1, const std::vector<Engine::UIVertex>& source,
                      std::vector<Engine::UIVertex>& output) {
    if (source.size() < 6)
        return;
    static constexpr int kFrom[6] = {0, 1, 2, 2, 4, 0};
    const Engine::Vector3 at[6] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0},
                                   {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
    for (int i = 0; i < 6; ++i) {
        Engine::UIVertex v = source[kFrom[i]];
        v.position = at[i];
        output.push_back(v);
    }
}

std::vector<Engine::UIVertex> ReadStream(const Engine::VertexHelper& vertices) {
    std::vector<Engine::UIVertex> stream;
    vertices.GetUIVertexStream(stream);
    return stream;
}

void ReplaceStream(Engine::VertexHelper& vertices, const std::vector<Engine::UIVertex>& stream) {
    // Without the clear, the old geometry would stay beside the new.
    vertices.Clear();
    vertices.AddUIVertexTriangleStream(stream);
}

}  // namespace TesselFrameWork
