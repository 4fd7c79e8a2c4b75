// Mesh generation for skeletons: instructions (which slots form which
// submesh with which material) made from the draw order, and the generator
// that turns them into vertex, texture-coordinate, colour and region-clip
// buffers and per-submesh triangles.
//
// Slots that are not visible add nothing; a region or mesh attachment that is
// not Valid, whose page material or texture is gone, or whose arrays do not
// fit together (texture coordinates or vertices of another length, a triangle
// naming a missing vertex, a weight naming a missing bone) is treated like a
// slot without attachment. A slot deform is used only when it holds the
// attachment's whole deform length, so nothing reads past an array.
//
// The second texture-coordinate channel (uvClipBuffer) carries, per vertex,
// the packed rectangle of the attachment's region: (0.1, 0.1) (the whole page)
// for region attachments, the mesh attachment's uvClips pair for meshes and
// the vertices clipping makes of them. No tint-black data is produced.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/SkeletonClipping.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"

namespace Engine {
class Material;
class Mesh;
}  // namespace Engine

namespace Spine {
namespace Scene {

// The material a region draws with: its page's renderer object (a material
// made by the materials texture loader), or null.
std::shared_ptr<Engine::Material> RegionMaterial(const AtlasRegion* region);
// The material of a region or mesh attachment that can be drawn: Valid, with
// a live page material whose main texture (when set) is alive; else null.
std::shared_ptr<Engine::Material> DrawableMaterial(const Attachment& attachment);
// Whether a mesh attachment's arrays fit together for a skeleton of
// `boneCount` bones.
bool MeshFits(const MeshAttachment& mesh, int boneCount);

struct SubmeshInstruction {
    Skeleton* skeleton = nullptr;
    int startSlot = 0;  // draw-order positions [startSlot, endSlot)
    int endSlot = 0;
    std::shared_ptr<Engine::Material> material;
    bool forceSeparate = false;
    // The bone group of the submesh's slots (none outside any group).
    std::optional<std::string> forceSeparateBone;
    int rawTriangleCount = 0;
    int rawVertexCount = 0;
    int rawFirstVertexIndex = 0;
    bool hasClipping = false;
    // The draw-order position of a clipping slot still clipping where this
    // submesh starts (-1: none), so a clip reaches across submesh ends.
    int preActiveClippingSlotSource = -1;
    int SlotCount() const { return endSlot - startSlot; }
    // Every field as a new record's, starting at `start`, except the material,
    // which is kept for a reuse to compare (a field added above is reset here too).
    void Restart(Skeleton* owner, int start) {
        skeleton = owner;
        startSlot = start;
        endSlot = 0;
        forceSeparateBone.reset();
        forceSeparate = false;
        rawTriangleCount = rawVertexCount = rawFirstVertexIndex = 0;
        hasClipping = false;
        preActiveClippingSlotSource = -1;
    }
};

// What an instruction was made from on the skeleton's side: per draw-order
// position the slot, the attachment it wore (drawn or not; held, so that no
// other attachment can take its place in memory) and whether it was visible;
// the array lengths of the meshes it drew; the page renderer objects
// (materials) its attachments drew with; and the attachments' change count
// (DrawSourceChanges) at the time. Whatever edits a drawn attachment in place
// otherwise (its weights' bone indices) calls MarkDrawSourceChanged.
struct InstructionSource {
    struct SlotState {
        const Slot* slot = nullptr;
        std::shared_ptr<Attachment> attachment;
        bool visible = false;
    };
    struct MeshState {
        const MeshAttachment* mesh = nullptr;
        size_t uvs = 0, vertices = 0, bones = 0, triangles = 0;
        int worldVerticesLength = 0;
        static MeshState Of(const MeshAttachment& mesh) {
            return {&mesh,
                    mesh.uvs.size(),
                    mesh.vertices.size(),
                    mesh.bones.size(),
                    mesh.triangles.size(),
                    mesh.worldVerticesLength};
        }
        bool operator==(const MeshState&) const = default;
    };
    const Skeleton* skeleton = nullptr;
    std::vector<SlotState> slots;
    std::vector<MeshState> meshes;
    std::vector<std::shared_ptr<void>> pages;
    uint64_t drawSources = 0;
    // False when the instruction cannot be checked this way (too many pages).
    bool recorded = false;
    void Clear();
};

struct SkeletonRendererInstruction {
    std::vector<SubmeshInstruction> submeshInstructions;
    // The drawn attachments in order (nulls for slots that draw nothing):
    // the geometry test compares them.
    std::vector<const Attachment*> attachments;
    bool immutableTriangles = false;
    bool hasActiveClipping = false;
    int rawVertexCount = 0;
    InstructionSource source;

    void Clear();
    // The triangles must be rebuilt when these differ: a different count of
    // submeshes or attachments, other attachments, or other submesh ranges.
    static bool GeometryNotEqual(const SkeletonRendererInstruction& a, const SkeletonRendererInstruction& b);
    // Whether making the instruction again from `skeleton` (with the same
    // settings, overrides and separators) would give this one: the same draw
    // order, every slot wearing the same attachment with the same visibility,
    // no attachment or page changed in place since, and every page material
    // still drawable. Much cheaper than making it.
    bool StillHolds(const Skeleton& skeleton) const;
};

// Bone groups: group name → its slots.
using SeparatorBones = std::map<std::string, std::vector<Slot*>>;
using MaterialOverrides = std::map<const Engine::Material*, std::shared_ptr<Engine::Material>>;

struct MeshGeneratorSettings {
    bool useClipping = true;
    float zSpacing = 0;
    bool pmaVertexColors = true;
    bool immutableTriangles = false;
    // Positions are multiplied by it (UI characters: the canvas's pixels per unit).
    float scale = 1;
    // Kept for the components' settings; no tint-black data is produced (uv
    // channel 1 carries the region clips).
    bool tintBlack = false;
    // Every vertex gets the normal (0, 0, -1).
    bool addNormals = false;
    // Per-vertex tangents from the triangles and texture coordinates.
    bool calculateTangents = false;
};

class MeshGenerator;

// The generator's vertex buffers as a post-processing hook sees them, after
// the vertices are made and before they go into the mesh: it may change
// positions, texture coordinates and colours in place.
struct MeshGeneratorBuffers {
    int vertexCount = 0;
    Engine::Vector3* vertexBuffer = nullptr;
    Engine::Vector2* uvBuffer = nullptr;
    Engine::Color* colorBuffer = nullptr;
    MeshGenerator* meshGenerator = nullptr;
};

class MeshGenerator {
  public:
    MeshGeneratorSettings settings;

    // One submesh for every slot, drawn with `material` (null: the first
    // drawable attachment's material).
    static void GenerateSingleSubmeshInstruction(SkeletonRendererInstruction& out, Skeleton& skeleton,
                                                 std::shared_ptr<Engine::Material> material);
    // A submesh ends where the material changes and before each separator slot
    // (that submesh is marked force-separate). With `bones`, a submesh also ends
    // where the slot's bone group changes (marked force-separate) and every
    // submesh carries its group; separator slots are then not used.
    static void GenerateSkeletonRendererInstruction(SkeletonRendererInstruction& out, Skeleton& skeleton,
                                                    const MaterialOverrides* overrides,
                                                    const std::vector<Slot*>& separatorSlots,
                                                    const SeparatorBones* bones, bool immutableTriangles);
    // Whether the draw order uses more than one material (slots of inactive
    // bones and attachments without a region left out).
    static bool RequiresMultipleSubmeshesByDrawOrder(const Skeleton& skeleton);

    void Begin();
    // Adds a submesh's vertices (and its triangles when updateTriangles).
    void AddSubmesh(const SubmeshInstruction& instruction, bool updateTriangles = true);
    // The same over the slot checks an instruction made in this frame: `checked`
    // holds the drawn attachment of every draw-order slot (null: nothing drawn),
    // as SkeletonRendererInstruction::attachments; null, or a list of another
    // length, checks every slot again.
    void AddSubmesh(const SubmeshInstruction& instruction, bool updateTriangles,
                    const std::vector<const Attachment*>* checked);
    // Begin, then every submesh of the instruction (over the instruction's slot
    // checks). Without updateTriangles, the triangle lists of the last build
    // stay when they are as many as the instruction's submeshes (the geometry
    // is the same), so tangents and the hooks still see them.
    void BuildMesh(const SkeletonRendererInstruction& instruction, bool updateTriangles);
    // Positions, texture coordinates (channel 0), region clips (channel 1),
    // colours and bounds into the mesh, with normals and tangents when the
    // settings ask for them (tangents from the current triangles).
    void FillVertexData(Engine::Mesh& mesh) const;
    // Every submesh's triangles into the mesh.
    void FillTriangles(Engine::Mesh& mesh) const;

    int VertexCount() const { return static_cast<int>(vertexBuffer.size()); }
    MeshGeneratorBuffers Buffers() {
        return {VertexCount(), vertexBuffer.data(), uvBuffer.data(), colorBuffer.data(), this};
    }
    int SubmeshCount() const { return static_cast<int>(submeshes.size()); }

    std::vector<Engine::Vector3> vertexBuffer;
    std::vector<Engine::Vector2> uvBuffer;
    std::vector<Engine::Vector2> uvClipBuffer;
    std::vector<Engine::Color> colorBuffer;
    std::vector<std::vector<int>> submeshes;

  private:
    // AddSubmesh's work over the draw-order positions [start, end), a clip of
    // the slot at preActiveClippingSlot (-1: none) already running: triangles
    // into `triangles` (null: none).
    void AddSlotVertices(Skeleton& skeleton, int start, int end, int preActiveClippingSlot,
                         std::vector<int>* triangles, const std::vector<const Attachment*>* checked);
    void AddVertices(const float* world, int count, const float* uvs, Engine::Vector2 clip,
                     Engine::Color color, float z);
    SkeletonClipping clipper_;
    // Emptied triangle lists whose storage the next build reuses.
    std::vector<std::vector<int>> spareTriangles_;
    std::vector<float> world_;
    std::vector<float> clipUVs_;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

}  // namespace Scene
}  // namespace Spine
