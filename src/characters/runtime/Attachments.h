// Attachments: what a slot can show or use (regions, meshes, bounding boxes,
// paths, points, clipping polygons), and the loaders that make them while a
// skeleton is read.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "characters/runtime/Atlas.h"

namespace Spine {

class Skin;

enum class AttachmentType { Region = 0, Boundingbox, Mesh, Linkedmesh, Path, Point, Clipping };

class Attachment {
  public:
    // Throws SpineException "name cannot be null" for a missing name.
    explicit Attachment(const char* name) : Attachment(RequireName(name)) {}
    explicit Attachment(std::string name);
    // The name, or SpineException "name cannot be null" for none.
    static std::string RequireName(const char* name);
    virtual ~Attachment() = default;

    const std::string& Name() const { return name_; }
    // Also sets regionName: the part after the last "/".
    void Name(std::string name);
    const std::string& regionName() const { return regionName_; }

    virtual AttachmentType Type() const = 0;
    virtual std::shared_ptr<Attachment> Copy() const = 0;

  private:
    std::string name_;
    std::string regionName_;
};

// The attachments that draw a region have a renderer object and Valid: false
// until they are given a region.
struct IHasRendererObject {
    std::shared_ptr<AtlasRegion> RendererObject;
    bool Valid = false;
};

// The colour a region or mesh attachment was read with, kept while a tint
// replaces it, so that a reset or a copy can put it back (copies carry it).
struct SetupColor {
    bool tinted = false;
    float r = 1, g = 1, b = 1, a = 1;
};

class VertexAttachment : public Attachment {
  public:
    explicit VertexAttachment(std::string name);
    explicit VertexAttachment(const char* name) : VertexAttachment(RequireName(name)) {}

    int Id() const { return id_; }
    // Weighted: per vertex the bone count, then that many bone indices.
    std::vector<int> bones;
    // Unweighted: x, y per vertex. Weighted: x, y, weight per bone entry.
    std::vector<float> vertices;
    int worldVerticesLength = 0;
    // The attachment whose deform timelines also apply to this one.
    VertexAttachment* deformAttachment = this;

    bool IsWeighted() const { return !bones.empty(); }

  protected:
    void CopyTo(VertexAttachment& other) const;

  private:
    int id_;
};

class RegionAttachment : public Attachment, public IHasRendererObject {
  public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name)) {}
    explicit RegionAttachment(const char* name) : RegionAttachment(RequireName(name)) {}
    AttachmentType Type() const override { return AttachmentType::Region; }
    std::shared_ptr<Attachment> Copy() const override;

    void UpdateOffset();
    void SetUVs(float u, float v, float u2, float v2, bool rotate);

    std::string Path;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    std::array<float, 8> offset{};
    std::array<float, 8> uvs{};
    float r = 1, g = 1, b = 1, a = 1;
    SetupColor setupColor;
};

class MeshAttachment : public VertexAttachment, public IHasRendererObject {
  public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name)) {}
    explicit MeshAttachment(const char* name) : MeshAttachment(RequireName(name)) {}
    AttachmentType Type() const override { return AttachmentType::Mesh; }
    std::shared_ptr<Attachment> Copy() const override;

    // Maps regionUVs into the region's place on its page, then fills uvClips.
    void UpdateUVs();
    // The region's rectangle on its page, widened by PixelOffset() pixels on
    // every side, packed into one pair per vertex (all pairs equal): per axis
    // the lower edge in thousandths as the whole part and the upper edge
    // times 0.1 as the fraction. The character shader reads it to keep
    // sampling inside the region.
    void UpdateUVClips();
    // Pixels the clip rectangle is widened by; the device facts set it (2 at start).
    static float PixelOffset();
    // Makes this a linked mesh of parent: takes its geometry.
    void ParentMesh(const std::shared_ptr<MeshAttachment>& parent);
    const std::shared_ptr<MeshAttachment>& ParentMesh() const { return parentMesh_; }
    std::shared_ptr<MeshAttachment> NewLinkedMesh() const;

    std::string Path;
    float regionU = 0, regionV = 0, regionU2 = 0, regionV2 = 0;
    bool regionRotate = false;
    int regionDegrees = 0;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<float> uvClips;
    std::vector<int> triangles;
    std::vector<int> edges;
    int hullLength = 0;
    float width = 0, height = 0;
    float r = 1, g = 1, b = 1, a = 1;
    SetupColor setupColor;

  private:
    void MapUVs();
    std::shared_ptr<MeshAttachment> parentMesh_;
};

class BoundingBoxAttachment : public VertexAttachment {
  public:
    explicit BoundingBoxAttachment(std::string name) : VertexAttachment(std::move(name)) {}
    explicit BoundingBoxAttachment(const char* name) : BoundingBoxAttachment(RequireName(name)) {}
    AttachmentType Type() const override { return AttachmentType::Boundingbox; }
    std::shared_ptr<Attachment> Copy() const override;
};

class ClippingAttachment : public VertexAttachment {
  public:
    explicit ClippingAttachment(std::string name) : VertexAttachment(std::move(name)) {}
    explicit ClippingAttachment(const char* name) : ClippingAttachment(RequireName(name)) {}
    AttachmentType Type() const override { return AttachmentType::Clipping; }
    std::shared_ptr<Attachment> Copy() const override;
    int endSlotIndex = -1;  // -1: none
};

class PathAttachment : public VertexAttachment {
  public:
    explicit PathAttachment(std::string name) : VertexAttachment(std::move(name)) {}
    explicit PathAttachment(const char* name) : PathAttachment(RequireName(name)) {}
    AttachmentType Type() const override { return AttachmentType::Path; }
    std::shared_ptr<Attachment> Copy() const override;
    std::vector<float> lengths;
    bool closed = false;
    bool constantSpeed = false;
};

class PointAttachment : public Attachment {
  public:
    explicit PointAttachment(std::string name) : Attachment(std::move(name)) {}
    explicit PointAttachment(const char* name) : PointAttachment(RequireName(name)) {}
    AttachmentType Type() const override { return AttachmentType::Point; }
    std::shared_ptr<Attachment> Copy() const override;
    float x = 0, y = 0, rotation = 0;
};

// Makes the attachments of a skeleton being read. A null region or mesh
// attachment means "skip it".
class AttachmentLoader {
  public:
    virtual ~AttachmentLoader() = default;
    virtual std::shared_ptr<RegionAttachment> NewRegionAttachment(Skin& skin, const std::string& name,
                                                                  const std::string& path) = 0;
    virtual std::shared_ptr<MeshAttachment> NewMeshAttachment(Skin& skin, const std::string& name,
                                                              const std::string& path) = 0;
    virtual std::shared_ptr<BoundingBoxAttachment> NewBoundingBoxAttachment(Skin& skin,
                                                                            const std::string& name);
    virtual std::shared_ptr<PathAttachment> NewPathAttachment(Skin& skin, const std::string& name);
    virtual std::shared_ptr<PointAttachment> NewPointAttachment(Skin& skin, const std::string& name);
    virtual std::shared_ptr<ClippingAttachment> NewClippingAttachment(Skin& skin, const std::string& name);
};

using AtlasList = std::vector<std::shared_ptr<Atlas>>;

// Regions by path from a list of atlases; a missing region fails with
// "Region not found in atlas: ...".
class AtlasAttachmentLoader : public AttachmentLoader {
  public:
    explicit AtlasAttachmentLoader(std::shared_ptr<const AtlasList> atlasList);
    std::shared_ptr<RegionAttachment> NewRegionAttachment(Skin& skin, const std::string& name,
                                                          const std::string& path) override;
    std::shared_ptr<MeshAttachment> NewMeshAttachment(Skin& skin, const std::string& name,
                                                      const std::string& path) override;
    std::shared_ptr<AtlasRegion> FindRegion(const std::string& name) const;

  private:
    std::shared_ptr<const AtlasList> atlasList_;
};

// Part atlases: the region is found by the path's region name among the
// regions that serve the skin; none found leaves the attachment out.
class PartAtlasAttachmentLoader : public AttachmentLoader {
  public:
    // Throws SpineException "atlas array cannot be null." for a null list.
    explicit PartAtlasAttachmentLoader(std::shared_ptr<const AtlasList> atlasList);
    std::shared_ptr<RegionAttachment> NewRegionAttachment(Skin& skin, const std::string& name,
                                                          const std::string& path) override;
    std::shared_ptr<MeshAttachment> NewMeshAttachment(Skin& skin, const std::string& name,
                                                      const std::string& path) override;
    std::shared_ptr<AtlasRegion> FindRegionEx(const Skin& skin, const std::string& regionName) const;

  private:
    std::shared_ptr<const AtlasList> atlasList_;
};

// For skeletons read without atlases: region and mesh attachments get the
// shared empty region and stay invalid until a region is set on them.
class RegionlessAttachmentLoader : public AttachmentLoader {
  public:
    std::shared_ptr<RegionAttachment> NewRegionAttachment(Skin& skin, const std::string& name,
                                                          const std::string& path) override;
    std::shared_ptr<MeshAttachment> NewMeshAttachment(Skin& skin, const std::string& name,
                                                      const std::string& path) override;
    static const std::shared_ptr<AtlasRegion>& EmptyRegion();
};

// Points a region attachment or mesh at a region (renderer object, Valid,
// texture coordinates, offsets and sizes).
void ApplyRegion(RegionAttachment& attachment, const std::shared_ptr<AtlasRegion>& region);
void ApplyRegion(MeshAttachment& attachment, const std::shared_ptr<AtlasRegion>& region);

}  // namespace Spine
