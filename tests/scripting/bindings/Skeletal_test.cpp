// The skeletal runtime from scripts: the module layout (Spine.Scene and its
// aliases), the runtime's extensions as scripts see them, the callback types
// of the skeletal classes, and a world and a UI character built and played
// from a script against the golden picture.
#include <string>
#include <vector>

#include "BindingFixture.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/support/SceneFixtures.h"
#include "platform/archive/Asset.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/RectTransform.h"
#include "support/Golden.h"

namespace TesselTest {
namespace {

using namespace Spine::Scene;

// Runs Lua chunks against natively built characters and checks the outcome from both sides. SetUp
// builds the hero in C++ and publishes it and a few native values as Lua globals. Test bodies then
// drive it with Run, compare printed results through Eval and error text through ErrorOf, and look
// at the native objects where a script value alone would not prove the effect. WorldHero has to
// run before any chunk that uses the globals `hero` or `skeleton`. TearDown puts back the
// process-wide values that a chunk or a test may have changed.
class SkeletalBindingTest : public BindingFixture {
  protected:
    // The base SetUp comes first because Global writes into the Lua state that `host` provides.
    void SetUp() override {
        BindingFixture::SetUp();
        hero = SpineTest::MakeHero();
        // Asks for the skeleton data before any script does, so the chunks start from an asset
        // that has already been read.
        hero.data->GetSkeletonData(false);
        Global("heroData", hero.data);
        Global("heroAtlas", hero.atlas);
        SetUpGlobals();
    }
    // Native values the chunks need as arguments: `mixIn` goes to the rows that apply an animation
    // directly, `worldShader` and `heroFormat` to the row that repacks a skin by shader.
    void SetUpGlobals() {
        Global("mixIn", Spine::MixDirection::In);
        Global("worldShader", CharacterShader());
        Global("heroFormat", Engine::TextureFormat::RGBA32);
    }
    void TearDown() override {
        // yDown is static and one row of RuntimeEdgeCases turns it on in the middle of its chunk.
        // If that chunk raised an error before turning it off, the later tests would run with a
        // flipped y axis.
        Spine::Bone::yDown = false;
        // Undoes the 200 x 160 screen of the golden test, since the resolution is not tied to one
        // fixture.
        Engine::Screen::SetResolution(1080, 1920);
        BindingFixture::TearDown();
    }
    // T is deduced from the argument, so the static type at the call site selects the conversion.
    // Cast first when the script should receive a base class.
    template <class T>
    void Global(const char* name, const T& value) {
        // Push leaves the value on top of the Lua stack and lua_setglobal pops it, so the stack is
        // as high after the call as before.
        Engine::Binding::Push(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }
    // A world character of the hero, its skeleton as the global `skeleton`.
    SkeletonAnimation* WorldHero() {
        // Each call makes a new character from the shared data asset and points both globals at
        // it, so chunks run afterwards no longer reach an earlier one by name.
        auto* world = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
        Global("hero", world);
        // `skeleton` is fetched through the binding and not pushed from C++, so the chunks work on
        // the object a script would get.
        Run("skeleton = hero.skeleton");
        return world;
    }
    SpineTest::Hero hero;
};

// rawequal skips any __eq metamethod, so "true" means that both paths lead to the very same table
// and not to two tables that compare equal.
TEST_F(SkeletalBindingTest, SceneClassesAreOneTableUnderBothPaths) {
    for (const char* name : {"SkeletonRenderer", "SkeletonAnimation", "SkeletonGraphic", "SkeletonDataAsset",
                             "AtlasAssetBase", "SpineAtlasAsset"})
        EXPECT_EQ(Eval(std::string("rawequal(Spine.Scene.") + name + ", Spine." + name + ")"), "true")
            << name;
    // Callback constructors sit in the class tables and in the engine side's module.
    for (const char* path :
         {"Spine.AnimationState.TrackEntryDelegate", "Spine.AnimationState.TrackEntryEventDelegate",
          "Spine.Scene.UpdateBonesDelegate", "Spine.Scene.MeshGeneratorDelegate",
          "Spine.SkeletonRenderer.InstructionDelegate", "Spine.SkeletonRenderer.SkeletonRendererDelegate",
          "Spine.SkeletonGraphic.SkeletonRendererDelegate", "System.Func_string_bool",
          "System.Func_Engine_Texture_Engine_Material", "System.Action_Engine_Material_Engine_Texture"})
        EXPECT_EQ(Eval(std::string("type(") + path + ")"), "function") << path;
    // Messages name the classes as scripts know them.
    EXPECT_NE(ErrorOf("Spine.SkeletonDataAsset.CreateRuntimeInstance(1, 2)")
                  .find("Spine.SkeletonDataAsset.CreateRuntimeInstance"),
              std::string::npos);
    // Printing an instance must give the short class path. "Spine.Scene.SkeletonAnimation" would
    // not contain the searched text, so the check also fails if the module path leaks into the
    // name.
    WorldHero();
    EXPECT_NE(Eval("hero").find("Spine.SkeletonAnimation"), std::string::npos);
}

// The runtime's extensions of Part-level edge cases, one row each.
TEST_F(SkeletalBindingTest, RuntimeEdgeCases) {
    // One character serves the whole table, so the rows depend on their order. "reset offset"
    // undoes the 0.5 of the row before it, "same skin without force" needs the skin that "skin by
    // name" put back after it was cleared, and "animation apply needs a skeleton" reads the track
    // entry left by its predecessor. Add or move rows with that in mind.
    WorldHero();
    // A row sets either `expected` or `error` and leaves the other null; the loop below tests
    // `error` first.
    struct Row {
        const char* what;
        const char* code;      // a chunk; its `return` is compared when `expected` is set
        const char* expected;  // tostring of the result, or null
        const char* error;     // a part of the error text, or null
    };
    // Some results worked out: the hip's scale of 1 plus an offset of 0.5 gives 1.5. With the arm
    // ignored, "walk" at 0.5 s leaves its rotation at 0, and applying the same state after the
    // clear gives -40, hence "0 -40". In the first repack row the list has three places and
    // list[0] is nil because the cache was cleared; the second passes false as its last argument
    // and finds list[0] still filled.
    const Row rows[] = {
        {"offset scale adds",
         "local b = skeleton:FindBone('hip'); b.OffsetScaleX = 0.5; b:UpdateWorldTransform(); "
         "return b.AScaleX",
         "1.5", nullptr},
        {"reset offset",
         "local b = skeleton:FindBone('hip'); b:ResetOffset(); b:UpdateWorldTransform(); "
         "return b.AScaleX",
         "1", nullptr},
        {"unknown skin", "skeleton:SetSkin('nope')", nullptr, "Skin not found: nope"},
        {"nil selects the name form", "skeleton:SetSkin(nil)", nullptr, "cannot be null"},
        {"nil with force clears", "skeleton:SetSkin(nil, false); return tostring(skeleton.Skin)", "nil",
         nullptr},
        {"skin by name", "skeleton:SetSkin('default'); return skeleton.Skin.Name", "default", nullptr},
        {"same skin without force keeps the token",
         "local s = skeleton.Skin; local t = s.UpdateFlags; skeleton:SetSkin(s); return s.UpdateFlags == t",
         "true", nullptr},
        {"force issues a new token",
         "local s = skeleton.Skin; local t = s.UpdateFlags; skeleton:SetSkin(s, true); return s.UpdateFlags "
         "~= t",
         "true", nullptr},
        {"skin name after the last slash", "return Spine.Skin.New('a/b/c').SkinName", "c", nullptr},
        {"skin name without a slash", "return Spine.Skin.New('abc').SkinName", "abc", nullptr},
        {"skin name ending in a slash", "return '[' .. Spine.Skin.New('a/').SkinName .. ']'", "[]", nullptr},
        {"nil skin name", "Spine.Skin.New(nil)", nullptr, "name cannot be null."},
        {"remove an unknown skin", "local d = skeleton.Data; d:RemoveSkin('none'); return #d.Skins", "1",
         nullptr},
        {"event assignment",
         "local st = Spine.AnimationState.New(heroData:GetAnimationStateData()); st.Event = function() end",
         nullptr,
         "The event 'Spine.AnimationState.Event' can only appear on the left hand side of += or -= when used "
         "outside of the type 'Spine.AnimationState'"},
        {"ignore TSR keeps the setup rotation",
         "skeleton:SetToSetupPose(); skeleton:SetBoneIgnoreTSR('arm', true); local st = hero.state; "
         "st:SetAnimation(0, 'walk', true); st:Update(0.5); st:Apply(skeleton); "
         "local held = skeleton:FindBone('arm').Rotation; skeleton:ClearBoneIgnoreTSR(); st:Apply(skeleton); "
         "return held .. ' ' .. skeleton:FindBone('arm').Rotation",
         "0 -40", nullptr},
        {"copy skin merges required bones",
         "local a = Spine.Skin.New('a'); local b = skeleton.Data:FindSkin('default'); a:CopySkin(b); "
         "return #a.RequireBones == #b.RequireBones",
         "true", nullptr},
        {"copy skin of nil", "Spine.Skin.New('a'):CopySkin(nil)", nullptr, "skin cannot be null."},
        {"y down flips the world y scale",
         "skeleton:SetToSetupPose(); Spine.Bone.yDown = true; skeleton:UpdateWorldTransform(); "
         "local down = skeleton:FindBone('hip').WorldY; local sy = skeleton.ScaleY; Spine.Bone.yDown = "
         "false; "
         "skeleton:UpdateWorldTransform(); "
         "return tostring(down < 0) .. ' ' .. sy .. ' ' .. tostring(skeleton:FindBone('hip').WorldY == "
         "-down)",
         "true -1 true", nullptr},
        {"bounds fill the output places",
         "skeleton:SetToSetupPose(); skeleton:UpdateWorldTransform(); "
         "local x, y, w, h = skeleton:GetBounds(nil, nil, nil, nil, {}); return tostring(w > 0 and h > 0)",
         "true", nullptr},
        {"world to local reads both coordinates",
         "local b = skeleton:FindBone('hip'); local lx, ly = b:WorldToLocal(b.WorldX + 0.1, b.WorldY + 0.2, "
         "0, 0); "
         "return string.format('%.2f %.2f', lx, ly)",
         "0.10 0.20", nullptr},
        {"all entries of a skin", "return #skeleton.Data:FindSkin('default'):GetAttachments():ToTable()", "4",
         nullptr},
        {"one slot's entries appended to a list",
         "local s = skeleton.Data:FindSkin('default'); local list = s:GetAttachments(0, {}); "
         "list = s:GetAttachments(0, list); return list.Length",
         "2", nullptr},
        {"the attachment map is a handle", "return type(skeleton.Data:FindSkin('default').Attachments)",
         "userdata", nullptr},
        {"animation apply poses the skeleton",
         "skeleton:SetToSetupPose(); local e = hero.state:SetAnimation(0, 'idle', false); "
         "skeleton.Data:FindAnimation('walk'):Apply(skeleton, 0, 0.5, true, nil, 1, e.MixBlend, mixIn); "
         "return skeleton:FindBone('arm').Rotation",
         "-40", nullptr},
        {"animation apply needs a skeleton",
         "skeleton.Data:FindAnimation('walk'):Apply(nil, 0, 0.5, true, nil, 1, "
         "hero.state:GetCurrent(0).MixBlend, "
         "mixIn)",
         nullptr, "skeleton cannot be null."},
        {"reset drops the handlers and keeps the animation",
         "done = nil; local e = hero.state:SetAnimation(0, 'idle', false); "
         "e.Complete = e.Complete + function() done = true end; e:Reset(); hero.state:Update(2); "
         "hero.state:Apply(skeleton); return tostring(done) .. ' ' .. e.Animation.Name",
         "nil idle", nullptr},
        {"repacked skin with its page, atlas and cleared cache",
         "local skin, mat, tex, atlas, list = skeleton.Data:FindSkin('default'):GetRepackedSkin('packed', "
         "heroAtlas.PrimaryMaterial, 0, 0, 0, 0); "
         "return skin.Name .. ' ' .. tostring(mat ~= nil and tex ~= nil and atlas ~= nil) .. ' ' .. "
         "list.Length "
         ".. ' ' .. tostring(list[0])",
         "packed true 3 nil", nullptr},
        {"repacked skin by shader, cache kept",
         "local skin, mat, tex, atlas, list = skeleton.Data:FindSkin('default'):GetRepackedSkin('p2', "
         "worldShader, 0, 0, 0, 0, 512, 2, heroFormat, false, nil, false); "
         "return tostring(list[0] ~= nil) .. ' ' .. #skin:GetAttachments():ToTable()",
         "true 4", nullptr},
        {"a region larger than the page fails",
         "skeleton.Data:FindSkin('default'):GetRepackedSkin('tiny', heroAtlas.PrimaryMaterial, 0, 0, 0, 0, "
         "16)",
         nullptr, "fit"},
    };
    for (const Row& row : rows) {
        // Error rows hand their chunk straight to ErrorOf, which returns the message as text, so a
        // part of it is enough to match.
        if (row.error) {
            // The streamed part is evaluated only when the check fails. It then runs the chunk a
            // second time, so the printed message comes from that second run.
            EXPECT_NE(ErrorOf(row.code).find(row.error), std::string::npos)
                << row.what << ": " << ErrorOf(row.code);
            continue;
        }
        // Eval takes an expression while a row holds several statements, so the chunk becomes the
        // body of a global function and Eval calls it. Each row overwrites the function of the row
        // before.
        Run(std::string("function __row() ") + row.code + " end");
        EXPECT_EQ(Eval("__row()"), row.expected) << row.what;
    }
}

// The skin is built natively with one required bone and no attachments, so the bone list is the
// only thing the copies can change.
TEST_F(SkeletalBindingTest, RequireBonesMergeWithoutDuplicates) {
    auto skin = std::make_shared<Spine::Skin>("outfit");
    // The bone belongs to no skeleton and has a null parent; it only has to be an object that the
    // list can recognise on the second copy.
    skin->RequireBones.Add(std::make_shared<Spine::BoneData>(0, "cape", nullptr));
    Global("outfit", skin);
    // The same source is copied twice, the second time through the overload with a flag. Plain
    // appending would leave two entries.
    Run("mine = Spine.Skin.New('mine'); mine:CopySkin(outfit); mine:CopySkin(outfit, true)");
    EXPECT_EQ(Eval("#mine.RequireBones"), "1");
}

// Handlers are attached to one track entry and to the whole state, partly taken off again, and
// then a short update shows which of them are still reachable.
TEST_F(SkeletalBindingTest, TrackEntryAndStateHandlers) {
    auto* world = WorldHero();
    // The handler `h` is made once by the delegate constructor and kept in a local, so that the
    // subtraction gets the same callback that was added. Writing the function out again would
    // create a different one, and nothing would be removed.
    Run(R"(
        calls = {}
        local st = hero.state
        entry = st:SetAnimation(0, 'idle', false)
        local onComplete = function(e) calls[#calls + 1] = 'complete' end
        entry.Complete = entry.Complete + onComplete
        entry.Event = entry.Event + function(e, ev) calls[#calls + 1] = 'event' end
        entry:ClearEvent()
        -- Handlers of the state: added, removed, and the event handler replaced.
        local h = Spine.AnimationState.TrackEntryDelegate(function(e) calls[#calls + 1] = 'start' end)
        st.Start = st.Start + h
        st.Start = st.Start - h
        st:SetEntryEventDelegate(function() end)
        st:SetEntryEventDelegate(function() end)
    )");
    // SetEntryEventDelegate was called twice but one handler remains, so the second call took the
    // place of the first and did not add to it.
    EXPECT_EQ(world->state()->EventHandlers.Count(), 1u);
    // Counted on the native event, which shows that the subtraction reached it and did not just
    // change a value on the script side.
    EXPECT_EQ(world->state()->Start.Count(), 0u);
    // After 0.1 s nothing may have been logged: "idle" has not run to its end, so Complete is not
    // due, the entry's event handler was cleared, and the start handler was removed.
    world->Update(0.1f);
    EXPECT_EQ(Eval("#calls"), "0");
    // The bone hooks hand over the character as its animated interface.
    Run(R"(
        seen = nil
        hero.UpdateLocal = hero.UpdateLocal + function(a) seen = a end
    )");
    // UpdateLocal fires during Update, so `seen` is filled by the time the call returns. rawequal
    // then demands the same script object as the global `hero`, not a second wrapper around the
    // same character.
    world->Update(0.1f);
    EXPECT_EQ(Eval("rawequal(seen, hero)"), "true");
}

// One world character goes through the whole test, and a UI character joins it later. Settings
// made by script rows are checked natively at the end, so the parts are not independent of each
// other.
TEST_F(SkeletalBindingTest, ComponentEdgeCases) {
    auto* world = WorldHero();
    // ForceLateUpdate: false marks, true runs the pending one (and only then).
    Run("hero:ForceLateUpdate(); marked = hero.forceLateUpdate; hero:ForceLateUpdate(true)");
    EXPECT_EQ(Eval("marked"), "true");
    EXPECT_FALSE(world->forceLateUpdate);
    // Nothing is pending here, so true must neither run anything nor leave a new mark behind.
    Run("hero:ForceLateUpdate(true)");
    EXPECT_FALSE(world->forceLateUpdate);
    // The written-out false has to behave like the missing argument above.
    Run("hero:ForceLateUpdate(false)");
    EXPECT_TRUE(world->forceLateUpdate);

    // The predicate form takes only a callback made by its constructor.
    EXPECT_NE(ErrorOf("hero:FindAndApplySeparatorSlots(function(n) return n == 'head' end)"), "");
    Run("hero:FindAndApplySeparatorSlots(System.Func_string_bool(function(n) return n == 'head' end))");
    // Asserted and not merely expected, because the next line reads element 0.
    ASSERT_EQ(world->separatorSlots.size(), 1u);
    EXPECT_EQ(world->separatorSlots[0]->Data().name, "head");
    // The false keeps the separators found so far, so the slot matched by 'b' joins "head" and the
    // count goes from 1 to 2.
    Run("hero:FindAndApplySeparatorSlots('b', false)");
    EXPECT_EQ(world->separatorSlots.size(), 2u);
    // The length operator in the script must agree with the size of the native list.
    EXPECT_EQ(Eval("#hero.separatorSlots"), "2");

    // Extensions' initial values and the colour hook.
    EXPECT_EQ(Eval("hero.boneSubmesh"), "true");
    EXPECT_EQ(Eval("hero.needUpdateTriangles"), "false");  // cleared by the first mesh build
    // The hook is a plain field that is assigned, not an event that needs +=. Setting
    // NeedRefreshColor only raises a request, so the callback comes with the next frame.
    Run("changed = 0; hero.onMaterialsChanged = function() changed = changed + 1 end; hero.NeedRefreshColor "
        "= true");
    Step();
    // Exactly one call: the single frame served the request and did not repeat it.
    EXPECT_EQ(Eval("changed"), "1");

    // SpawnBone: an unknown bone gives nil, a known one the same object twice.
    EXPECT_EQ(Eval("hero:SpawnBone('none')"), "nil");
    // Spawning twice must not stack a second object on the bone; the second call returns the first
    // one's object.
    EXPECT_EQ(Eval("rawequal(hero:SpawnBone('head'), hero:SpawnBone('head'))"), "true");

    // Runtime data assets: bytes with three arguments take the default scale.
    EXPECT_EQ(
        Eval("Spine.SkeletonDataAsset.CreateRuntimeInstance('not a skeleton', {heroAtlas}, false).scale"),
        "0.0099999997764826");
    // Asking for immediate loading makes the bad text fail here. The call still returns an asset,
    // and the failure has to be read from IsLoaded and loadExceptionMsg, not caught as a script
    // error.
    Run("bad = Spine.SkeletonDataAsset.CreateRuntimeInstance('not a skeleton', {heroAtlas}, true)");
    EXPECT_EQ(Eval("bad.IsLoaded"), "false");
    EXPECT_NE(Eval("bad.loadExceptionMsg").find("Error reading skeleton JSON file for SkeletonData asset"),
              std::string::npos);
    // A map from a script table loads like parsed JSON.
    Run(R"(
        map = {skeleton = {spine = '3.8.99'}, bones = {{name = 'root'}}, slots = {{name = 's', bone = 'root'}},
               skins = {{name = 'default', attachments = {s = {box = {type = 'boundingbox', vertexCount = 3,
                                                                         vertices = {0, 0, 1, 0, 0, 1}}}}}}}
        fromMap = Spine.SkeletonDataAsset.CreateRuntimeInstance(map, {heroAtlas}, true, 0.5)
    )");
    // On failure the stored loader message is printed, since "false" alone would not say which
    // part of the map was refused.
    EXPECT_EQ(Eval("fromMap.IsLoaded"), "true") << Eval("fromMap.loadExceptionMsg");
    // The map declares only the bone "root", so the list has one entry.
    EXPECT_EQ(Eval("fromMap:GetSkeletonData(true).Bones.Length"), "1");
    // Atlases added twice, then removed, go both.
    Run("a = Spine.SkeletonDataAsset.New(); a:AddAtlas(heroAtlas); a:AddAtlas(heroAtlas); "
        "a:RemoveAtlas(heroAtlas)");
    // Removal takes out every entry equal to the atlas; dropping just the first would leave 1.
    EXPECT_EQ(Eval("#a.atlasAssets"), "0");

    // The members the renderer, the UI character and the atlas asset add.
    Engine::RectTransform* canvas = Engine::RectTransform::CreateObject("Canvas");
    // The canvas gets its component before the graphic is created beneath it.
    canvas->gameObject()->AddComponent<Engine::Canvas>();
    auto* graphic = SkeletonGraphic::NewSkeletonGraphicGameObject(
        hero.data, canvas, Engine::Material::Create(CharacterUIShader()));
    Global("ui", graphic);
    // Static because its address is handed to the script. The global `settings` can still be
    // reached after this body has returned, until the fixture tears the Lua state down.
    static MeshGeneratorSettings settings;
    settings.addNormals = true;
    settings.zSpacing = -0.5f;
    Global("settings", &settings);
    Global("preRender", Engine::CanvasUpdate::PreRender);
    // Lets one frame pass with the graphic on its canvas, because rows below ask for the mesh it
    // built last.
    Step();
    // Here a null `expected` marks an error row, the reverse of the test in the other table. An
    // empty `error` accepts any message text.
    struct Row {
        const char* what;
        const char* code;
        const char* expected;  // null: an error containing `error`
        const char* error;
    };
    // Order matters again: the first row turns addNormals on through the settings, and both the
    // "flags" row and the native check after the loop rely on it. In "invisible mode" the update
    // mode must equal updateWhenInvisible between the two visibility calls, and the character is
    // made visible again before the row returns.
    const Row rows[] = {
        {"mesh settings reach the renderer", "hero:SetMeshSettings(settings); return hero.zSpacing", "-0.5",
         nullptr},
        {"mesh settings of nil", "hero:SetMeshSettings(nil)", nullptr, "settings cannot be null."},
        {"flags",
         "hero.tintBlack = true; hero.calculateTangents = true; hero.clearStateOnDisable = true; "
         "return tostring(hero.tintBlack and hero.addNormals and hero.clearStateOnDisable)",
         "true", nullptr},
        {"invisible mode",
         "local m = hero.updateWhenInvisible; hero:OnBecameInvisible(); "
         "local same = hero.UpdateMode == m; hero:OnBecameVisible(); return tostring(same)",
         "true", nullptr},
        {"clear keeps the character", "hero:Clear(); return tostring(hero.valid)", "true", nullptr},
        {"maps are handles",
         "return type(hero.separatorBones) .. type(hero.separatorBoneOrders) .. "
         "type(hero.CustomMaterialOverride) .. type(hero.CustomSlotMaterials)",
         "userdatauserdatauserdatauserdata", nullptr},
        {"mask materials", "hero.maskMaterials = hero.maskMaterials; return type(hero.maskMaterials)",
         "userdata", nullptr},
        {"stencil statics",
         "local R = Spine.SkeletonRenderer; return type(R.STENCIL_COMP_PARAM_ID) .. ' ' .. "
         "tostring(R.STENCIL_COMP_MASKINTERACTION_NONE == R.STENCIL_COMP_MASKINTERACTION_NONE) "
         ".. ' ' .. tostring(R.STENCIL_COMP_MASKINTERACTION_VISIBLE_INSIDE == "
         "R.STENCIL_COMP_MASKINTERACTION_VISIBLE_OUTSIDE)",
         "number true false", nullptr},
        {"stencil statics are read-only", "Spine.SkeletonRenderer.STENCIL_COMP_PARAM_ID = 1", nullptr, ""},
        {"last mesh and bounds",
         "local m = ui:GetLastMesh(); return tostring(m ~= nil) .. ' ' .. "
         "tostring(ui:MatchRectTransformWithBounds())",
         "true true", nullptr},
        {"one material", "return tostring(ui:HasMultipleSubmeshInstructions())", "false", nullptr},
        {"graphic handles",
         "return type(ui.MeshGenerator) .. type(ui.CustomTextureOverride) .. "
         "type(ui.CustomMaterialOverride) .. #ui.SeparatorParts",
         "userdatauserdatauserdata0", nullptr},
        {"separator names again", "ui:ReapplySeparatorSlotNames(); return #ui.separatorSlots", "0", nullptr},
        {"rebuild and mesh buffers",
         "ui:InitializeMesh(); ui:Rebuild(preRender); return ui:GetLastMesh() ~= nil", "true", nullptr},
        {"mesh of a region",
         "local mesh, mat = heroAtlas:GenerateMesh('head', nil, nil); "
         "return tostring(mesh ~= nil) .. ' ' .. tostring(mat == heroAtlas.PrimaryMaterial)",
         "true true", nullptr},
        {"mesh of an unknown region",
         "local mesh, mat = heroAtlas:GenerateMesh('none', nil, nil, 1); "
         "return tostring(mesh) .. ' ' .. tostring(mat)",
         "nil nil", nullptr},
    };
    for (const Row& row : rows) {
        if (!row.expected) {
            // Searching for an empty string succeeds at position 0 even in an empty text, so this
            // check alone would pass for a row that raised no error.
            EXPECT_NE(ErrorOf(row.code).find(row.error), std::string::npos)
                << row.what << ": " << ErrorOf(row.code);
            // Closes that gap by demanding some message; the read-only stencil row depends on it.
            EXPECT_NE(ErrorOf(row.code), "") << row.what;
            continue;
        }
        Run(std::string("function __row() ") + row.code + " end");
        EXPECT_EQ(Eval("__row()"), row.expected) << row.what;
    }
    // Read from the native object, which shows that the settings row changed the renderer itself.
    EXPECT_TRUE(world->addNormals);
    ASSERT_NE(graphic->GetLastMesh(), nullptr);
    // The generated quad: 32 × 32 pixels at 0.01 units, centred.
    std::shared_ptr<Engine::Material> material;
    // The native form returns the material through its last argument, where the script form gives
    // it as a second result. No scale is passed, so the default applies.
    auto quad = hero.atlas->GenerateMesh("head", nullptr, material);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->vertexCount(), 4);
    // Half of 32 pixels at 0.01 units each is 0.16, so a centred quad runs from -0.16 to 0.16.
    EXPECT_FLOAT_EQ(quad->vertices()[2].x, 0.16f);
    EXPECT_FLOAT_EQ(quad->vertices()[0].y, -0.16f);
    // Two triangles of three indices each over the four corners.
    EXPECT_EQ(quad->triangles().size(), 6u);
}

// A script builds the hero from its skeleton text and atlas (the page drawn
// here), puts a walking world character and a UI character on one screen,
// and plays "walk" for 30 frames.
TEST_F(SkeletalBindingTest, ScriptBuiltCharactersMatchGolden) {
    // Set before the camera and the canvas are created, so that both start out with the size of
    // the golden picture.
    Engine::Screen::SetResolution(200, 160);
    SpineTest::HeroCamera(nullptr, Engine::Color{0.95f, 0.92f, 0.85f, 1});
    Engine::RectTransform* canvas = Engine::RectTransform::CreateObject("Canvas");
    canvas->gameObject()->AddComponent<Engine::Canvas>();
    Global("canvas", canvas);
    // The cast makes Global push the page as an Engine::Texture, the kind of element the script
    // puts into its list of pages.
    Global("page", std::static_pointer_cast<Engine::Texture>(SpineTest::HeroPage("hero")));
    Global("skeletonText", std::make_shared<Engine::TextAsset>("hero.json", SpineTest::kHeroSkeleton));
    Global("atlasText", std::make_shared<Engine::TextAsset>("hero.atlas", SpineTest::kHeroAtlas));
    // Two materials are needed because the world character and the UI character are drawn with
    // different shaders.
    Global("worldMaterial", Engine::Material::Create(CharacterShader()));
    Global("uiMaterial", Engine::Material::Create(CharacterUIShader()));
    // `loop` is set before AnimationName because assigning the name starts the animation with the
    // loop value of that moment. Both anchors of the UI character sit at 0.5, so its position (50,
    // -60) counts from the centre of the canvas. Its ScaleX of -1 mirrors it, which tells it apart
    // from the world character in the picture.
    Run(R"(
        local atlas = Spine.SpineAtlasAsset.CreateRuntimeInstance(atlasText, {page}, worldMaterial, true)
        local data = Spine.SkeletonDataAsset.CreateRuntimeInstance(skeletonText, atlas, true)
        world = Spine.SkeletonAnimation.NewSkeletonAnimationGameObject(data)
        world.transform.position = {x = -0.45, y = 0, z = 0}
        world.loop = true
        world.AnimationName = 'walk'
        ui = Spine.Scene.SkeletonGraphic.NewSkeletonGraphicGameObject(data, canvas, uiMaterial)
        local rect = ui.transform
        rect.anchorMin = {x = 0.5, y = 0.5}
        rect.anchorMax = {x = 0.5, y = 0.5}
        rect.anchoredPosition = {x = 50, y = -60}
        ui.Skeleton.ScaleX = -1
        ui.AnimationState:SetAnimation(0, 'walk', true)
    )");
    std::vector<Engine::Color32> pixels;
    // The request is placed before the frames run and names the frame 30 steps ahead. Its callback
    // writes to the local `pixels` by reference, so it has to fire before this body ends.
    Engine::Graphics::CaptureScreenAtFrame(Engine::Time::FrameCount() + 30,
                                           [&](const Engine::RenderTexture& s) { pixels = s.Pixels(); });
    // Must reach the frame requested above: with fewer steps the callback would not run and
    // `pixels` would stay empty.
    Step(30);
    // 200 x 160 gives 32000 pixels. The assertion stops the test if the capture never came, so the
    // comparison is not handed an empty picture.
    ASSERT_EQ(pixels.size(), 200u * 160u);
    EXPECT_TRUE(MatchesGolden(pixels, 200, 160, "tests/scripting/bindings/golden/script_characters.png", 1));
}

}  // namespace
}  // namespace TesselTest
