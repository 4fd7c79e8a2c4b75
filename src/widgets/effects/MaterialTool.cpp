/*
 * Rebinds a material's shader by name and fills the colour of fully transparent texels from their
 * neighbours. Both the immediate and the frame-by-frame fix read all pixels into an array, run
 * FixPixel over the interior, then write the array back and upload it. The routine differs in that
 * it yields between steps and so has to check the texture again before touching it.
 */
#include "widgets/effects/MaterialTool.h"

#include <stdexcept>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/scene/Ref.h"

namespace TesselFrameWork {

namespace {

struct Offset {
    int dx, dy;
};
// Left, right, the row before, the row after; then the four corners.
constexpr Offset kNeighbours[8] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

std::vector<Engine::Color32> ReadPixels(Engine::Texture2D* texture) {
    if (!texture || !texture->IsAlive())
        throw std::invalid_argument("MaterialTool: no texture to fix");
    std::vector<Engine::Color32> pixels = texture->GetPixels32();
    // Both scans index by width and height, so an array of another size would be read out of
    // bounds.
    if (pixels.size() !=
        static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()))
        throw std::runtime_error("MaterialTool: the pixels of texture '" + texture->Name() +
                                 "' cannot be read");
    return pixels;
}

void FixPixel(std::vector<Engine::Color32>& pixels, int w, int x, int y, int neighbours) {
    Engine::Color32& pixel = pixels[static_cast<std::size_t>(y) * w + x];
    if (pixel.a != 0)
        return;
    for (int i = 0; i < neighbours; ++i) {
        const Offset o = kNeighbours[i];
        // The array is changed in place, yet a filled pixel keeps alpha 0 and is refused as a
        // source for the next one. No bounds test is made here: callers must pass interior pixels.
        if (MaterialTool::TryAdjacent(pixel, pixels[static_cast<std::size_t>(y + o.dy) * w + x + o.dx]))
            return;
    }
}

void Fix(Engine::Texture2D* texture, int neighbours, bool updateMipmaps, bool makeNoLongerReadable) {
    std::vector<Engine::Color32> pixels = ReadPixels(texture);
    const int w = texture->width(), h = texture->height();
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            FixPixel(pixels, w, x, y, neighbours);
    texture->SetPixels32(pixels);
    texture->Apply(updateMipmaps, makeNoLongerReadable);
}

}  // namespace

void MaterialTool::ReplaceShader(Engine::Material* mat) {
    if (!mat || !mat->IsAlive() || !mat->shader())
        return;
    if (Engine::Shader* found = Engine::Shader::Find(mat->shader()->name()))
        mat->SetShader(found);
}

bool MaterialTool::TryAdjacent(Engine::Color32& pixel, const Engine::Color32& neighbour) {
    // Any alpha above 0 counts as a source, 1 as well as 255.
    if (neighbour.a == 0)
        return false;
    pixel.r = neighbour.r;
    pixel.g = neighbour.g;
    pixel.b = neighbour.b;
    return true;
}

void MaterialTool::FixTransparency(Engine::Texture2D* texture, bool updateMipmaps,
                                   bool makeNoLongerReadable) {
    Fix(texture, 4, updateMipmaps, makeNoLongerReadable);
}

void MaterialTool::FixTransparencyEx(Engine::Texture2D* texture) {
    Fix(texture, 8, true, false);
}

Engine::Routine MaterialTool::AsyncFixTransparency(Engine::Texture2D* texture, bool updateMipmaps,
                                                   bool makeNoLongerReadable) {
    // The reference is what later tells whether the texture still exists; the raw pointer must not
    // be used after the first wait.
    const Engine::Ref<Engine::Texture2D> target(texture && texture->IsAlive() ? texture : nullptr);
    std::vector<Engine::Color32> pixels = ReadPixels(target.Get());
    const int w = texture->width(), h = texture->height();
    co_await Engine::WaitForNextFrame{};
    int visited = 0;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            FixPixel(pixels, w, x, y, 4);
            // A 1024 × 1024 texture has 1022 × 1022 = 1,044,484 interior pixels, so the scan
            // pauses here three times and finishes the last 122,884 in a fourth stretch. It works
            // on the array alone, so no check of the texture is needed between stretches.
            if (++visited == kPixelsPerFrame) {
                visited = 0;
                co_await Engine::WaitForNextFrame{};
            }
        }
    }
    co_await Engine::WaitForNextFrame{};
    if (!target)
        co_return;
    target->SetPixels32(pixels);
    co_await Engine::WaitForNextFrame{};
    // Checked again because the texture can be destroyed during the wait just before.
    if (!target)
        co_return;
    target->Apply(updateMipmaps, makeNoLongerReadable);
}

}  // namespace TesselFrameWork
