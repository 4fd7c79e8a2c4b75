// The world character's renderer: the region clip channel, skipped slots,
// arrays that do not fit, destroyed pages, the materials-changed hook, the
// clipping triangulator on degenerate polygons and a walking character
// against its golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "characters/runtime/Json.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/support/SceneFixtures.h"
#include "core/device/PixelOffset.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "support/Golden.h"
#include "support/PlayerFixture.h"

using namespace Spine;
using namespace Spine::Scene;

namespace {

// Builds small characters frame by frame and checks what ends up in the mesh, the materials and
// the rendered pixels. Most tests follow one path: a hero from the scene fixtures becomes a
// SkeletonAnimation, the test edits its skeleton or renderer settings, Step advances the player so
// that the pose and the mesh are updated, and the result is read from the mesh filter, the mesh
// renderer or the mesh generator. Edits therefore have to come before the Step that is meant to
// show them. The property test and the packing test call the geometry classes directly and need no
// player.
class SkeletonRendererTest : public TesselTest::PlayerFixture {
  protected:
    // EXPECT_TRUE only records a failure, so an invalid character is still returned and the test
    // goes on with it. The pointer is to a component on a new game object; tests that loop over
    // many cases destroy that object themselves.
    SkeletonAnimation* NewHero(const SpineTest::Hero& hero) {
        auto* animation = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
        EXPECT_TRUE(animation->valid());
        return animation;
    }
    // Needs a mesh on the filter, so call it after a Step has built one and not straight after
    // Clear, which takes the mesh off. The reference is to the mesh itself: a test that compares
    // frames has to copy the arrays it wants to keep.
    static const Engine::Mesh& MeshOf(const SkeletonRenderer& renderer) {
        return *renderer.GetComponent<Engine::MeshFilter>()->sharedMesh();
    }
};

// Vertices per slot of the built mesh, by comparing counts with a slot removed.
int VertexCount(const SkeletonRenderer& renderer) {
    // The total for the whole character as the generator holds it. It needs no mesh on the filter,
    // so it also answers when nothing was drawn or after Clear.
    return renderer.meshGenerator().VertexCount();
}

}  // namespace

TEST_F(SkeletonRendererTest, RegionVerticesCarryTheWholePageAndMeshesTheirRegion) {
    auto hero = SpineTest::MakeHero();
    auto* animation = NewHero(hero);
    animation->skeleton()->FindSlot("clip")->SetAttachment(nullptr);  // no clipping: plain counts
    Step();
    const Engine::Mesh& mesh = MeshOf(*animation);
    ASSERT_EQ(mesh.vertexCount(), 4 + 4 + 4);  // body, head, arm
    const auto& clips = mesh.uv(1);
    ASSERT_EQ(clips.size(), 12u);
    // Both numbers of a pair pack a range: the lower edge in whole thousandths plus a tenth of the
    // upper edge. The body and head regions carry the full page, 0 to 1, which gives 0 + 1 × 0.1 =
    // 0.1 on both axes.
    for (int v = 0; v < 8; ++v) {
        EXPECT_FLOAT_EQ(clips[static_cast<size_t>(v)].x, 0.1f);
        EXPECT_FLOAT_EQ(clips[static_cast<size_t>(v)].y, 0.1f);
    }
    // The arm region: 32 × 16 at (32, 0) on a 64-pixel page, widened by 2 pixels.
    auto arm =
        std::static_pointer_cast<MeshAttachment>(animation->skeleton()->FindSlot("arm")->GetAttachment());
    // uvClips is a flat list of x, y pairs, one pair per vertex, just like regionUVs.
    ASSERT_EQ(arm->uvClips.size(), arm->regionUVs.size());
    // The arm's vertices follow the eight of body and head, so they are 8 to 11. The last one is
    // compared with the pair of the arm's first vertex, because the whole mesh shares one
    // rectangle.
    EXPECT_EQ(clips[8].x, arm->uvClips[0]);
    EXPECT_EQ(clips[11].y, arm->uvClips[1]);
    // In u the arm spans 0.5 to 1. Two pixels of 64 are 0.03125, so the widened range is 0.46875
    // to 1.03125: 468 whole thousandths plus 0.103125.
    EXPECT_NEAR(clips[8].x, 468.0f + (1.0f + 2 / 64.0f) * 0.1f, 1e-3);
}

TEST(MeshAttachmentClips, PackedRectangleOfAnUnrotatedRegion) {
    ASSERT_FLOAT_EQ(TesselFrameWork::MeshAttachmentPixelOffset::Get(), 2.0f);  // the value at start
    MeshAttachment mesh("m");
    mesh.regionUVs = {0, 0, 1, 0, 1, 1};
    // 256 pixels cover a quarter of the page, so the page is 1024 pixels wide and high, and the
    // offset of 2 pixels is about 0.00195. V runs downwards here, from 0.75 to 0.5, and the packed
    // pair still starts from the smaller edge.
    mesh.regionU = 0.25f, mesh.regionU2 = 0.5f, mesh.regionV = 0.75f, mesh.regionV2 = 0.5f;
    mesh.regionWidth = mesh.regionHeight = mesh.regionOriginalWidth = mesh.regionOriginalHeight = 256;
    mesh.UpdateUVs();
    ASSERT_EQ(mesh.uvClips.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        // u: 0.25 - 0.00195 = 0.24805 gives 248, and 0.5 + 0.00195 = 0.50195 gives 0.0502. v in
        // the same way: 0.49805 gives 498 and 0.75195 gives 0.0752.
        EXPECT_NEAR(mesh.uvClips[i], 248.0502f, 1e-4);
        EXPECT_NEAR(mesh.uvClips[i + 1], 498.0752f, 1e-4);
    }
    // A copy keeps the pairs; a changed offset affects only later computations.
    auto copy = std::static_pointer_cast<MeshAttachment>(mesh.Copy());
    // The offset is shared by the whole process, so it is set back to 2 at the end; otherwise
    // later computations, and the check at the top of this test, would see 0.
    TesselFrameWork::MeshAttachmentPixelOffset::Set(0);
    EXPECT_EQ(copy->uvClips, mesh.uvClips);
    mesh.UpdateUVs();
    // Without widening the edges are exact: 250 thousandths plus 0.5 × 0.1.
    EXPECT_NEAR(mesh.uvClips[0], 250.05f, 1e-4);
    TesselFrameWork::MeshAttachmentPixelOffset::Set(2);
}

// What a slot adds, case by case: hidden, invalid, arrays that do not fit,
// a deform of the wrong length, a destroyed page texture or material.
TEST_F(SkeletonRendererTest, SlotsThatCannotDrawAddNoVertices) {
    // Each case damages one thing and names the vertices left. A slot that cannot be drawn takes
    // only its own four away, 12 - 4 = 8, while losing the page or its material takes all three
    // slots, as they share it.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*spoil)(SpineTest::Hero&, Skeleton&);
        int vertices;  // body + head + arm = 12 when nothing is spoiled (no clipping)
    };
    auto arm = [](Skeleton& s) {
        return std::static_pointer_cast<MeshAttachment>(s.FindSlot("arm")->GetAttachment());
    };
    // A static local can be used inside a lambda without being captured. Naming the automatic
    // variable arm there would need a capture, and the lambda would no longer convert to the
    // function pointer.
    static decltype(arm) armOf = arm;
    const Case cases[] = {
        {"nothing", [](SpineTest::Hero&, Skeleton&) {}, 12},
        {"hidden slot", [](SpineTest::Hero&, Skeleton& s) { s.FindSlot("head")->hide = true; }, 8},
        {"invalid attachment",
         [](SpineTest::Hero&, Skeleton& s) {
             std::static_pointer_cast<RegionAttachment>(s.FindSlot("body")->GetAttachment())->Valid = false;
         },
         8},
        {"uvs too short", [](SpineTest::Hero&, Skeleton& s) { armOf(s)->uvs.resize(6); }, 8},
        {"uvs missing", [](SpineTest::Hero&, Skeleton& s) { armOf(s)->uvs.clear(); }, 8},
        {"triangle past the vertices", [](SpineTest::Hero&, Skeleton& s) { armOf(s)->triangles[2] = 9; }, 8},
        {"weights past the array", [](SpineTest::Hero&, Skeleton& s) { armOf(s)->vertices.resize(20); }, 8},
        {"bone index past the skeleton", [](SpineTest::Hero&, Skeleton& s) { armOf(s)->bones[1] = 40; }, 8},
        {"short deform draws the setup",
         [](SpineTest::Hero&, Skeleton& s) { s.FindSlot("arm")->deform.Add(1); }, 12},
        {"page texture destroyed",
         [](SpineTest::Hero& h, Skeleton&) { Engine::Object::DestroyImmediate(h.page.get()); }, 0},
        {"page material destroyed",
         [](SpineTest::Hero& h, Skeleton&) { Engine::Object::DestroyImmediate(h.atlas->materials[0].get()); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases edit attachments in place and destroy page objects, so every round starts from a
        // new hero and nothing carries over to the next.
        auto hero = SpineTest::MakeHero();
        auto* animation = NewHero(hero);
        animation->skeleton()->FindSlot("clip")->SetAttachment(nullptr);
        c.spoil(hero, *animation->skeleton());
        Step();
        EXPECT_EQ(VertexCount(*animation), c.vertices);
        // Removes the character now, so that the Step of the next case does not update one whose
        // page may be gone.
        Engine::Object::DestroyImmediate(animation->gameObject());
    }
}

TEST_F(SkeletonRendererTest, MaterialsChangedHookRunsOnChangeAndOnRequestOnly) {
    auto hero = SpineTest::MakeHero();
    auto* animation = NewHero(hero);
    int calls = 0;
    // Set before the first Step, so the first build is counted too.
    animation->onMaterialsChanged = [&] { ++calls; };
    Step();
    EXPECT_EQ(calls, 1);  // the first build sets the materials
    Step(3);
    EXPECT_EQ(calls, 1);
    // The request is a flag that the next build consumes: the hook runs once more although the
    // materials are the same, and the flag reads false afterwards.
    animation->NeedRefreshColor(true);
    Step();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(animation->NeedRefreshColor());
    Step();
    EXPECT_EQ(calls, 2);

    auto other = SpineTest::MakeHero();
    auto* still = NewHero(other);
    // In this mode the mesh is not built, and the hook belongs to the build. Even an explicit
    // request therefore leaves the count at 0 over three frames.
    still->updateMode = UpdateMode::EverythingExceptMesh;
    int stillCalls = 0;
    still->onMaterialsChanged = [&] { ++stillCalls; };
    still->NeedRefreshColor(true);
    Step(3);
    EXPECT_EQ(stillCalls, 0);
}

TEST_F(SkeletonRendererTest, TrianglesAreKeptWhileTheGeometryStays) {
    auto hero = SpineTest::MakeHero();
    auto* animation = NewHero(hero);
    animation->skeleton()->FindSlot("clip")->SetAttachment(nullptr);
    Step();
    const auto triangles = MeshOf(*animation).triangles();
    // Three quads of two triangles each: 3 × 6 = 18 indices. Hiding the head leaves 2 × 6 = 12.
    EXPECT_EQ(triangles.size(), 18u);
    // The build clears this flag. The next change is found from the slots themselves, without the
    // test raising it.
    EXPECT_FALSE(animation->needUpdateTriangles);
    animation->skeleton()->FindSlot("head")->hide = true;
    Step();
    EXPECT_EQ(MeshOf(*animation).triangles().size(), 12u);
}

namespace {

// Three slots on the hero's page: a region "a", a region "b" that may also
// wear the body region, and the mesh arm "c"; "swap" changes b's attachment
// and "order" moves a to the top, both at 0.25 s.
const char* kKeptSkeleton = R"({
 "bones": [{"name": "root"}, {"name": "hip", "parent": "root", "y": 40}],
 "slots": [{"name": "a", "bone": "hip", "attachment": "body"}, {"name": "b", "bone": "hip", "attachment": "head"},
           {"name": "c", "bone": "hip", "attachment": "arm"}],
 "skins": [{"name": "default", "attachments": {
  "a": {"body": {"x": -20, "width": 32, "height": 32}},
  "b": {"head": {"x": 20, "width": 32, "height": 32}, "body": {"x": 20, "width": 32, "height": 32}},
  "c": {"arm": {"type": "mesh", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0],
                "vertices": [0, 0, 32, 0, 32, 16, 0, 16], "width": 32, "height": 16}}}}],
 "animations": {
  "move": {"bones": {"hip": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 10}]}}},
  "swap": {"slots": {"b": {"attachment": [{"time": 0, "name": "head"}, {"time": 0.25, "name": "body"}]}}},
  "order": {"drawOrder": [{"time": 0.25, "offsets": [{"slot": "a", "offset": 2}]}]}
 }
})";

// What the renderer drew: the mesh's arrays and triangles and the materials.
struct Drawn {
    // Compared exactly, float by float, which works because both sides are computed from the same
    // pose.
    std::vector<Engine::Vector3> vertices;
    std::vector<Engine::Vector2> uvs;
    std::vector<std::vector<int>> triangles;
    // Only addresses to compare, with no ownership: two drawings agree when they use the very same
    // material objects in the same order, not merely equal ones.
    std::vector<const Engine::Material*> materials;
    bool operator==(const Drawn&) const = default;
    // The same but for the positions, which move every frame.
    bool SameShape(const Drawn& other) const {
        return uvs == other.uvs && triangles == other.triangles && materials == other.materials;
    }
};

Drawn DrawnBy(const SkeletonRenderer& renderer) {
    Drawn drawn;
    // Both the filter and its mesh must exist, so at least one build has to come first.
    const Engine::Mesh& mesh = *renderer.GetComponent<Engine::MeshFilter>()->sharedMesh();
    // The arrays are copied, so a snapshot stays as it was when a later frame writes new vertices.
    drawn.vertices = mesh.vertices();
    drawn.uvs = mesh.uv(0);
    // Kept per submesh, so a split that leaves the vertices and the total of indices alone still
    // makes two snapshots differ.
    for (int i = 0; i < mesh.subMeshCount(); ++i)
        drawn.triangles.push_back(mesh.GetTriangles(i));
    for (const auto& material : renderer.GetComponent<Engine::MeshRenderer>()->sharedMaterials())
        drawn.materials.push_back(material.get());
    return drawn;
}

}  // namespace

// A frame on which nothing that shapes the draw instruction changed keeps the
// last one; a change of each kind on the next frame is still drawn: the mesh
// is what a renderer making its instruction afresh draws from the same pose.
TEST_F(SkeletonRendererTest, AChangeAfterAKeptInstructionIsDrawn) {
    using Hero = SpineTest::Hero;
    struct Case {
        const char* what;
        const char* animation;  // on track 1 besides "move", or none
        bool grouped;           // slot c alone in a bone group from the start
        // Null for the two timeline cases, where the key at 0.25 s makes the change during the
        // third step.
        void (*change)(SkeletonAnimation&, Hero& hero, Hero& other);
    };
    auto slot = [](SkeletonAnimation& a, const char* name) { return a.skeleton()->FindSlot(name); };
    // Static for the same reason as armOf above: the table's lambdas have to stay free of
    // captures.
    static decltype(slot) slotOf = slot;
    const Case cases[] = {
        {"an attachment set", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero&) {
             slotOf(a, "b")->SetAttachment(a.skeleton()->GetAttachment("b", "body"));
         }},
        {"an attachment removed", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero&) { slotOf(a, "a")->SetAttachment(nullptr); }},
        {"an attachment timeline", "swap", false, nullptr},
        {"a draw-order timeline", "order", false, nullptr},
        {"the draw order changed in place", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero&) {
             // Only the order of the entries changes, not the list or its length, so it can be
             // noticed only by looking at the entries.
             std::swap(a.skeleton()->DrawOrder()[0], a.skeleton()->DrawOrder()[2]);
         }},
        {"a slot hidden", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero&) { slotOf(a, "b")->hide = true; }},
        {"a bone inactive", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero&) { a.skeleton()->FindBone("hip")->active = false; }},
        {"a region changed in place", nullptr, false,
         [](SkeletonAnimation& a, Hero& h, Hero&) {
             // The slot keeps the same attachment object while its region changes underneath, so
             // comparing attachment pointers alone would miss this.
             AttachmentRegionExtensions::SetRegion(*slotOf(a, "a")->GetAttachment(),
                                                   h.atlas->GetAtlas()->FindRegion("head"));
         }},
        {"a region on another page", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero& other) {
             // The region comes from the second hero's atlas and brings that page's material with
             // it, so slot b can no longer share a submesh with its neighbours.
             AttachmentRegionExtensions::SetRegion(*slotOf(a, "b")->GetAttachment(),
                                                   other.atlas->GetAtlas()->FindRegion("head"));
         }},
        {"an attachment made invalid", nullptr, false,
         [](SkeletonAnimation& a, Hero& h, Hero&) {
             // The table leaves out the head region, which slot b is wearing, so b is the slot
             // that finds no region in it.
             RegionTable table;
             for (const char* region : {"body", "arm"})
                 table[region] = h.atlas->GetAtlas()->FindRegion(region);
             SkinUtilities::SetAtlas(*a.skeleton(), table);
         }},
        {"a mesh's arrays cut short", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero&) {
             // Six floats are three pairs for a mesh of four vertices, so the arm no longer fits
             // its own arrays.
             std::static_pointer_cast<MeshAttachment>(slotOf(a, "c")->GetAttachment())->uvs.resize(6);
         }},
        {"the page material destroyed", nullptr, false,
         [](SkeletonAnimation&, Hero& h, Hero&) {
             Engine::Object::DestroyImmediate(h.atlas->materials[0].get());
         }},
        {"the page texture destroyed", nullptr, false,
         [](SkeletonAnimation&, Hero& h, Hero&) { Engine::Object::DestroyImmediate(h.page.get()); }},
        {"a material override", nullptr, false,
         [](SkeletonAnimation& a, Hero& h, Hero&) {
             // The key is the address of the material being replaced, here that of the hero's
             // page.
             a.customMaterialOverride[h.atlas->materials[0].get()] =
                 Engine::Material::Create(CharacterShader());
         }},
        {"a slot material", nullptr, true,
         [](SkeletonAnimation& a, Hero&, Hero&) {
             // Keyed by slot, not by material. Slot c is already alone in its bone group in this
             // case, so the change of material concerns that one slot.
             a.customSlotMaterials[slotOf(a, "c")] = Engine::Material::Create(CharacterShader());
         }},
        {"a separator slot", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero&) {
             a.boneSubmesh = false;
             // A separator changes no vertex, only how the triangles are divided into submeshes,
             // which is why the snapshots keep one list per submesh.
             a.separatorSlots = {slotOf(a, "b")};
         }},
        {"a bone group", nullptr, false,
         [](SkeletonAnimation& a, Hero&, Hero&) { a.separatorBones["group"] = {slotOf(a, "c")}; }},
        {"a bone group left", nullptr, true,
         [](SkeletonAnimation& a, Hero&, Hero&) { a.separatorBones.clear(); }},
        {"one submesh", nullptr, true, [](SkeletonAnimation& a, Hero&, Hero&) { a.singleSubmesh = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hero hero = SpineTest::MakeHero(), other = SpineTest::MakeHero();
        // Only the atlas of the fixture's hero is used; its skeleton is replaced by the three-slot
        // one, built anew for every case because several changes alter the attachments themselves.
        hero.data = SkeletonDataAsset::CreateRuntimeInstance(Spine::Json::Deserialize(kKeptSkeleton),
                                                             {hero.atlas}, false, 0.01f);
        auto* animation = NewHero(hero);
        if (c.grouped)
            animation->separatorBones["group"] = {animation->skeleton()->FindSlot("c")};
        // Slides the hip 10 units in one second, so x is 1 at 0.1 s and 2 at 0.2 s. The vertices
        // thus differ on every frame while the shape stays, which proves that a kept instruction
        // does not mean a frozen mesh.
        animation->state()->SetAnimation(0, "move", true);
        if (c.animation)
            animation->state()->SetAnimation(1, c.animation, false);
        Step();  // 0.1 s: the first build
        // The address of the submesh array stands for the instruction's identity. It is only
        // compared, never read through, since a rebuild may release the storage.
        const void* storage = animation->CurrentInstructions().submeshInstructions.data();
        const Drawn first = DrawnBy(*animation);
        Step();  // 0.2 s: nothing changed, the instruction is kept
        EXPECT_EQ(animation->CurrentInstructions().submeshInstructions.data(), storage) << "kept";
        const Drawn kept = DrawnBy(*animation);
        EXPECT_TRUE(kept.SameShape(first));
        EXPECT_NE(kept.vertices, first.vertices) << "the vertices follow the pose";

        // Applied between two steps, directly after a frame that kept its instruction, which is
        // when a missed change would go on drawing the old one.
        if (c.change)
            c.change(*animation, hero, other);
        Step();  // 0.3 s: the change (or the timelines' keys at 0.25 s)
        const Drawn changed = DrawnBy(*animation);
        EXPECT_FALSE(changed.SameShape(kept)) << "the change shows";
        animation->needUpdateTriangles = true;  // the same pose again, made afresh
        // Called directly instead of through Step, so no time passes and the pose stays. The
        // vertices must then match exactly as well, not just the shape.
        animation->LateUpdate();
        EXPECT_EQ(DrawnBy(*animation), changed);
        Engine::Object::DestroyImmediate(animation->gameObject());
    }
}

// An instruction made again in the storage of an earlier one matches one made
// fresh, through changes of the separators, the materials and the slots drawn;
// a build over its slot checks matches submeshes added one by one.
TEST_F(SkeletonRendererTest, InstructionsMadeInReusedStorageMatchFreshOnes) {
    auto hero = SpineTest::MakeHero();
    auto* animation = NewHero(hero);
    Step();
    Skeleton& skeleton = *animation->skeleton();
    std::vector<Slot*> separators;
    MaterialOverrides overrides;
    const MaterialOverrides* overriding = nullptr;
    // Lives across all the steps, so each new instruction is written over what the previous one
    // left. A field that is not reset shows up as a difference from the fresh one.
    SkeletonRendererInstruction reused;
    // Captures by reference, so it sees the separators and overrides as they are at each call, not
    // as they were when it was defined.
    auto check = [&](const char* step) {
        SkeletonRendererInstruction fresh;
        MeshGenerator::GenerateSkeletonRendererInstruction(fresh, skeleton, overriding, separators, nullptr,
                                                           false);
        MeshGenerator::GenerateSkeletonRendererInstruction(reused, skeleton, overriding, separators, nullptr,
                                                           false);
        EXPECT_EQ(reused.attachments, fresh.attachments) << step;
        EXPECT_EQ(reused.rawVertexCount, fresh.rawVertexCount) << step;
        EXPECT_EQ(reused.hasActiveClipping, fresh.hasActiveClipping) << step;
        // Also guards the loop below against reading past the shorter list. On failure it leaves
        // only this lambda, and the later steps still run.
        ASSERT_EQ(reused.submeshInstructions.size(), fresh.submeshInstructions.size()) << step;
        for (size_t i = 0; i < fresh.submeshInstructions.size(); ++i) {
            const SubmeshInstruction &a = reused.submeshInstructions[i], &b = fresh.submeshInstructions[i];
            EXPECT_TRUE(a.skeleton == b.skeleton && a.startSlot == b.startSlot && a.endSlot == b.endSlot &&
                        a.material == b.material && a.forceSeparate == b.forceSeparate &&
                        a.forceSeparateBone == b.forceSeparateBone &&
                        a.rawTriangleCount == b.rawTriangleCount && a.rawVertexCount == b.rawVertexCount &&
                        a.rawFirstVertexIndex == b.rawFirstVertexIndex && a.hasClipping == b.hasClipping &&
                        a.preActiveClippingSlotSource == b.preActiveClippingSlotSource)
                << step << ", submesh " << i;
        }
        // Two ways to the same mesh: BuildMesh takes the whole instruction, while the other
        // generator gets Begin and then the submeshes in order. Begin has to come first, as it
        // starts the generator on a new mesh.
        MeshGenerator checked, unchecked;
        checked.BuildMesh(fresh, true);
        unchecked.Begin();
        for (const auto& submesh : fresh.submeshInstructions)
            unchecked.AddSubmesh(submesh, true);
        EXPECT_EQ(checked.vertexBuffer, unchecked.vertexBuffer) << step;
        EXPECT_EQ(checked.submeshes, unchecked.submeshes) << step;
        // Only the number of colours is compared here, while vertices and submeshes are compared
        // by value.
        EXPECT_EQ(checked.colorBuffer.size(), unchecked.colorBuffer.size()) << step;
    };
    check("as set up");
    // Makes sure that something is drawn, so that the comparisons are not between empty
    // instructions and the first submesh has a page material to take.
    ASSERT_GT(reused.rawVertexCount, 0);
    // Taken before any override exists, so it is the page's own material, which is the key the
    // override map needs.
    const Engine::Material* page = reused.submeshInstructions.front().material.get();
    separators = {skeleton.FindSlot("head")};
    check("split before the head");
    overrides[page] = Engine::Material::Create(CharacterShader());
    // A null pointer means no overrides. Pointing at the map turns them on for the next check, and
    // resetting the pointer turns them off while the map keeps its entry.
    overriding = &overrides;
    check("the page overridden");
    separators.clear();
    overriding = nullptr;
    skeleton.FindSlot("head")->hide = true;
    check("the head hidden");
    for (Slot* slot : skeleton.DrawOrder())
        slot->hide = true;
    check("nothing drawn");
    // The reused instruction still holds one submesh when nothing is drawn, and its material must
    // be null: the page material of the earlier steps may not linger there.
    EXPECT_EQ(reused.submeshInstructions.front().material, nullptr);
}

// Random polygons, degenerate ones included, triangulate and clip without NaN
// and within bounds.
TEST(SkeletonClippingProperty, RandomPolygonsEndWithoutNaN) {
    // A fixed seed, so a failing round comes up again on the next run with the same library.
    std::mt19937 random(40);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    // Includes 0, 1 and 2 points, which form no polygon at all and must come back without
    // triangles.
    std::uniform_int_distribution<int> points(0, 9);
    for (int round = 0; round < 2000; ++round) {
        const int n = points(random);
        std::vector<float> polygon;
        for (int i = 0; i < n; ++i) {
            // Rounds cycle through four kinds: 0 and 3 are plain random points, 1 puts all points
            // on one straight line and 2 doubles points.
            const int kind = round % 4;
            float x = coordinate(random), y = coordinate(random);
            if (kind == 1)
                y = x * 0.5f;  // collinear
            // Every odd point repeats the one before it, so four points become A, A, B, B. An odd
            // i guarantees that a previous point exists to read.
            if (kind == 2 && i % 2 == 1)
                x = polygon[polygon.size() - 2], y = polygon.back();  // repeats
            polygon.push_back(x);
            polygon.push_back(y);
        }
        const auto triangles = Triangulator::Triangulate(polygon);
        ASSERT_EQ(triangles.size() % 3, 0u);
        // A polygon of n points has at most n - 2 triangles: 5 points give up to 9 indices. The
        // max keeps n below 2 from turning negative before the cast to an unsigned type.
        ASSERT_LE(triangles.size(), static_cast<size_t>(std::max(0, n - 2) * 3));
        for (int index : triangles) {
            // Indices count points, not floats, so the limit is n and not the size of the polygon
            // array.
            ASSERT_TRUE(index >= 0 && index < n);
        }
        // Points on one line enclose no area, so there is nothing to cut into triangles.
        if (round % 4 == 1) {
            EXPECT_TRUE(triangles.empty());
        }
        // Clip a random triangle fan against the polygon.
        SkeletonClipping clipping;
        clipping.ClipStart(polygon, -1);
        std::vector<float> vertices, uvs;
        for (int i = 0; i < 6; ++i) {
            vertices.push_back(coordinate(random));
            // The absolute value divided by 10 brings the range into 0 to 1, which the bounds on
            // the clipped uvs below rely on.
            uvs.push_back(std::fabs(coordinate(random)) / 10);
        }
        // Three triangles over the same three vertices: one as given, the same with its winding
        // reversed, and one that uses vertex 0 twice and so has no area.
        const int fan[] = {0, 1, 2, 0, 2, 1, 0, 0, 1};
        clipping.ClipTriangles(vertices.data(), 3, fan, 9, uvs.data());
        ASSERT_EQ(clipping.clippedVertices.size(), clipping.clippedUVs.size());
        for (float v : clipping.clippedVertices) {
            ASSERT_TRUE(std::isfinite(v));
        }
        for (float v : clipping.clippedUVs) {
            // Clipping interpolates inside the triangle, so uvs cannot leave 0 to 1 except by
            // rounding, which the small margins allow for.
            ASSERT_TRUE(std::isfinite(v) && v >= -1e-3f && v <= 1.001f);
        }
        for (int index : clipping.clippedTriangles) {
            // Two floats make one vertex, hence the division.
            ASSERT_TRUE(index >= 0 && static_cast<size_t>(index) < clipping.clippedVertices.size() / 2);
        }
    }
}

// Two walking characters (one flipped, one tinted by part colours) after 30
// frames, against the golden picture.
TEST_F(SkeletonRendererTest, WalkingCharactersMatchGolden) {
    auto target = Engine::RenderTexture::Create(200, 160, 0);
    SpineTest::HeroCamera(target, Engine::Color{0.92f, 0.9f, 0.84f, 1});

    auto hero = SpineTest::MakeHero();
    auto* left = NewHero(hero);
    left->transform()->SetPosition({-0.45f, 0, 0});
    left->loop = true;
    left->AnimationName("walk");
    auto* right = NewHero(hero);
    right->transform()->SetPosition({0.45f, 0, 0});
    // Mirrors the skeleton itself, so the flipped winding of its triangles is part of the picture.
    right->skeleton()->ScaleX = -1;
    right->loop = true;
    right->AnimationName("walk");
    // Starts this character a quarter of a second into the walk, so the two are in different
    // poses. It has to follow AnimationName, which puts the entry on track 0.
    right->state()->GetCurrent(0)->trackTime = 0.25f;
    // Part colours through a property block: a red light and a blue back colour.
    Engine::MaterialPropertyBlock block;
    // Both characters draw with the same hero's page material. The block belongs to one renderer,
    // so the tint stays off the left character.
    block.SetColor("_ColorR", {1, 0.55f, 0.55f, 1});
    block.SetColor("_ColorBack", {0.1f, 0.1f, 0.4f, 1});
    right->GetComponent<Engine::MeshRenderer>()->SetPropertyBlock(&block);
    Step(30);
    const auto& pixels = target->Pixels();
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, target->width(), target->height(),
                                          "tests/characters/runtime/scene/golden/walking_characters.png", 1));
}

// Out of every camera's view the renderer takes updateWhenInvisible as its
// mode (here: no mesh builds while the pose still advances); back in view it
// takes full updates again and builds the mesh at once.
TEST_F(SkeletonRendererTest, UpdateWhenInvisibleFollowsTheCameras) {
    auto target = Engine::RenderTexture::Create(64, 64, 0);
    SpineTest::HeroCamera(target, Engine::Color{0, 0, 0, 1});
    auto hero = SpineTest::MakeHero();
    auto* animation = NewHero(hero);
    animation->updateWhenInvisible = UpdateMode::EverythingExceptMesh;
    animation->loop = true;
    animation->AnimationName("walk");
    Step(2);
    EXPECT_EQ(animation->updateMode, UpdateMode::FullUpdate);

    // Far outside what the camera shows, while the component itself stays enabled and keeps being
    // updated.
    animation->transform()->SetPosition({100, 0, 0});
    Step(2);
    EXPECT_EQ(animation->updateMode, UpdateMode::EverythingExceptMesh);
    // Copied after the mode has changed, so that a last build on the way out of view is not taken
    // for one made while invisible.
    const auto held = MeshOf(*animation).vertices();
    const float time = animation->state()->GetCurrent(0)->trackTime;
    Step(3);
    EXPECT_EQ(MeshOf(*animation).vertices(), held);
    EXPECT_GT(animation->state()->GetCurrent(0)->trackTime, time);

    animation->transform()->SetPosition({0, 0, 0});
    // A single frame has to be enough both to change the mode and to rebuild the mesh; otherwise
    // the character would appear in the pose it had when it left.
    Step();
    EXPECT_EQ(animation->updateMode, UpdateMode::FullUpdate);
    EXPECT_NE(MeshOf(*animation).vertices(), held);
}

// clearStateOnDisable: disabling puts the skeleton in its setup pose, clears
// the tracks and takes the mesh off; the character stays valid and draws again
// once enabled. Without it, disabling keeps everything.
TEST_F(SkeletonRendererTest, ClearStateOnDisableKeepsTheCharacterUsable) {
    auto hero = SpineTest::MakeHero();
    for (bool clear : {false, true}) {
        auto* animation = NewHero(hero);
        animation->clearStateOnDisable = clear;
        animation->state()->SetAnimation(0, "walk", true);
        Step(3);
        // The same bone is read again after disabling, so the test also counts on the skeleton
        // object being kept and reset, not replaced.
        Bone* arm = animation->skeleton()->FindBone("arm");
        const float posed = arm->rotation;
        // If the walk had left the arm at its setup rotation, the checks below could not tell a
        // reset pose from a kept one.
        ASSERT_NE(posed, arm->Data().rotation);
        animation->SetEnabled(false);
        auto* filter = animation->GetComponent<Engine::MeshFilter>();
        if (clear) {
            EXPECT_EQ(arm->rotation, arm->Data().rotation);
            EXPECT_EQ(animation->state()->GetCurrent(0), nullptr);
            EXPECT_EQ(filter->sharedMesh(), nullptr);
        } else {
            EXPECT_EQ(arm->rotation, posed);
            EXPECT_NE(animation->state()->GetCurrent(0), nullptr);
        }
        EXPECT_TRUE(animation->valid());
        animation->SetEnabled(true);
        // After clearing, no animation is on the track, so this frame draws the setup pose;
        // without clearing, the walk simply goes on.
        Step();
        ASSERT_NE(filter->sharedMesh(), nullptr);
        EXPECT_GT(filter->sharedMesh()->vertexCount(), 0);
    }
}

// Clear empties the mesh and materials until the next build; the mesh
// settings reach the generator, normals and tangents included.
TEST_F(SkeletonRendererTest, ClearAndMeshSettings) {
    auto hero = SpineTest::MakeHero();
    auto* animation = NewHero(hero);
    animation->skeleton()->FindSlot("clip")->SetAttachment(nullptr);
    Step();
    auto* renderer = animation->GetComponent<Engine::MeshRenderer>();
    animation->Clear();
    EXPECT_EQ(animation->GetComponent<Engine::MeshFilter>()->sharedMesh(), nullptr);
    EXPECT_TRUE(renderer->sharedMaterials().empty());
    EXPECT_EQ(animation->meshGenerator().VertexCount(), 0);

    MeshGeneratorSettings settings;
    settings.addNormals = true;
    settings.calculateTangents = true;
    settings.zSpacing = -0.01f;
    // Copies the settings to the renderer's own fields, as the two checks below show; the mesh
    // takes them up at the next build.
    animation->SetMeshSettings(settings);
    EXPECT_TRUE(animation->addNormals);
    EXPECT_FLOAT_EQ(animation->zSpacing, -0.01f);
    Step();
    EXPECT_EQ(renderer->sharedMaterials().size(), 1u);
    const Engine::Mesh& mesh = MeshOf(*animation);
    ASSERT_EQ(mesh.normals().size(), static_cast<size_t>(mesh.vertexCount()));
    ASSERT_EQ(mesh.tangents().size(), static_cast<size_t>(mesh.vertexCount()));
    for (size_t i = 0; i < mesh.normals().size(); ++i) {
        // The character is flat and faces -z, so the normals are the same for all vertices.
        EXPECT_EQ(mesh.normals()[i].z, -1);
        const Engine::Vector4 t = mesh.tangents()[i];
        // The tangent is a unit vector in the xy plane, and w is only a sign that gives the
        // direction of the third axis.
        EXPECT_NEAR(t.x * t.x + t.y * t.y, 1, 1e-4) << i;
        EXPECT_TRUE(t.w == 1 || t.w == -1);
    }
    // An unrotated region: u grows with x, so its tangents point along x.
    EXPECT_NEAR(mesh.tangents()[0].x, 1, 1e-4);
}
