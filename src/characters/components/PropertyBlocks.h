// Read-modify-write of a renderer's property blocks, shared by the characters
// and the props: the values a refresh writes (a brightness, its colours) are
// added to what the blocks already hold, so that the part colours and the
// brightness of one renderer never wipe each other out. The caller's block
// is scratch, reused for every write, so that a refresh allocates nothing
// once the blocks have their keys. Main thread only.
#pragma once

#include <cstddef>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace TesselFrameWork {
namespace SpineInterface {

// The renderer-wide block, kept, with `write` applied to it.
template <class Write>
void RewriteRendererBlock(Engine::Renderer& renderer, Engine::MaterialPropertyBlock& block, Write&& write) {
    block.Clear();
    renderer.GetPropertyBlock(block);
    write(block);
    renderer.SetPropertyBlock(&block);
}

// The block of every material index whose material has a main texture, kept,
// with `write` applied; the blocks of the other indices are removed.
template <class Write>
void RewriteMaterialBlocks(Engine::Renderer& renderer, Engine::MaterialPropertyBlock& block, Write&& write) {
    const auto& materials = renderer.sharedMaterials();
    for (size_t i = 0; i < materials.size(); ++i) {
        const int index = static_cast<int>(i);
        const Engine::Material* material = materials[i].get();
        if (!material || !material->mainTexture()) {
            renderer.SetPropertyBlock(nullptr, index);
            continue;
        }
        block.Clear();
        renderer.GetPropertyBlock(block, index);
        write(block);
        renderer.SetPropertyBlock(&block, index);
    }
}

// Both, in that order.
template <class Write>
void RewritePropertyBlocks(Engine::Renderer& renderer, Engine::MaterialPropertyBlock& block, Write&& write) {
    RewriteRendererBlock(renderer, block, write);
    RewriteMaterialBlocks(renderer, block, write);
}

}  // namespace SpineInterface
}  // namespace TesselFrameWork
