/*
 * Computes the corner positions and texture coordinates of attachments, copies attachments, and
 * creates them from atlas regions. A loader looks a region up in its atlas list, and ApplyRegion
 * copies the region's frame into the new attachment. That leaves derived data stale: UpdateOffset
 * has to follow for a region attachment and UpdateUVs for a mesh, once sizes and geometry are
 * filled in. The loaders differ in how they search and in what a missing region means: an
 * exception, a null result, or no search at all.
 */
#include "characters/runtime/Attachments.h"

#include <cmath>
#include <numbers>

#include "characters/runtime/SkeletonData.h"
#include "characters/runtime/SpineException.h"
#include "core/device/PixelOffset.h"

namespace Spine {

namespace {

// "body/arm" gives "arm", a name without a slash comes back whole, and one ending in a slash gives
// an empty text.
std::string AfterLastSlash(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Shared by all vertex attachments; being atomic, it gives two constructions at the same moment
// different numbers.
std::atomic<int> nextVertexAttachmentId{0};

// Gives 0 for a zero divisor, so a region without a size or an extent yields finite numbers
// instead of infinity or NaN in the formulas below.
float Ratio(float numerator, float denominator) {
    return denominator != 0 ? numerator / denominator : 0.0f;
}

}  // namespace

// Building a std::string from a null pointer is undefined, so the check has to happen while the
// name is still a plain pointer.
std::string Attachment::RequireName(const char* name) {
    if (name == nullptr)
        throw SpineException("name cannot be null");
    return name;
}

Attachment::Attachment(std::string name) {
    Name(std::move(name));
}

// The short name must be taken first, because the move on the next line empties the argument.
void Attachment::Name(std::string name) {
    regionName_ = AfterLastSlash(name);
    name_ = std::move(name);
}

// Ids step by 2048: 0, 2048, 4096 and so on, with the low 11 bits left at zero. The mask makes
// them repeat after 65536 attachments.
VertexAttachment::VertexAttachment(std::string name)
    : Attachment(std::move(name)), id_((nextVertexAttachmentId.fetch_add(1) & 65535) << 11) {}

// An attachment that is its own deform source must stay so after copying, so a pointer to this
// becomes a pointer to the copy. A pointer to another attachment is kept.
void VertexAttachment::CopyTo(VertexAttachment& other) const {
    other.bones = bones;
    other.vertices = vertices;
    other.worldVerticesLength = worldVerticesLength;
    other.deformAttachment = deformAttachment == this ? &other : deformAttachment;
}

std::shared_ptr<Attachment> RegionAttachment::Copy() const {
    auto copy = std::make_shared<RegionAttachment>(*this);
    return copy;
}

// Places the packed pixels inside the original image, then scales, rotates and moves the corners.
// With width 100, original width 50, packed width 40, offset 5 and scale 1, the ratio is 2, so the
// left edge is -50 + 10 = -40 and the right edge -40 + 80 = 40. Call it again after a change to
// size, scale, rotation, position or region.
void RegionAttachment::UpdateOffset() {
    const float regionScaleX = Ratio(width, regionOriginalWidth) * scaleX;
    const float regionScaleY = Ratio(height, regionOriginalHeight) * scaleY;
    const float localX = -width / 2 * scaleX + regionOffsetX * regionScaleX;
    const float localY = -height / 2 * scaleY + regionOffsetY * regionScaleY;
    const float localX2 = localX + regionWidth * regionScaleX;
    const float localY2 = localY + regionHeight * regionScaleY;
    const float radians = rotation * std::numbers::pi_v<float> / 180;
    const float cos = std::cos(radians), sin = std::sin(radians);
    // x and y are folded into the cosine terms alone. Each corner adds one cosine and one sine
    // term per axis, so it is moved exactly once.
    const float localXCos = localX * cos + x, localXSin = localX * sin;
    const float localYCos = localY * cos + y, localYSin = localY * sin;
    const float localX2Cos = localX2 * cos + x, localX2Sin = localX2 * sin;
    const float localY2Cos = localY2 * cos + y, localY2Sin = localY2 * sin;
    offset[0] = localXCos - localYSin;  // bottom left
    offset[1] = localYCos + localXSin;
    offset[2] = localXCos - localY2Sin;  // upper left
    offset[3] = localY2Cos + localXSin;
    offset[4] = localX2Cos - localY2Sin;  // upper right
    offset[5] = localY2Cos + localX2Sin;
    offset[6] = localX2Cos - localYSin;  // bottom right
    offset[7] = localYCos + localX2Sin;
}

// The rotated case writes the same four corner pairs moved on by one slot, a quarter turn: the
// pair u2, v2 sits in slots 0 and 1 normally and in slots 2 and 3 when rotated.
void RegionAttachment::SetUVs(float u, float v, float u2, float v2, bool rotate) {
    if (rotate) {
        uvs[4] = u, uvs[5] = v2;   // upper right
        uvs[6] = u, uvs[7] = v;    // bottom right
        uvs[0] = u2, uvs[1] = v;   // bottom left
        uvs[2] = u2, uvs[3] = v2;  // upper left
    } else {
        uvs[2] = u, uvs[3] = v2;
        uvs[4] = u, uvs[5] = v;
        uvs[6] = u2, uvs[7] = v;
        uvs[0] = u2, uvs[1] = v2;
    }
}

std::shared_ptr<Attachment> MeshAttachment::Copy() const {
    // A linked mesh copies to another mesh linked to the same parent.
    if (parentMesh_)
        return NewLinkedMesh();
    auto copy = std::make_shared<MeshAttachment>(*this);
    // The copy constructor carried deformAttachment over as it was; CopyTo points it at the copy
    // where it named this mesh.
    CopyTo(*copy);
    return copy;
}

float MeshAttachment::PixelOffset() {
    return TesselFrameWork::MeshAttachmentPixelOffset::Get();
}

// Packs the region's bounds, widened by the pixel offset, into one float per axis: the first bound
// in thousandths as the whole part, the second divided by ten as the fraction. With no offset, u
// from 0.25 to 0.5 gives 250 + 0.05 = 250.05. The v axis puts regionV2 first, so v from 0.25 to
// 0.5 gives 500.025.
void MeshAttachment::UpdateUVClips() {
    const float du = regionU2 - regionU, dv = regionV2 - regionV;
    const bool turned = regionDegrees == 90;
    // Recovers the page size from the region: 64 pixels over 0.25 of the page means 256. In a
    // turned region the height runs along u, so the two sizes swap.
    const float pageWidth = Ratio(turned ? regionHeight : regionWidth, du);
    const float pageHeight = Ratio(turned ? regionWidth : regionHeight, dv);
    const float offset = PixelOffset();
    const float ou = Ratio(offset, pageWidth), ov = Ratio(offset, pageHeight);
    const float x = std::trunc((regionU - ou) * 1000.0f) + (regionU2 + ou) * 0.1f;
    const float y = std::trunc((regionV2 + ov) * 1000.0f) + (regionV - ov) * 0.1f;
    if (uvClips.size() != regionUVs.size())
        uvClips.assign(regionUVs.size(), 0.0f);
    // Every vertex gets the same pair, as the bounds belong to the whole region.
    for (size_t i = 0; i + 1 < uvClips.size(); i += 2) {
        uvClips[i] = x;
        uvClips[i + 1] = y;
    }
}

// Needed after a change to the region fields or to regionUVs. ApplyRegion and ParentMesh do not
// call it.
void MeshAttachment::UpdateUVs() {
    MapUVs();
    UpdateUVClips();
}

// Maps coordinates relative to the original image onto the page, giving back the border stripped
// in packing. Take a 256 wide page, regionU 0.25, regionU2 0.375, packed width 32, offset 4 and
// original width 40: uu is 0.25 - 4 / 256 = 0.234375 and width is 40 / 256 = 0.15625, so 0 maps to
// 0.234375 and 1 to 0.390625.
void MeshAttachment::MapUVs() {
    uvs.assign(regionUVs.size(), 0.0f);
    const float u = regionU, v = regionV;
    const float du = regionU2 - regionU, dv = regionV2 - regionV;
    // Rounds down to whole pairs; an odd last value would keep the 0 from the assign above.
    const size_t n = regionUVs.size() & ~static_cast<size_t>(1);
    if (regionDegrees == 90) {
        // Rotated regions: whitespace stripped from the packed area is given
        // back through the original size.
        const float textureHeight = Ratio(regionWidth, dv), textureWidth = Ratio(regionHeight, du);
        const float uu = u - Ratio(regionOriginalHeight - regionOffsetY - regionHeight, textureWidth);
        const float vv = v - Ratio(regionOriginalWidth - regionOffsetX - regionWidth, textureHeight);
        const float width = Ratio(regionOriginalHeight, textureWidth);
        const float height = Ratio(regionOriginalWidth, textureHeight);
        for (size_t i = 0; i < n; i += 2) {
            // A quarter turn swaps the axes: the mesh's v runs along the page's u, and its u runs
            // backwards along the page's v, hence 1 - u.
            uvs[i] = uu + regionUVs[i + 1] * width;
            uvs[i + 1] = vv + (1 - regionUVs[i]) * height;
        }
        return;
    }
    const float textureWidth = Ratio(regionWidth, du), textureHeight = Ratio(regionHeight, dv);
    const float uu = u - Ratio(regionOffsetX, textureWidth);
    // The vertical offset counts from the bottom edge while v is measured from the top, so the
    // stripped part above is the original height less the offset and the packed height.
    const float vv = v - Ratio(regionOriginalHeight - regionOffsetY - regionHeight, textureHeight);
    const float width = Ratio(regionOriginalWidth, textureWidth);
    const float height = Ratio(regionOriginalHeight, textureHeight);
    for (size_t i = 0; i < n; i += 2) {
        uvs[i] = uu + regionUVs[i] * width;
        uvs[i + 1] = vv + regionUVs[i + 1] * height;
    }
}

// A null parent removes the link but leaves the geometry in place. With a parent, regionUVs are
// replaced and uvs no longer fit them until UpdateUVs runs. Color, region fields and
// deformAttachment stay as they were.
void MeshAttachment::ParentMesh(const std::shared_ptr<MeshAttachment>& parent) {
    parentMesh_ = parent;
    if (!parent)
        return;
    bones = parent->bones;
    vertices = parent->vertices;
    worldVerticesLength = parent->worldVerticesLength;
    regionUVs = parent->regionUVs;
    triangles = parent->triangles;
    hullLength = parent->hullLength;
    edges = parent->edges;
    width = parent->width;
    height = parent->height;
}

// Builds a new mesh by name, so it gets an id of its own, then takes over the look and the region
// fields. These must be set before the UpdateUVs at the end, which computes from them.
std::shared_ptr<MeshAttachment> MeshAttachment::NewLinkedMesh() const {
    auto mesh = std::make_shared<MeshAttachment>(Name());
    // Assigning through the base type copies just the renderer part, not the rest of the mesh.
    static_cast<IHasRendererObject&>(*mesh) = static_cast<const IHasRendererObject&>(*this);
    mesh->Path = Path;
    mesh->r = r, mesh->g = g, mesh->b = b, mesh->a = a;
    mesh->setupColor = setupColor;
    mesh->regionU = regionU, mesh->regionV = regionV, mesh->regionU2 = regionU2, mesh->regionV2 = regionV2;
    mesh->regionRotate = regionRotate;
    mesh->regionDegrees = regionDegrees;
    mesh->regionOffsetX = regionOffsetX, mesh->regionOffsetY = regionOffsetY;
    mesh->regionWidth = regionWidth, mesh->regionHeight = regionHeight;
    mesh->regionOriginalWidth = regionOriginalWidth, mesh->regionOriginalHeight = regionOriginalHeight;
    // Taken as it is, unlike in CopyTo: the new mesh keeps the deform source of this one, even
    // when that source is this mesh itself.
    mesh->deformAttachment = deformAttachment;
    // Links to this mesh's parent instead of to this mesh, so copying linked meshes does not build
    // longer chains.
    const auto& parent = parentMesh_ ? parentMesh_ : nullptr;
    if (parent) {
        mesh->ParentMesh(parent);
    } else {
        // A linked mesh of a mesh that is not itself linked: the mesh cannot
        // hold a shared pointer to itself, so the geometry is taken by copy.
        mesh->bones = bones;
        mesh->vertices = vertices;
        mesh->worldVerticesLength = worldVerticesLength;
        mesh->regionUVs = regionUVs;
        mesh->triangles = triangles;
        mesh->hullLength = hullLength;
        mesh->edges = edges;
        mesh->width = width;
        mesh->height = height;
    }
    mesh->UpdateUVs();
    return mesh;
}

// Built from the name, so the copy has a new id; CopyTo then brings the geometry. The clipping and
// path copies work alike and add their own fields by hand, so a field added to those classes needs
// a line there too.
std::shared_ptr<Attachment> BoundingBoxAttachment::Copy() const {
    auto copy = std::make_shared<BoundingBoxAttachment>(Name());
    CopyTo(*copy);
    return copy;
}

std::shared_ptr<Attachment> ClippingAttachment::Copy() const {
    auto copy = std::make_shared<ClippingAttachment>(Name());
    CopyTo(*copy);
    copy->endSlotIndex = endSlotIndex;
    return copy;
}

std::shared_ptr<Attachment> PathAttachment::Copy() const {
    auto copy = std::make_shared<PathAttachment>(Name());
    CopyTo(*copy);
    copy->lengths = lengths;
    copy->closed = closed;
    copy->constantSpeed = constantSpeed;
    return copy;
}

std::shared_ptr<Attachment> PointAttachment::Copy() const {
    return std::make_shared<PointAttachment>(*this);
}

// The default factories ignore the skin and return an attachment with just a name; the caller
// fills in the geometry.
std::shared_ptr<BoundingBoxAttachment> AttachmentLoader::NewBoundingBoxAttachment(Skin&,
                                                                                  const std::string& name) {
    return std::make_shared<BoundingBoxAttachment>(name);
}
std::shared_ptr<PathAttachment> AttachmentLoader::NewPathAttachment(Skin&, const std::string& name) {
    return std::make_shared<PathAttachment>(name);
}
std::shared_ptr<PointAttachment> AttachmentLoader::NewPointAttachment(Skin&, const std::string& name) {
    return std::make_shared<PointAttachment>(name);
}
std::shared_ptr<ClippingAttachment> AttachmentLoader::NewClippingAttachment(Skin&, const std::string& name) {
    return std::make_shared<ClippingAttachment>(name);
}

namespace {

// What region and mesh attachments both take from their region: the region
// itself, its offsets and its sizes.
template <class T>
void ApplyRegionFrame(T& attachment, const std::shared_ptr<AtlasRegion>& region) {
    // Raises the shared counter, so a renderer that kept its draw instruction builds it again with
    // the new region.
    MarkDrawSourceChanged();
    // The region object is shared but the numbers below are copied, so a later change to the
    // region does not reach them. The region must not be null.
    attachment.RendererObject = region;
    attachment.Valid = true;
    attachment.regionOffsetX = region->offsetX;
    attachment.regionOffsetY = region->offsetY;
    attachment.regionWidth = static_cast<float>(region->width);
    attachment.regionHeight = static_cast<float>(region->height);
    attachment.regionOriginalWidth = static_cast<float>(region->originalWidth);
    attachment.regionOriginalHeight = static_cast<float>(region->originalHeight);
}

// A new attachment of kind T named name, showing the region.
template <class T>
std::shared_ptr<T> WithRegion(const std::string& name, const std::shared_ptr<AtlasRegion>& region) {
    auto attachment = std::make_shared<T>(name);
    // The type T picks the overload: a region attachment gets its corner coordinates at once, a
    // mesh just the bounds.
    ApplyRegion(*attachment, region);
    return attachment;
}

// The first region an atlas of the list finds.
template <class Find>
std::shared_ptr<AtlasRegion> FirstRegion(const AtlasList& atlases, Find&& find) {
    for (const auto& atlas : atlases) {
        if (!atlas)
            continue;
        if (auto region = find(*atlas))
            return region;
    }
    return nullptr;
}

}  // namespace

// Corner positions are not recomputed here, so UpdateOffset has to follow when the region's size
// or offsets differ from the earlier ones.
void ApplyRegion(RegionAttachment& attachment, const std::shared_ptr<AtlasRegion>& region) {
    ApplyRegionFrame(attachment, region);
    attachment.SetUVs(region->u, region->v, region->u2, region->v2, region->rotate);
}

// Stores the bounds without touching uvs or uvClips; both keep their old values until UpdateUVs
// runs.
void ApplyRegion(MeshAttachment& attachment, const std::shared_ptr<AtlasRegion>& region) {
    ApplyRegionFrame(attachment, region);
    attachment.regionU = region->u;
    attachment.regionV = region->v;
    attachment.regionU2 = region->u2;
    attachment.regionV2 = region->v2;
    attachment.regionRotate = region->rotate;
    attachment.regionDegrees = region->degrees;
}

AtlasAttachmentLoader::AtlasAttachmentLoader(std::shared_ptr<const AtlasList> atlasList)
    : atlasList_(std::move(atlasList)) {
    // Only the pointer is checked. An empty list is accepted, and each lookup in it then finds
    // nothing.
    if (!atlasList_)
        throw SpineException("atlas array cannot be null.");
}

std::shared_ptr<AtlasRegion> AtlasAttachmentLoader::FindRegion(const std::string& name) const {
    return FirstRegion(*atlasList_, [&](const Atlas& atlas) { return atlas.FindRegion(name); });
}

// Looks up the full path, slashes included, and treats a missing region as an error that names
// both the path and the attachment.
std::shared_ptr<RegionAttachment> AtlasAttachmentLoader::NewRegionAttachment(Skin&, const std::string& name,
                                                                             const std::string& path) {
    auto region = FindRegion(path);
    if (!region) {
        throw SpineException("Region not found in atlas: " + path + " (region attachment: " + name + ")");
    }
    return WithRegion<RegionAttachment>(name, region);
}

std::shared_ptr<MeshAttachment> AtlasAttachmentLoader::NewMeshAttachment(Skin&, const std::string& name,
                                                                         const std::string& path) {
    auto region = FindRegion(path);
    if (!region) {
        throw SpineException("Region not found in atlas: " + path + " (mesh attachment: " + name + ")");
    }
    return WithRegion<MeshAttachment>(name, region);
}

PartAtlasAttachmentLoader::PartAtlasAttachmentLoader(std::shared_ptr<const AtlasList> atlasList)
    : atlasList_(std::move(atlasList)) {
    if (!atlasList_)
        throw SpineException("atlas array cannot be null.");
}

// Passes the skin's name on, so a region counts only if its fromPage is empty or starts with that
// name.
std::shared_ptr<AtlasRegion> PartAtlasAttachmentLoader::FindRegionEx(const Skin& skin,
                                                                     const std::string& regionName) const {
    return FirstRegion(*atlasList_,
                       [&](const Atlas& atlas) { return atlas.FindRegion(regionName, skin.SkinName()); });
}

// Searches by the last part of the path: "body/arm" looks for "arm". A missing region gives null
// instead of an exception, so callers must check. The attachment is named after the path, and the
// name argument is ignored.
std::shared_ptr<RegionAttachment> PartAtlasAttachmentLoader::NewRegionAttachment(Skin& skin,
                                                                                 const std::string&,
                                                                                 const std::string& path) {
    auto region = FindRegionEx(skin, AfterLastSlash(path));
    if (!region)
        return nullptr;
    return WithRegion<RegionAttachment>(path, region);
}

// Follows the same rules for meshes, with null for a region that no atlas has for this skin.
std::shared_ptr<MeshAttachment> PartAtlasAttachmentLoader::NewMeshAttachment(Skin& skin, const std::string&,
                                                                             const std::string& path) {
    auto region = FindRegionEx(skin, AfterLastSlash(path));
    if (!region)
        return nullptr;
    return WithRegion<MeshAttachment>(path, region);
}

// Created once on first use and shared by every attachment this loader makes, so a change to it
// would show in all of them. Its page has no texture and a size of 0.
const std::shared_ptr<AtlasRegion>& RegionlessAttachmentLoader::EmptyRegion() {
    static const std::shared_ptr<AtlasRegion> region = [] {
        auto r = std::make_shared<AtlasRegion>();
        r->page = std::make_shared<AtlasPage>();
        r->page->name = "Empty AtlasPage";
        r->name = "Empty AtlasRegion";
        return r;
    }();
    return region;
}

std::shared_ptr<RegionAttachment> RegionlessAttachmentLoader::NewRegionAttachment(Skin&,
                                                                                  const std::string& name,
                                                                                  const std::string&) {
    auto attachment = std::make_shared<RegionAttachment>(name);
    attachment->RendererObject = EmptyRegion();
    // Marks the placeholder as not drawable. Applying a real region later sets Valid again and
    // raises the change counter.
    attachment->Valid = false;
    return attachment;
}

// The path is ignored here as well, so a mesh can be created without an atlas and given its region
// afterwards through ApplyRegion and UpdateUVs.
std::shared_ptr<MeshAttachment> RegionlessAttachmentLoader::NewMeshAttachment(Skin&, const std::string& name,
                                                                              const std::string&) {
    auto attachment = std::make_shared<MeshAttachment>(name);
    attachment->RendererObject = EmptyRegion();
    attachment->Valid = false;
    return attachment;
}

}  // namespace Spine
