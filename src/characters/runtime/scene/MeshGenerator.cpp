/*
 * Turns a skeleton's draw order into mesh data in two stages. First an instruction is generated:
 * it notes what each slot draws and cuts the order into submeshes where the material or separator
 * group changes. BuildMesh then poses, clips and colours the noted attachments into buffers, which
 * FillVertexData and FillTriangles hand to a mesh. The build takes the noted attachments without
 * checking them again, so an instruction kept from an earlier frame must first pass StillHolds.
 * Clipping runs through both stages, because a clip can span several submeshes and has to be
 * started again in each.
 */
#include "characters/runtime/scene/MeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace Spine {
namespace Scene {

namespace {

// Two triangles over corners 0 to 3 that share the edge between 0 and 2.
constexpr int kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};
// How many slots ahead the vertex pass asks for the memory it will read.
constexpr int kAhead = 3;

// The cast goes to the concrete class first, so the conversion to the interface can adjust the
// pointer when that base is not at the object's start.
const IHasRendererObject* Drawn(const Attachment& attachment) {
    switch (attachment.Type()) {
        case AttachmentType::Region:
            return static_cast<const RegionAttachment*>(&attachment);
        case AttachmentType::Mesh:
        case AttachmentType::Linkedmesh:
            return static_cast<const MeshAttachment*>(&attachment);
        default:
            return nullptr;
    }
}

const MeshAttachment* AsMesh(const Attachment* attachment) {
    return attachment && (attachment->Type() == AttachmentType::Mesh ||
                          attachment->Type() == AttachmentType::Linkedmesh)
               ? static_cast<const MeshAttachment*>(attachment)
               : nullptr;
}

// Whether a page material can draw: alive, and its main texture (when set) alive.
bool MaterialDrawable(const Engine::Material& material) {
    if (!material.IsAlive())
        return false;
    const std::shared_ptr<Engine::Texture>* texture = material.values().FindTexture("_MainTex");
    return !texture || !*texture || (*texture)->IsAlive();
}

// The answers of MaterialDrawable within one pass over the draw order. Nothing
// is destroyed during a pass, so each of a character's few page materials is
// looked at once per pass.
class MaterialChecks {
  public:
    bool Drawable(const Engine::Material& material) {
        for (int i = 0; i < count_; ++i) {
            if (materials_[i] == &material)
                return drawable_[i];
        }
        const bool drawable = MaterialDrawable(material);
        // With the table full, further materials are checked on each call; the answer is the same,
        // only not remembered.
        if (count_ < kEntries) {
            materials_[count_] = &material;
            drawable_[count_++] = drawable;
        }
        return drawable;
    }

  private:
    static constexpr int kEntries = 8;
    const Engine::Material* materials_[kEntries] = {};
    bool drawable_[kEntries] = {};
    int count_ = 0;
};

// The page renderer object (a material) of an attachment that can be drawn,
// without taking a share of it; null when DrawableMaterial would give null.
const std::shared_ptr<void>* DrawablePage(const Attachment& attachment, MaterialChecks* checks) {
    const IHasRendererObject* drawn = Drawn(attachment);
    if (!drawn || !drawn->Valid)
        return nullptr;
    const AtlasRegion* region = drawn->RendererObject.get();
    if (!region || !region->page || !region->page->rendererObject)
        return nullptr;
    // The renderer object is stored without a type and cast unchecked, so a page used here must
    // hold a material.
    const auto& material = *static_cast<const Engine::Material*>(region->page->rendererObject.get());
    if (!(checks ? checks->Drawable(material) : MaterialDrawable(material)))
        return nullptr;
    // Points into the page itself, so it is good only while the page lives and keeps its renderer
    // object.
    return &region->page->rendererObject;
}

// What one slot adds: its attachment and material, or nothing. The material
// is read without taking a share; Material() takes one.
struct SlotDraw {
    const Attachment* attachment = nullptr;
    bool region = false;  // a region attachment, else a mesh
    const std::shared_ptr<void>* page = nullptr;
    int vertices = 0;
    // A count of indices, three to a triangle, so a quad has 6.
    int triangles = 0;
    const ClippingAttachment* clip = nullptr;

    const Engine::Material* RawMaterial() const {
        return page ? static_cast<const Engine::Material*>(page->get()) : nullptr;
    }
    std::shared_ptr<Engine::Material> Material() const {
        return page ? std::static_pointer_cast<Engine::Material>(*page) : nullptr;
    }
};

// Returns an empty draw for whatever adds nothing. A clip is reported without a material check
// since it draws nothing itself, and a hidden slot does not even start its clip.
SlotDraw Inspect(const Slot& slot, MaterialChecks& checks) {
    SlotDraw draw;
    if (!slot.IsVisible())
        return draw;
    const Attachment* attachment = slot.GetAttachment().get();
    if (!attachment)
        return draw;
    if (attachment->Type() == AttachmentType::Clipping) {
        draw.clip = static_cast<const ClippingAttachment*>(attachment);
        return draw;
    }
    const std::shared_ptr<void>* page = DrawablePage(*attachment, &checks);
    if (!page)
        return draw;
    if (attachment->Type() == AttachmentType::Region) {
        draw.region = true;
        draw.vertices = 4;
        draw.triangles = 6;
    } else {
        const auto* mesh = AsMesh(attachment);
        // A mesh whose arrays do not agree is dropped here, which lets the vertex pass index them
        // without range checks.
        if (!MeshFits(*mesh, static_cast<int>(slot.GetSkeleton().Bones().Count())))
            return draw;
        // worldVerticesLength counts floats, an x and a y per vertex: 8 means 4 vertices.
        draw.vertices = mesh->worldVerticesLength / 2;
        draw.triangles = static_cast<int>(mesh->triangles.size());
    }
    // Set only after the checks above have passed, so a null attachment means the slot draws
    // nothing.
    draw.attachment = attachment;
    draw.page = page;
    return draw;
}

// What a slot adds when the instruction already checked it: `drawn` is the
// attachment the instruction recorded for the slot (null: it draws nothing).
// Only a clip is looked for again, as Inspect finds it.
SlotDraw Checked(const Slot& slot, const Attachment* drawn) {
    // The page stays null in this draw, so its material must not be asked for; the vertex pass
    // does not need it.
    SlotDraw draw;
    if (!drawn) {
        const Attachment* attachment = slot.GetAttachment().get();
        if (attachment && attachment->Type() == AttachmentType::Clipping && slot.IsVisible())
            draw.clip = static_cast<const ClippingAttachment*>(attachment);
        return draw;
    }
    draw.attachment = drawn;
    if (drawn->Type() == AttachmentType::Region) {
        draw.region = true;
        draw.vertices = 4;
        draw.triangles = 6;
    } else {
        const auto* mesh = AsMesh(drawn);
        draw.vertices = mesh->worldVerticesLength / 2;
        draw.triangles = static_cast<int>(mesh->triangles.size());
    }
    return draw;
}

// Records what an instruction is made from (InstructionSource), slot by slot.
class SourceRecorder {
  public:
    SourceRecorder(InstructionSource& source, const Skeleton& skeleton) : source_(source) {
        source_.Clear();
        source_.skeleton = &skeleton;
        source_.drawSources = DrawSourceChanges();
        source_.recorded = true;
    }
    void Add(const Slot& slot, const SlotDraw& draw) {
        // Slots that draw nothing are recorded too, since showing one or giving it an attachment
        // would change the instruction.
        source_.slots.push_back({&slot, slot.GetAttachment(), slot.IsVisible()});
        if (const MeshAttachment* mesh = AsMesh(draw.attachment))
            source_.meshes.push_back(InstructionSource::MeshState::Of(*mesh));
        // Neighbouring slots often share a page, and this skips the search for them.
        if (!draw.page || draw.page->get() == last_)
            return;
        last_ = draw.page->get();
        for (const auto& page : source_.pages) {
            if (page.get() == last_)
                return;
        }
        // A ninth distinct page turns recording off, and StillHolds then answers false until the
        // instruction is made again.
        if (source_.pages.size() < kPages)
            source_.pages.push_back(*draw.page);
        else
            source_.recorded = false;  // too many to check each frame
    }

  private:
    static constexpr size_t kPages = 8;
    InstructionSource& source_;
    const void* last_ = nullptr;
};

// The override of a material, or null when it has none.
const std::shared_ptr<Engine::Material>* Overridden(const Engine::Material* material,
                                                    const MaterialOverrides* overrides) {
    if (overrides) {
        auto found = overrides->find(material);
        // An entry with a null override counts as no override.
        if (found != overrides->end() && found->second)
            return &found->second;
    }
    return nullptr;
}

// The bone group whose slot list holds the slot.
std::optional<std::string> GroupOf(const Slot* slot, const SeparatorBones& bones) {
    // A slot listed under several bones belongs to the first one met. A slot in no list gets
    // nullopt, which acts as a group of its own when compared.
    for (const auto& [name, slots] : bones) {
        if (std::find(slots.begin(), slots.end(), slot) != slots.end())
            return name;
    }
    return std::nullopt;
}

}  // namespace

// Looks only at whether the pointers are set, not at whether the material or its texture is alive;
// DrawableMaterial adds that check.
std::shared_ptr<Engine::Material> RegionMaterial(const AtlasRegion* region) {
    if (!region || !region->page || !region->page->rendererObject)
        return nullptr;
    return std::static_pointer_cast<Engine::Material>(region->page->rendererObject);
}

std::shared_ptr<Engine::Material> DrawableMaterial(const Attachment& attachment) {
    const std::shared_ptr<void>* page = DrawablePage(attachment, nullptr);
    return page ? std::static_pointer_cast<Engine::Material>(*page) : nullptr;
}

// Checks that the sizes and indices of a mesh agree, so that posing it with boneCount bones and
// reading its triangles stays inside the arrays.
bool MeshFits(const MeshAttachment& mesh, int boneCount) {
    const int length = mesh.worldVerticesLength;
    // A mesh of 4 vertices has length 8 and 8 uv values, and without weights 8 vertex values as
    // well.
    if (length <= 0 || (length & 1) != 0 || mesh.uvs.size() != static_cast<size_t>(length) ||
        mesh.triangles.size() % 3 != 0)
        return false;
    const int vertexCount = length / 2;
    for (int index : mesh.triangles) {
        if (index < 0 || index >= vertexCount)
            return false;
    }
    if (!mesh.IsWeighted())
        return mesh.vertices.size() == static_cast<size_t>(length);
    // Weighted: per vertex a bone count and that many bone indices, one
    // (x, y, weight) triple per bone entry.
    size_t b = 0, entries = 0;
    // For two vertices, bones {2, 0, 1, 1, 0} reads as two bones, 0 and 1, then one bone, 0. That
    // makes 3 entries, so 9 vertex values are needed.
    for (int v = 0; v < vertexCount; ++v) {
        if (b >= mesh.bones.size())
            return false;
        const int n = mesh.bones[b++];
        // Compared with what is left rather than added to b, so a huge count cannot overflow.
        if (n < 0 || static_cast<size_t>(n) > mesh.bones.size() - b)
            return false;
        for (int k = 0; k < n; ++k, ++b) {
            if (mesh.bones[b] < 0 || mesh.bones[b] >= boneCount)
                return false;
        }
        entries += static_cast<size_t>(n);
    }
    // Values left over fail as well as missing ones.
    return b == mesh.bones.size() && entries * 3 == mesh.vertices.size();
}

void InstructionSource::Clear() {
    skeleton = nullptr;
    slots.clear();
    meshes.clear();
    pages.clear();
    drawSources = 0;
    recorded = false;
}

void SkeletonRendererInstruction::Clear() {
    submeshInstructions.clear();
    attachments.clear();
    immutableTriangles = false;
    hasActiveClipping = false;
    rawVertexCount = 0;
    source.Clear();
}

// Tells whether generating from this skeleton would still see the recorded inputs, so the
// instruction can be kept. Pose and colours are not compared, as the build reads them afresh.
bool SkeletonRendererInstruction::StillHolds(const Skeleton& skeleton) const {
    if (!source.recorded || source.skeleton != &skeleton || source.drawSources != DrawSourceChanges())
        return false;
    const auto& order = skeleton.DrawOrder();
    // Must come before the loop, which indexes the draw order by the recorded slots.
    if (static_cast<size_t>(order.Count()) != source.slots.size())
        return false;
    for (size_t i = 0; i < source.slots.size(); ++i) {
        const Slot* slot = order[i];
        const InstructionSource::SlotState& was = source.slots[i];
        if (slot != was.slot || slot->GetAttachment() != was.attachment || slot->IsVisible() != was.visible)
            return false;
    }
    for (const InstructionSource::MeshState& was : source.meshes) {
        // Reached only when the slots still hold their recorded attachments, so the mesh pointers
        // here still lead to attachments in use.
        if (!(InstructionSource::MeshState::Of(*was.mesh) == was))
            return false;
    }
    for (const auto& page : source.pages) {
        if (!MaterialDrawable(*static_cast<const Engine::Material*>(page.get())))
            return false;
    }
    return true;
}

bool SkeletonRendererInstruction::GeometryNotEqual(const SkeletonRendererInstruction& a,
                                                   const SkeletonRendererInstruction& b) {
    // Clipping can change the number of vertices and triangles with each pose, so equal
    // instructions do not mean equal geometry.
    if (a.hasActiveClipping || b.hasActiveClipping)
        return true;
    // Attachments are compared by address. Materials are left out, so a change of material alone
    // does not count as other geometry.
    if (a.rawVertexCount != b.rawVertexCount || a.attachments != b.attachments ||
        a.submeshInstructions.size() != b.submeshInstructions.size())
        return true;
    for (size_t i = 0; i < a.submeshInstructions.size(); ++i) {
        const auto &x = a.submeshInstructions[i], &y = b.submeshInstructions[i];
        if (x.rawVertexCount != y.rawVertexCount || x.startSlot != y.startSlot || x.endSlot != y.endSlot ||
            x.rawTriangleCount != y.rawTriangleCount || x.rawFirstVertexIndex != y.rawFirstVertexIndex)
            return true;
    }
    return false;
}

// Puts the whole draw order into one submesh whatever the pages. A null material is replaced by
// that of the first attachment drawn.
void MeshGenerator::GenerateSingleSubmeshInstruction(SkeletonRendererInstruction& out, Skeleton& skeleton,
                                                     std::shared_ptr<Engine::Material> material) {
    out.Clear();
    const auto& order = skeleton.DrawOrder();
    SubmeshInstruction submesh;
    submesh.skeleton = &skeleton;
    submesh.startSlot = 0;
    submesh.endSlot = static_cast<int>(order.Count());
    submesh.material = std::move(material);
    MaterialChecks checks;
    SourceRecorder recorder(out.source, skeleton);
    for (const Slot* slot : order) {
        const SlotDraw draw = Inspect(*slot, checks);
        recorder.Add(*slot, draw);
        if (draw.clip)
            submesh.hasClipping = true;
        // Slots that draw nothing add a null, which keeps the list aligned with the draw order;
        // the build looks attachments up by that position.
        out.attachments.push_back(draw.attachment);
        if (!draw.attachment)
            continue;
        if (!submesh.material)
            submesh.material = draw.Material();
        submesh.rawVertexCount += draw.vertices;
        submesh.rawTriangleCount += draw.triangles;
    }
    out.hasActiveClipping = submesh.hasClipping;
    out.rawVertexCount = submesh.rawVertexCount;
    out.submeshInstructions.push_back(std::move(submesh));
}

// Walks the draw order once with one open submesh, closing it at a separator or at a change of
// material. Submeshes are ranges with an exclusive end, and each starts where the last one ended.
void MeshGenerator::GenerateSkeletonRendererInstruction(SkeletonRendererInstruction& out, Skeleton& skeleton,
                                                        const MaterialOverrides* overrides,
                                                        const std::vector<Slot*>& separatorSlots,
                                                        const SeparatorBones* bones,
                                                        bool immutableTriangles) {
    // The submesh records of the last instruction made in `out` are rewritten
    // in place (a steady pose keeps their materials, so no share changes hands).
    std::vector<SubmeshInstruction> records = std::move(out.submeshInstructions);
    // Clear also empties the submesh list, so the old records have to be moved out first.
    out.Clear();
    out.immutableTriangles = immutableTriangles;
    const auto& order = skeleton.DrawOrder();
    const int slotCount = static_cast<int>(order.Count());
    size_t used = 0;
    bool clipping = false;
    // A slot's index in the skeleton data, while clipSource is a position in the draw order; the
    // two differ once slots are reordered.
    int clipEnd = -1;
    int clipSource = -1;
    int vertexTotal = 0;
    MaterialChecks checks;
    SourceRecorder recorder(out.source, skeleton);
    // A fresh record starting at `start`; the material it keeps from its last use
    // is replaced by its first attachment's when they differ.
    auto open = [&](int start) -> SubmeshInstruction& {
        // Growing the list may move the records, so pointers and references taken earlier are no
        // longer good after this.
        if (used == records.size())
            records.emplace_back();
        SubmeshInstruction& next = records[used++];
        next.Restart(&skeleton, start);
        return next;
    };
    auto finish = [&](SubmeshInstruction& submesh, int end, bool forceSeparate) {
        submesh.endSlot = end;
        submesh.forceSeparate = forceSeparate;
        // Submeshes of 4 and 10 vertices get first indices 0 and 4, and the total becomes 14.
        // These are counts before clipping.
        submesh.rawFirstVertexIndex = vertexTotal;
        vertexTotal += submesh.rawVertexCount;
        // A reused record still holds the material of its last use, which must not stay on a
        // submesh that draws nothing.
        if (submesh.rawVertexCount == 0)
            submesh.material.reset();
    };
    SubmeshInstruction* current = &open(0);
    auto close = [&](int end, bool forceSeparate) {
        // The old record is finished before open runs, because open may move it.
        finish(*current, end, forceSeparate);
        current = &open(end);
        // A submesh begun inside a clip takes the clip over and remembers where it started, since
        // its own range does not contain the clip's slot.
        current->hasClipping = clipping;
        current->preActiveClippingSlotSource = clipping ? clipSource : -1;
    };
    for (int i = 0; i < slotCount; ++i) {
        Slot* slot = order[static_cast<size_t>(i)];
        const std::optional<std::string> group = bones ? GroupOf(slot, *bones) : std::nullopt;
        // A split at the submesh's first slot would leave an empty submesh in front, so a
        // separator in the first position does nothing.
        if (i > current->startSlot) {
            // With bones given, the separator slots are ignored and a change of group splits:
            // groups A, A, B, none make three parts.
            if (bones ? group != current->forceSeparateBone
                      : std::find(separatorSlots.begin(), separatorSlots.end(), slot) != separatorSlots.end())
                close(i, true);
        }
        if (i == current->startSlot)
            current->forceSeparateBone = group;
        const SlotDraw draw = Inspect(*slot, checks);
        recorder.Add(*slot, draw);
        // A clip met while another is active is passed over; the first keeps its source and end.
        if (draw.clip && !clipping) {
            clipping = true;
            clipSource = i;
            clipEnd = draw.clip->endSlotIndex;
            current->hasClipping = true;
        }
        out.attachments.push_back(draw.attachment);
        if (draw.attachment) {
            const std::shared_ptr<Engine::Material>* overridden = Overridden(draw.RawMaterial(), overrides);
            const Engine::Material* material = overridden ? overridden->get() : draw.RawMaterial();
            // Compared only once the submesh has vertices, so undrawn slots at its start cause no
            // split. Materials A, A, B, A make three submeshes, as the draw order must be kept.
            if (current->rawVertexCount > 0 && current->material.get() != material) {
                // Another material starts another submesh of the same group.
                close(i, false);
                current->forceSeparateBone = group;
            }
            // Assigned only when different, so a record reused with the same material keeps the
            // share it has.
            if (current->rawVertexCount == 0 && current->material.get() != material)
                current->material = overridden ? *overridden : draw.Material();
            current->rawVertexCount += draw.vertices;
            current->rawTriangleCount += draw.triangles;
        }
        out.hasActiveClipping = out.hasActiveClipping || current->hasClipping;
        // Tested after the slot is added, so the end slot is still clipped. If the end slot does
        // not come up, the clip runs to the end of the draw order.
        if (clipping && slot->Data().index == clipEnd)
            clipping = false;
    }
    // The open record ends the list when it is the only one or holds slots; else it goes.
    if (used == 1 || current->startSlot < slotCount)
        finish(*current, slotCount, false);
    else
        --used;
    // An empty draw order still leaves one record, from 0 to 0 and without a material.
    records.resize(used);
    out.submeshInstructions = std::move(records);
    out.rawVertexCount = vertexTotal;
}

// Must run before the first AddSubmesh of a full build, as submeshes and vertices are appended to
// what is there.
void MeshGenerator::Begin() {
    vertexBuffer.clear();
    uvBuffer.clear();
    uvClipBuffer.clear();
    colorBuffer.clear();
    // The triangle lists keep their storage for the next build.
    for (auto& triangles : submeshes) {
        triangles.clear();
        spareTriangles_.push_back(std::move(triangles));
    }
    submeshes.clear();
    clipper_.ClipEnd();
    minX_ = minY_ = maxX_ = maxY_ = 0;
}

void MeshGenerator::AddVertices(const float* world, int count, const float* uvs, Engine::Vector2 clip,
                                Engine::Color color, float z) {
    if (count <= 0)
        return;
    // The bounds start at the first vertex; starting at zero would stretch them to the origin. The
    // test has to come before any vertex is appended.
    if (vertexBuffer.empty()) {
        minX_ = maxX_ = world[0] * settings.scale;
        minY_ = maxY_ = world[1] * settings.scale;
    }
    float minX = minX_, maxX = maxX_, minY = minY_, maxY = maxY_;
    for (int v = 0; v < count; ++v) {
        // The scale applies to x and y only; z is stored as given.
        const float x = world[2 * v] * settings.scale, y = world[2 * v + 1] * settings.scale;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        vertexBuffer.emplace_back(x, y, z);
        uvBuffer.emplace_back(uvs[2 * v], uvs[2 * v + 1]);
        uvClipBuffer.push_back(clip);
        colorBuffer.push_back(color);
    }
    minX_ = minX, maxX_ = maxX, minY_ = minY, maxY_ = maxY;
}

void MeshGenerator::AddSubmesh(const SubmeshInstruction& instruction, bool updateTriangles) {
    AddSubmesh(instruction, updateTriangles, nullptr);
}

// `checked` holds one attachment per draw order position, null where nothing is drawn. When it is
// null itself, each slot is inspected anew.
void MeshGenerator::AddSubmesh(const SubmeshInstruction& instruction, bool updateTriangles,
                               const std::vector<const Attachment*>* checked) {
    if (spareTriangles_.empty()) {
        submeshes.emplace_back();
    } else {
        // Spare lists were emptied by Begin, so only their storage is taken over.
        submeshes.push_back(std::move(spareTriangles_.back()));
        spareTriangles_.pop_back();
    }
    AddSlotVertices(*instruction.skeleton, instruction.startSlot, instruction.endSlot,
                    instruction.preActiveClippingSlotSource, updateTriangles ? &submeshes.back() : nullptr,
                    checked);
}

// Appends the vertices of draw order positions start to end, end excluded. With null triangles
// only vertices are made, and existing index lists stay untouched.
void MeshGenerator::AddSlotVertices(Skeleton& skeleton, int start, int end, int preActiveClippingSlot,
                                    std::vector<int>* triangles,
                                    const std::vector<const Attachment*>* checked) {
    const auto& order = skeleton.DrawOrder();
    end = std::min(end, static_cast<int>(order.Count()));
    if (checked && checked->size() != static_cast<size_t>(order.Count()))
        checked = nullptr;  // made for another draw order: check every slot
    MaterialChecks checks;
    // The clip's slot lies before `start` and the loop will not meet it, so it is started here.
    if (settings.useClipping && preActiveClippingSlot >= 0 &&
        preActiveClippingSlot < static_cast<int>(order.Count())) {
        const Slot& source = *order[static_cast<size_t>(preActiveClippingSlot)];
        const SlotDraw draw = Inspect(source, checks);
        if (draw.clip)
            clipper_.ClipStart(source, *draw.clip);
    }
    for (int i = std::max(start, 0); i < end; ++i) {
        // The bound keeps the look-ahead inside this range, and so inside both lists.
        if (checked && i + kAhead < end) {
            // A character's slots and attachments lie far apart: ask for the
            // ones a few slots on while this one is made.
            const size_t ahead = static_cast<size_t>(i + kAhead);
            __builtin_prefetch(order[ahead]);
            if (const Attachment* next = (*checked)[ahead]) {
                __builtin_prefetch(next);
                // A prefetch is a hint that does not fault, so the address may lie past the end of
                // a smaller attachment.
                __builtin_prefetch(reinterpret_cast<const char*>(next) + 192);
            }
        }
        const Slot& slot = *order[static_cast<size_t>(i)];
        const SlotDraw draw =
            checked ? Checked(slot, (*checked)[static_cast<size_t>(i)]) : Inspect(slot, checks);
        if (draw.clip) {
            if (settings.useClipping)
                clipper_.ClipStart(slot, *draw.clip);
            continue;
        }
        if (!draw.attachment) {
            // The slot that ends a clip may itself draw nothing; without this call the clip would
            // run on over later slots.
            if (clipper_.IsClipping())
                clipper_.ClipEnd(slot);
            continue;
        }
        float r = skeleton.r * slot.r, g = skeleton.g * slot.g, b = skeleton.b * slot.b,
              a = skeleton.a * slot.a;
        const float* uvs = nullptr;
        const int* indices = nullptr;
        int indexCount = 0;
        // The character shader reads 0.1 as edges 0 and 1, so regions, and meshes without a packed
        // rectangle, are clamped to the whole page only.
        Engine::Vector2 clip(0.1f, 0.1f);
        const size_t values = static_cast<size_t>(draw.vertices) * 2;
        if (draw.region) {
            if (world_.size() < values)
                world_.resize(values);  // all eight are written
            const auto& region = static_cast<const RegionAttachment&>(*draw.attachment);
            ComputeWorldVertices(region, slot.GetBone(), world_.data(), 0, 2);
            uvs = region.uvs.data();
            indices = kQuadTriangles;
            indexCount = 6;
            r *= region.r, g *= region.g, b *= region.b, a *= region.a;
        } else {
            // Filled with zeros so that nothing from the slot before remains.
            world_.assign(values, 0.0f);
            const auto& mesh = static_cast<const MeshAttachment&>(*draw.attachment);
            ComputeWorldVertices(mesh, slot, 0, mesh.worldVerticesLength, world_.data(), 0, 2);
            uvs = mesh.uvs.data();
            indices = mesh.triangles.data();
            indexCount = static_cast<int>(mesh.triangles.size());
            if (mesh.uvClips.size() >= 2)
                clip = Engine::Vector2(mesh.uvClips[0], mesh.uvClips[1]);
            r *= mesh.r, g *= mesh.g, b *= mesh.b, a *= mesh.a;
        }
        Engine::Color color(r, g, b, a);
        if (settings.pmaVertexColors) {
            // With premultiplied blending, alpha 0 leaves the background at full strength and adds
            // the colour to it. A red of 1 at alpha 0.5 becomes 0.5 with alpha 0, so additive
            // slots can share a submesh with normal ones.
            color =
                Engine::Color(r * a, g * a, b * a, slot.Data().blendMode == BlendMode::Additive ? 0.0f : a);
        }
        // Depth follows the position in the draw order, not the number of slots drawn, so hiding a
        // slot does not move the others.
        const float z = settings.zSpacing * static_cast<float>(i);
        // Taken before the vertices are added, because attachment indices start at 0. A second
        // quad has first 4 and the indices 4, 5, 6, 6, 7, 4.
        const int first = static_cast<int>(vertexBuffer.size());
        if (clipper_.IsClipping()) {
            clipper_.ClipTriangles(world_.data(), draw.vertices, indices, indexCount, uvs);
            // The clipper makes its own vertices, uvs and triangles, so the counts here can differ
            // from the raw counts in the instruction.
            AddVertices(clipper_.clippedVertices.data(),
                        static_cast<int>(clipper_.clippedVertices.size() / 2), clipper_.clippedUVs.data(),
                        clip, color, z);
            if (triangles) {
                for (int index : clipper_.clippedTriangles)
                    triangles->push_back(first + index);
            }
        } else {
            AddVertices(world_.data(), draw.vertices, uvs, clip, color, z);
            if (triangles) {
                for (int t = 0; t < indexCount; ++t)
                    triangles->push_back(first + indices[t]);
            }
        }
        // Called after drawing, so the slot that ends the clip is clipped too.
        if (clipper_.IsClipping())
            clipper_.ClipEnd(slot);
    }
    // A clip that reaches past the submesh's end stops with it.
    clipper_.ClipEnd();
}

// Fills the buffers from an instruction. Without updateTriangles the index lists of the last build
// are kept, so the caller must know that the geometry is the same.
void MeshGenerator::BuildMesh(const SkeletonRendererInstruction& instruction, bool updateTriangles) {
    // Kept lists need one list per submesh; another count forces a full start.
    if (updateTriangles || submeshes.size() != instruction.submeshInstructions.size()) {
        Begin();
        for (const auto& submesh : instruction.submeshInstructions)
            AddSubmesh(submesh, updateTriangles, &instruction.attachments);
        return;
    }
    // The same geometry: the vertices again, the triangle lists kept.
    vertexBuffer.clear();
    uvBuffer.clear();
    uvClipBuffer.clear();
    colorBuffer.clear();
    // The same reset as in Begin, except that the index lists stay in place.
    clipper_.ClipEnd();
    minX_ = minY_ = maxX_ = maxY_ = 0;
    const auto& all = instruction.submeshInstructions;
    if (!instruction.hasActiveClipping && !all.empty()) {
        // The submeshes are consecutive ranges of the draw order: without a
        // clip to end at their borders, one pass makes the same vertices.
        AddSlotVertices(*all.front().skeleton, all.front().startSlot, all.back().endSlot, -1, nullptr,
                        &instruction.attachments);
        return;
    }
    // With clipping, each submesh has to start from its own clip source, so the ranges are built
    // one by one.
    for (const auto& submesh : all)
        AddSlotVertices(*submesh.skeleton, submesh.startSlot, submesh.endSlot,
                        submesh.preActiveClippingSlotSource, nullptr, &instruction.attachments);
}

// Answers from the page materials alone, stopping at the first change: A, A, B is true at B.
// Overrides, separators and slot colours play no part.
bool MeshGenerator::RequiresMultipleSubmeshesByDrawOrder(const Skeleton& skeleton) {
    const Engine::Material* last = nullptr;
    for (const Slot* slot : skeleton.DrawOrder()) {
        if (!slot->GetBone().IsActive())
            continue;
        const Attachment* attachment = slot->GetAttachment().get();
        const IHasRendererObject* drawn = attachment ? Drawn(*attachment) : nullptr;
        if (!drawn)
            continue;
        // The temporary share ends with this statement; the pointer stays good because the page
        // holds the material.
        const Engine::Material* material = RegionMaterial(drawn->RendererObject.get()).get();
        if (material == last)
            continue;
        if (last)
            return true;
        last = material;
    }
    return false;
}

namespace {

// Tangents of a 2D mesh: per triangle the direction of increasing u in the
// plane, summed at its corners and normalised; w is the handedness (the sign
// of the v direction against u).
std::vector<Engine::Vector4> SolveTangents2D(const std::vector<Engine::Vector3>& vertices,
                                             const std::vector<Engine::Vector2>& uvs,
                                             const std::vector<std::vector<int>>& submeshes) {
    const size_t n = vertices.size();
    std::vector<Engine::Vector2> sdir(n, Engine::Vector2(0, 0)), tdir(n, Engine::Vector2(0, 0));
    for (const auto& triangles : submeshes) {
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const size_t i1 = static_cast<size_t>(triangles[t]), i2 = static_cast<size_t>(triangles[t + 1]),
                         i3 = static_cast<size_t>(triangles[t + 2]);
            // Triangles with an index beyond the vertices or uvs are skipped and add nothing.
            if (i1 >= n || i2 >= n || i3 >= n || i1 >= uvs.size() || i2 >= uvs.size() || i3 >= uvs.size())
                continue;
            const float x1 = vertices[i2].x - vertices[i1].x, x2 = vertices[i3].x - vertices[i1].x;
            const float y1 = vertices[i2].y - vertices[i1].y, y2 = vertices[i3].y - vertices[i1].y;
            const float s1 = uvs[i2].x - uvs[i1].x, s2 = uvs[i3].x - uvs[i1].x;
            const float t1 = uvs[i2].y - uvs[i1].y, t2 = uvs[i3].y - uvs[i1].y;
            const float div = s1 * t2 - s2 * t1;
            // A triangle whose uvs lie on one line has no u direction; the factor 0 makes it add
            // nothing instead of dividing by zero.
            const float r = div == 0 ? 0 : 1 / div;
            // For edges (1, 0) and (0, 1) with equal uv edges, div is 1, s is (1, 0) and d is (0,
            // 1); the handedness below is then -1.
            const Engine::Vector2 s((t2 * x1 - t1 * x2) * r, (t2 * y1 - t1 * y2) * r);
            const Engine::Vector2 d((s1 * x2 - s2 * x1) * r, (s1 * y2 - s2 * y1) * r);
            for (size_t i : {i1, i2, i3}) {
                sdir[i].x += s.x, sdir[i].y += s.y;
                tdir[i].x += d.x, tdir[i].y += d.y;
            }
        }
    }
    std::vector<Engine::Vector4> tangents(n);
    for (size_t i = 0; i < n; ++i) {
        Engine::Vector2 t = sdir[i];
        const float length = std::sqrt(t.x * t.x + t.y * t.y);
        // A vertex in no usable triangle, or one whose sums cancel out, gets the x axis, so no
        // tangent is zero or NaN.
        if (length > 1e-5f && std::isfinite(length))
            t.x /= length, t.y /= length;
        else
            t = Engine::Vector2(1, 0);
        const float w = t.y * tdir[i].x > t.x * tdir[i].y ? 1.0f : -1.0f;
        tangents[i] = Engine::Vector4(t.x, t.y, 0, w);
    }
    return tangents;
}

}  // namespace

// Copies the buffers of the last build. They have equal lengths, because AddVertices appends to
// all four together.
void MeshGenerator::FillVertexData(Engine::Mesh& mesh) const {
    mesh.SetVertices(vertexBuffer);
    mesh.SetUVs(0, uvBuffer);
    mesh.SetUVs(1, uvClipBuffer);
    mesh.SetColors(colorBuffer);
    // An empty list is passed when the setting is off, so the mesh is given no normals from this
    // build.
    mesh.SetNormals(settings.addNormals
                        ? std::vector<Engine::Vector3>(vertexBuffer.size(), Engine::Vector3(0, 0, -1))
                        : std::vector<Engine::Vector3>());
    // The tangents are solved from the index lists, so those must match the vertices by now,
    // whether rebuilt or kept.
    mesh.SetTangents(settings.calculateTangents ? SolveTangents2D(vertexBuffer, uvBuffer, submeshes)
                                                : std::vector<Engine::Vector4>());
    if (vertexBuffer.empty()) {
        mesh.SetBounds(Engine::Bounds());
    } else {
        // z grows by a fixed step with the draw order, so the last vertex is farthest from zero
        // and the box spans 0 to its z. At z -0.2 the centre is -0.1 and the depth 0.2.
        const float z = vertexBuffer.back().z;
        mesh.SetBounds(Engine::Bounds(Engine::Vector3((minX_ + maxX_) / 2, (minY_ + maxY_) / 2, z / 2),
                                      Engine::Vector3(maxX_ - minX_, maxY_ - minY_, std::fabs(z))));
    }
}

void MeshGenerator::FillTriangles(Engine::Mesh& mesh) const {
    // The mesh gets at least one submesh even when the build made none; no triangles are set for
    // it then.
    const int count = std::max(SubmeshCount(), 1);
    mesh.SetSubMeshCount(count);
    for (int i = 0; i < SubmeshCount(); ++i)
        mesh.SetTriangles(submeshes[static_cast<size_t>(i)], i);
}

}  // namespace Scene
}  // namespace Spine
