// Downloaded skeleton documents are posed and meshed: whatever a document
// holds (meshes whose arrays do not fit, weights naming missing bones,
// degenerate or crossing clipping polygons, non-finite numbers), reading it
// fails cleanly or the mesh builds without reading past an array.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkeletonJson.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/runtime/scene/MeshGenerator.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace {

// Gives every region and mesh attachment the one drawable region.
class OneRegionLoader : public Spine::AttachmentLoader {
  public:
    // Builds the region in memory, so no image file is needed. It fills its whole 8 by 8 page: the
    // sizes equal the page's and u2 and v2 reach 1.
    OneRegionLoader() {
        texture_ = Engine::Texture2D::Create(8, 8, Engine::TextureFormat::RGBA32, false);
        material_ = Engine::Material::Create(Spine::Scene::CharacterShader());
        material_->SetMainTexture(texture_);
        auto page = std::make_shared<Spine::AtlasPage>();
        page->width = page->height = 8;
        // Mesh generation finds the material of an attachment through its region's page, so the
        // page has to carry it.
        page->rendererObject = material_;
        region_ = std::make_shared<Spine::AtlasRegion>();
        region_->page = page;
        region_->width = region_->height = region_->originalWidth = region_->originalHeight = 8;
        region_->u2 = region_->v2 = 1;
    }
    // The image path is ignored: whatever name a document gives, the attachment is new but shares
    // the one region.
    std::shared_ptr<Spine::RegionAttachment> NewRegionAttachment(Spine::Skin&, const std::string& name,
                                                                 const std::string&) override {
        auto attachment = std::make_shared<Spine::RegionAttachment>(name);
        Spine::ApplyRegion(*attachment, region_);
        return attachment;
    }
    std::shared_ptr<Spine::MeshAttachment> NewMeshAttachment(Spine::Skin&, const std::string& name,
                                                             const std::string&) override {
        auto attachment = std::make_shared<Spine::MeshAttachment>(name);
        Spine::ApplyRegion(*attachment, region_);
        return attachment;
    }

  private:
    std::shared_ptr<Engine::Texture2D> texture_;
    std::shared_ptr<Engine::Material> material_;
    std::shared_ptr<Spine::AtlasRegion> region_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loader is built on the first input and kept, so its texture and material are not created
    // again for each document.
    static const auto loader = [] {
        Spine::SkeletonJson::Debugger = nullptr;
        return std::make_shared<OneRegionLoader>();
    }();
    std::shared_ptr<Spine::SkeletonData> skeletonData;
    // Any standard exception counts as a refusal here, not just the runtime's own; the posing and
    // meshing below run outside this block, so an exception there ends the run.
    try {
        Spine::SkeletonJson json(loader);
        skeletonData = json.ReadSkeletonData(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    if (!skeletonData)
        return 0;
    Spine::Skeleton skeleton(skeletonData);
    skeleton.UpdateWorldTransform();
    // Applies the first animation alone, from time 0 to 0.5 at full weight, then leaves the loop.
    // A document without animations is meshed in its setup pose.
    for (const auto& animation : skeletonData->GetAnimations()) {
        animation->Apply(skeleton, 0, 0.5f, true, nullptr, 1, Spine::MixBlend::Setup,
                         Spine::MixDirection::In);
        break;
    }
    // Applying an animation changes the bones' local values, so the world transforms are worked
    // out again before the mesh is built from them.
    skeleton.UpdateWorldTransform();
    Spine::Scene::SkeletonRendererInstruction instruction;
    Spine::Scene::MeshGenerator::GenerateSkeletonRendererInstruction(instruction, skeleton, nullptr, {},
                                                                     nullptr, false);
    // The steps depend on their order: the instruction describes the posed skeleton, BuildMesh
    // turns it into the generator's buffers, and these then fill the mesh, vertices before the
    // triangles that index them.
    Spine::Scene::MeshGenerator generator;
    generator.BuildMesh(instruction, true);
    Engine::Mesh mesh;
    generator.FillVertexData(mesh);
    generator.FillTriangles(mesh);
    return 0;
}
