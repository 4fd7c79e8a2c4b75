// The character parameter records and the mirrors from scripts: fresh records
// read zero, false and nil; the skeleton field takes tables only; a mirror
// without a source does nothing and one with a source shares its skeleton.
#include <string>

#include "BindingFixture.h"
#include "characters/components/SkeletonMirrors.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/support/SceneFixtures.h"
#include "platform/binding/Convert.h"
#include "platform/scene/GameObject.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

class CharacterParamsTest : public BindingFixture {};

TEST_F(CharacterParamsTest, FreshRecordsReadZeroFalseAndNilAndTheSkeletonTakesTables) {
    Run("p = TesselFrameWork.SpineInterface.SkeletonParams.New()");
    // Each field is read in its own Eval, and its name is streamed into the failure message, so a
    // wrong default can be traced to one field.
    for (const char* field : {"role_id", "body_model", "roleMap", "maxAtlasSize", "identity", "suit_id"})
        EXPECT_EQ(Eval(std::string("p.") + field), "0") << field;
    for (const char* field : {"is_change", "is_binding"})
        EXPECT_EQ(Eval(std::string("p.") + field), "false") << field;
    for (const char* field : {"turn", "parent", "resource_list", "resource_zip", "skins", "colors", "atlas"})
        EXPECT_EQ(Eval(std::string("p.") + field), "nil") << field;
    // Adding the three parts also proves that pos exists on a fresh record: a nil part would raise
    // a script error.
    EXPECT_EQ(Eval("p.pos.x + p.pos.y + p.pos.z"), "0");
    Run("p.turn = 'turn-front_left' p.role_id = 12 p.is_change = true "
        "local f = TesselFrameWork.SpineInterface.ResourceFile.New() f.path = 'a/b.bytes' f.size = 40 "
        "p.resource_list = {f} p.resource_zip = f");
    EXPECT_EQ(Eval("p.turn .. p.role_id .. tostring(p.is_change)"), "turn-front_left12true");
    // The list is filled from a Lua table, whose first element has index 1, but is read back from
    // index 0.
    EXPECT_EQ(Eval("p.resource_list[0].path .. p.resource_zip.size"), "a/b.bytes40");
    Run("p.atlas = nil");

    Run("s = TesselFrameWork.SpineInterface.SkinParams.New() t = {x = 1} s.skeleton = t");
    // Lua compares tables by identity, so this holds only if the field gives back the very same
    // table and not a copy.
    EXPECT_EQ(Eval("s.skeleton == t"), "true");
    // A number is refused with a script error, while nil is accepted and clears the field.
    EXPECT_NE(ErrorOf("s.skeleton = 5"), "");
    Run("s.skeleton = nil");
    EXPECT_EQ(Eval("s.skeleton"), "nil");
    Run("a = TesselFrameWork.SpineInterface.AnimationParams.New() "
        "c = TesselFrameWork.SpineInterface.ColorParams.New() c.color = 'ff0000' c.part_type = 3");
    // The parts run together: id "0", version "nil", colour "ff0000" and part type "3" give
    // "0nilff00003".
    EXPECT_EQ(Eval("a.id .. tostring(a.version) .. c.color .. c.part_type"), "0nilff00003");
}

TEST_F(CharacterParamsTest, MirrorsFromScripts) {
    // Both animations are built from the same data but start with skeletons of their own, so
    // comparing pointers shows whose skeleton is in use.
    auto hero = SpineTest::MakeHero();
    auto* source = Spine::Scene::SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
    auto* own = Spine::Scene::SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
    auto* mirror = own->gameObject()->AddComponent<SkeletonAnimationMirror>();
    lua_State* L = host.Lua()->L();
    Engine::Binding::Push(L, mirror);
    lua_setglobal(L, "mirror");
    Engine::Binding::Push(L, static_cast<Spine::Scene::SkeletonAnimation*>(source));
    lua_setglobal(L, "source");
    // Both flips start at 1, hence "11", followed by false for mirrorOnStart and true for
    // restoreOnDisable.
    EXPECT_EQ(Eval("mirror.FlipX .. mirror.FlipY .. tostring(mirror.mirrorOnStart) .. "
                   "tostring(mirror.restoreOnDisable)"),
              "11falsetrue");
    // Kept for two checks: that mirroring without a source leaves it in place, and that restoring
    // brings back this same object and not a new one.
    Spine::Skeleton* ownSkeleton = own->skeleton();
    Run("mirror:StartMirroring() mirror:RestoreIndependentSkeleton()");
    EXPECT_EQ(own->skeleton(), ownSkeleton) << "no source: nothing changes";
    Run("mirror.source = source mirror.FlipX = -1 mirror:StartMirroring() mirror:ForceUpdate()");
    // Mirroring swaps the pointer itself, so the two components now share one skeleton and no pose
    // is copied.
    EXPECT_EQ(own->skeleton(), source->skeleton());
    EXPECT_EQ(mirror->FlipX(), -1);
    Run("mirror:RestoreIndependentSkeleton()");
    EXPECT_EQ(own->skeleton(), ownSkeleton);
}

}  // namespace
}  // namespace TesselTest
