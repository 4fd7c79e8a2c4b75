// The effect bindings from the scripts: the cross fade and its FadeType, the
// camera utility, the effect layering and the mesh effects.
#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VertexHelper.h"
#include "widgets/camera/CameraPostPipeline.h"
#include "widgets/camera/CameraRenderFade.h"
#include "widgets/camera/CameraShakeEffect.h"
#include "widgets/camera/CameraUtility.h"
#include "widgets/effects/Gradient.h"
#include "widgets/effects/MaskProgress.h"
#include "widgets/effects/MultipleImage.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// The tests build scene objects in C++, hand them to the scripts as globals, and check the effect
// of the script calls on the C++ side or through Eval.
class EffectBindingsTest : public BindingFixture {
  protected:
    // Push is chosen by the type of the value, so component pointers and material handles go
    // through the same helper. A second call with the same name replaces the global.
    template <class T>
    void Global(const char* name, T value) {
        Engine::Binding::Push(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }
    // A camera onto a 40 × 20 target with a pipeline.
    Engine::Camera* PipelineCamera(const char* name) {
        auto* go = Engine::GameObject::Create(name);
        auto* camera = go->AddComponent<Engine::Camera>();
        camera->SetOrthographic(true);
        // The width of 40 comes back in the camera utility test, where the captured texture is
        // expected to have the size of this target.
        camera->SetTargetTexture(Engine::RenderTexture::Create(40, 20));
        go->AddComponent<CameraPostPipeline>();
        return camera;
    }
};

TEST_F(EffectBindingsTest, FadesFromTheScripts) {
    auto* outCamera = PipelineCamera("FadeOut");
    auto* mainCamera = PipelineCamera("Main");
    auto* fade = mainCamera->gameObject()->AddComponent<CameraRenderFade>();
    // The fade runs on this camera's pipeline although the component sits on the main one. Without
    // it StopFade raises a script error, as the end of the test shows.
    fade->fadeOutCamera = outCamera;
    auto material = Engine::Material::Create(Engine::Shader::Find(Engine::Shaders::kFade));
    Global("fade", fade);
    Global("mat", material);
    Run("calls = 0\n"
        "local FadeType = TesselFrameWork.CameraRenderFade.FadeType\n"
        "fade:StartFade(FadeType.FadeOut, mat, 1.0, function() calls = calls + 1 end)");
    auto* outPipeline = outCamera->GetComponent<CameraPostPipeline>();
    // The pass is in the pipeline as soon as StartFade returns, before a single step.
    EXPECT_NE(outPipeline->FindPost(CameraPostOrder::FadePostRender), nullptr);
    // Five steps take a fade of 1.0 to about one half, which fits steps of a tenth of a second.
    // The tolerance of 0.06 allows for half a step of drift.
    Step(5);
    EXPECT_NEAR(fade->postFadeMat()->GetFloat("_fade"), 0.5f, 0.06f);
    // Eleven steps in all pass the end of the fade. FadeOut then calls back once, switches the
    // outgoing camera off and takes its pass out of the pipeline.
    Step(6);
    EXPECT_EQ(Eval("calls"), "1");
    EXPECT_FALSE(outCamera->Enabled());
    EXPECT_EQ(outPipeline->FindPost(CameraPostOrder::FadePostRender), nullptr);

    // The first fade left the outgoing camera off, so finding it on afterwards also shows that a
    // new fade switches it on again.
    Run("fade:StartFade(TesselFrameWork.CameraRenderFade.FadeType.FadeOut1, mat, 0.2, function() calls = "
        "calls + 1 end)");
    Step(4);
    EXPECT_EQ(Eval("calls"), "2");
    EXPECT_TRUE(outCamera->Enabled()) << "FadeOut1 leaves it on";
    // No step follows this call, so the callback has to come before StartFade returns.
    Run("fade:StartFade(TesselFrameWork.CameraRenderFade.FadeType.FadeIn, nil, 1, function() calls = calls + "
        "1 end)");
    EXPECT_EQ(Eval("calls"), "3") << "nil material: at once";

    // Two fades overlap here. Fade a starts at step 0 and b at step 5; after 11 steps a has passed
    // its end at 10 while b has done 6 of its 10, and five more steps finish b. Starting b must
    // therefore neither drop nor hurry the callback of a.
    Run("ends = ''\n"
        "fade:StartFade(TesselFrameWork.CameraRenderFade.FadeType.FadeOut1, mat, 1, function() ends = ends "
        ".. 'a' end)");
    Step(5);
    Run("fade:StartFade(TesselFrameWork.CameraRenderFade.FadeType.FadeOut1, mat, 1, function() ends = ends "
        ".. 'b' end)");
    Step(6);
    EXPECT_EQ(Eval("ends"), "a");
    Step(5);
    EXPECT_EQ(Eval("ends"), "ab") << "each once, at its own end";

    // Both fades last 1, so 15 steps go well past their ends: a callback that had survived the
    // stop would have added its letter to ends by then.
    Run("fade:StartFadeBoth(mat, mat, 1, 1, function() ends = ends .. 'i' end, function() ends = ends .. 'o' "
        "end)\n"
        "fade:StopFade(false)");
    Step(15);
    EXPECT_EQ(Eval("ends"), "ab") << "StopFade(false) runs no callback";
    // Two trailing numbers fit no form of the method, while the next call shows that a single ease
    // value after the two callbacks is accepted.
    EXPECT_NE(ErrorOf("fade:StartFadeBoth(mat, mat, 1, 1, nil, nil, 1, 2)")
                  .find("invalid arguments to method: TesselFrameWork.CameraRenderFade.StartFadeBoth"),
              std::string::npos);
    Run("fade:StartFadeBoth(mat, mat, 1, 1, nil, nil, Engine.Tweening.Ease.InQuad)");
    EXPECT_EQ(Eval("TesselFrameWork.CameraRenderFade.FadeType.IntToEnum(12) == "
                   "TesselFrameWork.CameraRenderFade.FadeType.FadeOut"),
              "true");

    // The tree is root, then Collider, then below. Layer 18 reaches the Collider object but not
    // the child under it, and after ResetFadeObjects the root is on layer 0.
    auto* root = Engine::GameObject::Create("root");
    auto* collider = Engine::GameObject::Create("Collider");
    collider->transform()->SetParent(root->transform());
    auto* below = Engine::GameObject::Create("below");
    below->transform()->SetParent(collider->transform());
    Global("root", root);
    Run("fade:AddFadeGameObject(root, 18)");
    EXPECT_EQ(collider->Layer(), 18);
    EXPECT_EQ(below->Layer(), 0);
    Run("fade:ResetFadeObjects()");
    EXPECT_EQ(root->Layer(), 0);
    EXPECT_EQ(Eval("fade.fadeOutCamera == nil"), "false");

    // With the camera gone, StopFade has to report a script error that names the cause instead of
    // using a null pointer.
    fade->fadeOutCamera = nullptr;
    EXPECT_NE(ErrorOf("fade:StopFade(true)").find("no fade-out camera"), std::string::npos);
}

TEST_F(EffectBindingsTest, TheCameraUtilityFromTheScripts) {
    auto* camera = PipelineCamera("Main");
    auto* utility = camera->gameObject()->AddComponent<CameraUtility>();
    // The component is added for the shake calls further down; the test does not use the pointer
    // itself.
    auto* shake = camera->gameObject()->AddComponent<CameraShakeEffect>();
    (void)shake;
    Global("util", utility);
    Global("cam", camera);
    // Temporary textures are counted against this starting value, so the checks hold even if some
    // are already out.
    const int out = Engine::RenderTexture::TemporaryOutCount();
    Run("local s = util:GetCurSprite()\nw = s.texture ~= nil");
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out) << "GetCurSprite holds nothing";
    // The sprite is delivered through a callback, so a step is given before it is read. Its
    // capture has already gone back by then, and the script has nothing to release.
    Run("got = nil\nutil:GetTemporarySprite(Engine.Vector4.New(0, 0, 100, 50), function(s) got = s end)");
    Step();
    EXPECT_EQ(Eval("got ~= nil"), "true");
    EXPECT_EQ(utility->HeldCaptures(), 0u) << "the sprite's capture goes back once read";
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out);
    // Unlike the sprite, a render texture stays held for the script: HeldCaptures is 1 until
    // ReleaseTemporaryRenderTexture gets the same texture back.
    Run("rt = nil\nutil:GetTemporaryRenderTexture(function(t) rt = t end)");
    Step();
    EXPECT_EQ(Eval("rt.width"), "40");
    EXPECT_EQ(utility->HeldCaptures(), 1u);
    Run("util:ReleaseTemporaryRenderTexture(rt)");
    EXPECT_EQ(utility->HeldCaptures(), 0u);

    // Eleven steps pass the end of a shake of length 1, so its callback has run once.
    Run("shaken = 0\nutil:PlayShakeEffect(1, function() shaken = shaken + 1 end)");
    Step(11);
    EXPECT_EQ(Eval("shaken"), "1");
    // Stopping with false ends the second shake without its callback, so the count stays at 1.
    Run("util:PlayShakeEffect(1, function() shaken = shaken + 1 end)\nutil:StopShakeEffect(false)");
    EXPECT_EQ(Eval("shaken"), "1");
    // This is a static function that takes the transform to move, so it is called with a dot and
    // without the utility object.
    Run("TesselFrameWork.CameraUtility.SetCameraPosition(cam.transform, 1, 2, 3)");
    EXPECT_EQ(camera->transform()->Position(), (Engine::Vector3{1, 2, 3}));

    auto filter = Engine::Material::Create(Engine::Shader::Find(Engine::Shaders::kColorFilter));
    Global("filter", filter);
    Run("util:SetFilter(filter)\nutil:SetColorFilter('#ff0000', 1, 0)\nutil:CopyTo(cam)");
    EXPECT_EQ(Eval("util.m_colorFilterMat ~= nil"), "true");
    EXPECT_NE(ErrorOf("util:CopyTo('camera')")
                  .find("invalid arguments to method: TesselFrameWork.CameraUtility.CopyTo"),
              std::string::npos);
}

// The canvas at 100 decides how the orders of the renderers below the effect are rewritten. The
// effect's own renderer is there to show that the object passed in keeps its order.
TEST_F(EffectBindingsTest, EffectLayeringFromTheScripts) {
    auto* canvasObject = Engine::GameObject::Create("canvas");
    canvasObject->AddComponent<Engine::Canvas>()->SetSortingOrder(100);
    auto* effect = Engine::GameObject::Create("effect");
    effect->transform()->SetParent(canvasObject->transform());
    auto* own = effect->AddComponent<Engine::SpriteRenderer>();
    own->SetSortingOrder(150);
    std::vector<Engine::SpriteRenderer*> parts;
    // Traced against the canvas order of 100: 150 and 100 lose 100 and become 50 and 0; 85 stays;
    // 30 rises by 20 to 50; 5 and -3 rise by 80 to 85 and 77. Relative order is not kept, since 5
    // ends level with 85.
    for (int order : {150, 100, 85, 30, 5, -3}) {
        auto* part = Engine::GameObject::Create("part");
        part->transform()->SetParent(effect->transform());
        parts.push_back(part->AddComponent<Engine::SpriteRenderer>());
        parts.back()->SetSortingOrder(order);
    }
    Global("effect", effect->transform());
    Run("TesselFrameWork.EffectTool.AutoChangeEffectLayer(effect)");
    std::vector<int> orders;
    for (auto* part : parts)
        orders.push_back(part->sortingOrder());
    EXPECT_EQ(orders, (std::vector<int>{50, 0, 85, 50, 85, 77}));
    EXPECT_EQ(own->sortingOrder(), 150);
    // The two similar names differ in their result: this one gives the sorting order of the canvas
    // as a number, the next one gives an object.
    EXPECT_EQ(Eval("TesselFrameWork.EffectTool.GetGetTransBelongCanvas(effect)"), "100");
    EXPECT_EQ(Eval("TesselFrameWork.EffectTool.GetTransBelongCanvas(effect) ~= nil"), "true");
    EXPECT_NE(ErrorOf("TesselFrameWork.EffectTool.New(1)")
                  .find("invalid arguments to ctor method: TesselFrameWork.EffectTool.New"),
              std::string::npos);
    Run("local tool = TesselFrameWork.EffectTool.New()");
    // SetBgCanvas needs an object and raises an error for nil, whereas RefreshBgCanvas below is
    // called with nil as an ordinary case.
    EXPECT_FALSE(ErrorOf("TesselFrameWork.EffectTool.SetBgCanvas(nil, 3)").empty())
        << "a missing object is an error";
    Run("TesselFrameWork.EffectTool.RefreshBgCanvas(nil)");
}

TEST_F(EffectBindingsTest, MeshEffectsFromTheScripts) {
    Engine::RectTransform* rt = Engine::RectTransform::CreateObject("bar");
    rt->gameObject()->AddComponent<Engine::UI::Image>();
    auto* gradient = rt->gameObject()->AddComponent<Gradient>();
    auto* progress = rt->gameObject()->AddComponent<MaskProgress>();
    auto* multiple = rt->gameObject()->AddComponent<MultipleImage>();
    Global("gradient", gradient);
    Global("progress", progress);
    Global("multiple", multiple);
    // A channel of 0.5 gives 127.5 on the 8-bit scale and is cut to 127, not rounded to 128.
    Run("gradient:SetTopColor(1, 0.5, 0, 1)");
    EXPECT_EQ(gradient->TopColor(), (Engine::Color32{255, 127, 0, 255}));
    // Progress is held to at most 1, so 1.7 reads back as 1.
    Run("progress.Progress = 1.7");
    EXPECT_EQ(Eval("progress.Progress"), "1");
    // The count of 1001 is refused and leaves the two entries as they were; the index -1 adds none
    // either.
    Run("multiple:SetImageCount(2)\nmultiple:SetImageCount(1001)\nmultiple:UpdateImage(-1, 1, 2, 3, 4)");
    EXPECT_EQ(multiple->Infos().size(), 2u);
    EXPECT_NE(ErrorOf("gradient:ModifyMesh('x')")
                  .find("invalid arguments to method: TesselFrameWork.Gradient.ModifyMesh"),
              std::string::npos);
    // MultipleImage is registered outside the TesselFrameWork table, so its message carries the
    // bare class name, unlike the two around it.
    EXPECT_NE(
        ErrorOf("multiple:ModifyMesh('x')").find("invalid arguments to method: MultipleImage.ModifyMesh"),
        std::string::npos);
    EXPECT_NE(ErrorOf("progress:ModifyMesh('x')")
                  .find("invalid arguments to method: TesselFrameWork.MaskProgress.ModifyMesh"),
              std::string::npos);
}

// The 8-bit colours and the lists of UI vertices as scripts hold them: the
// gradient's colour variables, a list filled from a vertex builder, cut in
// place by the progress crop and copied by MultipleImage.AddImage.
TEST_F(EffectBindingsTest, UIGeometryFromTheScripts) {
    Engine::RectTransform* rt = Engine::RectTransform::CreateObject("bar");
    rt->gameObject()->AddComponent<Engine::UI::Image>();
    auto* gradient = rt->gameObject()->AddComponent<Gradient>();
    Global("gradient", gradient);
    // Traced by channel: 300 - 256 = 44, 127.9 loses its fraction and gives 127, and -1 wraps to
    // 255.
    Run("c = Engine.Color32.New(300, 127.9, -1, 255)");
    EXPECT_EQ(Eval("c.r .. ' ' .. c.g .. ' ' .. c.b .. ' ' .. c.a"), "44 127 255 255")
        << "cut toward zero to the low 8 bits";
    // The assignments are interleaved on purpose. BottomColor sees c.r = 1, set before it, but not
    // c.g = 2, set after it, so its green stays 127.
    Run("gradient.TopColor = Engine.Color32.New(10, 20, 30, 40)\n"
        "c.r = 1\n"
        "gradient.BottomColor = c\n"
        "c.g = 2");
    EXPECT_EQ(gradient->TopColor(), (Engine::Color32{10, 20, 30, 40}));
    EXPECT_EQ(gradient->BottomColor(), (Engine::Color32{1, 127, 255, 255})) << "a copy, taken when assigned";
    EXPECT_EQ(Eval("gradient.TopColor.b .. ' ' .. Engine.Color32.New().a"), "30 0");
    EXPECT_NE(ErrorOf("gradient.TopColor = Engine.Color(1, 0, 0, 1)"), "") << "a float colour is not 8-bit";

    // A quad of 10 x 4 from (0, 0), its u from 0 to 1.
    Engine::VertexHelper quad;
    Engine::UIVertex corners[4];
    const float xs[4] = {0, 0, 10, 10}, ys[4] = {0, 4, 4, 0};
    // The corners run (0, 0), (0, 4), (10, 4), (10, 0), so u is x / 10 and v is y / 4, each
    // reaching 1 at the far edge.
    for (int i = 0; i < 4; ++i) {
        corners[i].position = Engine::Vector3(xs[i], ys[i], 0);
        corners[i].uv0 = Engine::Vector2(xs[i] / 10, ys[i] / 4);
    }
    quad.AddUIVertexQuad(corners);
    // The scripts receive the address of this local object, so it must outlive the chunks that use
    // vh.
    Global("vh", &quad);
    // The four corners become a list of six vertices, two triangles. Handing the list back
    // replaces the quad in the builder: the vertex count is 6 afterwards, not 4 + 6 = 10.
    Run("List = System.Collections.Generic.List_Engine_UIVertex\n"
        "list = List.New()\n"
        "vh:GetUIVertexStream(list)\n"
        "TesselFrameWork.MaskProgress.AdjustForNormal(list, 0.25)\n"
        "TesselFrameWork.MaskProgress.AdjustForNinePetch(list, 0.5)\n"
        "vh:AddUIVertexTriangleStream(list)");
    EXPECT_EQ(Eval("list.Count .. ' ' .. vh.currentVertCount"), "6 6");
    // Items 2 and 4 lie on the right edge, where x was 10 and u was 1. A quarter of that is 2.5
    // and 0.25, so position and texture coordinate are cut together.
    EXPECT_EQ(Eval("list:get_Item(2).position.x .. ' ' .. list:get_Item(2).uv0.x .. ' ' .. "
                   "list:get_Item(4).position.x"),
              "2.5 0.25 2.5")
        << "cut in place at a quarter; a nine-sliced cut leaves a simple list";
    // Reading the builder from C++ shows that the cut list really reached it and did not stay with
    // the scripts.
    std::vector<Engine::UIVertex> stream;
    quad.GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_FLOAT_EQ(stream[2].position.x, 2.5f);

    Run("out = List.New()\n"
        "MultipleImage.AddImage(out, list, {x = 20, y = 10, w = 4, h = 2})\n"
        "MultipleImage.AddImage(out, List.New(), {x = 0, y = 0, w = 1, h = 1})");
    EXPECT_EQ(Eval("out.Count"), "6") << "a source of fewer than six vertices adds nothing";
    // The record's x and y are the centre of the image: the first vertex is at 20 - 4 / 2 = 18 and
    // 10 - 2 / 2 = 9.
    EXPECT_EQ(Eval("out:get_Item(0).position.x .. ' ' .. out:get_Item(0).position.y"), "18 9");
    // Changing v does not touch item 0, whose blue stays 255. The new colour enters the list
    // through set_Item at index 5, and Add makes a seventh item.
    Run("v = out:get_Item(0)\n"
        "v.color = Engine.Color32.New(1, 2, 3, 4)\n"
        "out:set_Item(5, v)\n"
        "out:Add(v)");
    EXPECT_EQ(Eval("out.Count .. ' ' .. out:get_Item(5).color.b .. ' ' .. out:get_Item(0).color.b"),
              "7 3 255")
        << "items are copies in and out";
    // With seven items the last index is 6, so 7 is the first one past the end.
    EXPECT_NE(ErrorOf("out:get_Item(7)").find("outside the list"), std::string::npos);
    EXPECT_NE(ErrorOf("out:set_Item(-1, v)").find("outside the list"), std::string::npos);
    EXPECT_NE(ErrorOf("MultipleImage.AddImage(out, list, 5)"), "");
    EXPECT_NE(ErrorOf("TesselFrameWork.MaskProgress.AdjustForNormal({}, 0.5)"), "")
        << "a script table is not a list object";
    Run("out:Clear()");
    EXPECT_EQ(Eval("out.Count"), "0");
}

}  // namespace
}  // namespace TesselTest
