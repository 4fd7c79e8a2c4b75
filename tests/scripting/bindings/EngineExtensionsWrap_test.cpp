/*
 * Calls the transform, rectangle and camera members from scripts and compares the results with the
 * C++ objects behind them. The fixture creates an object, pushes it into the script state and
 * names it as a global; a test then runs a chunk on that name and reads either script values or
 * the object itself. The coordinate getters return several numbers and expect a placeholder
 * argument for each result, so many checks concern the argument count. Destruction may wait for a
 * step, which is why some tests call Step between two checks.
 */
#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

namespace TesselTest {
namespace {

class EngineExtensionsWrapTest : public BindingFixture {
  protected:
    // The value goes in as an engine object through PushObject, which is why the helper takes a
    // pointer and not an arbitrary value as a plain push would.
    template <class T>
    void SetGlobal(const char* name, T* value) {
        Engine::Binding::PushObject(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }
    // The one string names both the object and the script global, so calling it again with a used
    // name leaves the global on the newer object.
    Engine::Transform* Object(const char* global, Engine::Transform* parent = nullptr) {
        Engine::Transform* t = Engine::GameObject::Create(global)->transform();
        if (parent)
            t->SetParent(parent, false);
        SetGlobal(global, t);
        return t;
    }
};

TEST_F(EngineExtensionsWrapTest, GettersTakeOnePlaceholderPerResultAndCheckTheirCount) {
    Object("t")->SetPosition({1, 2, 3});
    // select('#') counts the results themselves, nils included, so it proves that exactly three
    // come back.
    EXPECT_EQ(Eval("select('#', t:GetPosition(nil, nil, nil))"), "3");
    Run("x, y, z = t:GetPosition(nil, nil, nil)");
    EXPECT_EQ(Eval("x .. ',' .. y .. ',' .. z"), "1,2,3");
    // The colon call passes the object as the first argument. An empty list therefore counts as 1
    // and two placeholders count as 3, where the getter needs 4.
    EXPECT_NE(ErrorOf("t:GetPosition()").find("no overload for method takes '1' arguments"),
              std::string::npos);
    EXPECT_NE(ErrorOf("t:GetPosition(nil, nil)").find("takes '3' arguments"), std::string::npos);
    // A nil object is the runtime's object error, not a crash.
    EXPECT_NE(ErrorOf("Engine.Transform.GetPosition(nil, 0, 0, 0)"), "");

    // Zeros serve as placeholders as well as nil does: the results are 4, 5, 6, not the zeros
    // passed in.
    Run("t:SetLocalPosition(4, 5, 6); a, b, c = t:GetLocalPosition(0, 0, 0)");
    EXPECT_EQ(Eval("a .. ',' .. b .. ',' .. c"), "4,5,6");
}

TEST_F(EngineExtensionsWrapTest, PointsConvertInPlaceAndScalesComposeThroughParents) {
    Engine::Transform* parent = Object("p");
    parent->SetLocalScale({3, 3, 3});
    parent->SetPosition({10, 0, 0});
    Engine::Transform* child = Object("c", parent);
    child->SetLocalPosition({1, 2, 0});
    // Here the arguments are the point to convert, not placeholders. The child's origin lies at
    // (1, 2, 0) under a parent scaled by 3 and moved by 10, which gives 10 + 3 * 1 = 13 and 3 * 2
    // = 6. The inverse call leads back to zero.
    Run("wx, wy, wz = c:GetTransformPoint(0, 0, 0)");
    EXPECT_EQ(Eval("wx .. ',' .. wy .. ',' .. wz"), "13,6,0");
    Run("lx, ly, lz = c:GetInverseTransformPoint(wx, wy, wz)");
    EXPECT_EQ(Eval("lx .. ',' .. ly .. ',' .. lz"), "0,0,0");

    // SetScale writes the local scale, but GetScale reads the scale composed through the parents:
    // 2 * 3 = 6. A plain transform has no rectangle, and GetSize answers 0, 0 without an error.
    Run("c:SetScale(2, 2, 2)");
    EXPECT_EQ(Eval("table.concat({c:GetLocalScale(nil, nil, nil)}, ',')"), "2,2,2");
    EXPECT_EQ(Eval("table.concat({c:GetScale(nil, nil, nil)}, ',')"), "6,6,6");
    EXPECT_EQ(Eval("table.concat({c:GetSize(nil, nil)}, ',')"), "0,0");
}

TEST_F(EngineExtensionsWrapTest, ClearChildTakesOneOrTwoArgumentsOnly) {
    Engine::Transform* parent = Object("p");
    Object("a", parent);
    Object("b", parent);
    // Without an argument the children are still attached when the call returns and go at the next
    // step. With true, further down, they are gone at once.
    Run("p:ClearChild()");
    EXPECT_EQ(parent->ChildCount(), 2);
    Step();
    EXPECT_EQ(parent->ChildCount(), 0);
    Object("a", parent);
    Run("p:ClearChild(true)");
    EXPECT_EQ(parent->ChildCount(), 0);
    EXPECT_NE(
        ErrorOf("p:ClearChild(true, 1)").find("invalid arguments to method: Engine.Transform.ClearChild"),
        std::string::npos);
    EXPECT_NE(ErrorOf("Engine.Transform.ClearChild()"), "");
}

TEST_F(EngineExtensionsWrapTest, RectangleOnlyCallsOnAPlainTransformAreScriptErrors) {
    Object("t");
    EXPECT_NE(ErrorOf("t:HideSize()").find("has no RectTransform"), std::string::npos);
    EXPECT_NE(ErrorOf("t:GetUIPosition(nil, 1, 2, nil, nil)").find("has no RectTransform"),
              std::string::npos);
    // RectTran is the one call here that answers nil for a plain transform, so scripts can use it
    // to test for a rectangle.
    EXPECT_EQ(Eval("t:RectTran()"), "nil");

    Engine::RectTransform* rect = Engine::RectTransform::CreateObject("r");
    SetGlobal("r", rect);
    Run("r:SetSizeDelta(120, 40); r:SetPivot(0, 1); r:SetAnchoredPosition(5, 6)");
    EXPECT_EQ(Eval("table.concat({r:GetRectSize(nil, nil)}, ',')"), "120,40");
    EXPECT_EQ(Eval("table.concat({r:GetSize(nil, nil)}, ',')"), "120,40");
    EXPECT_EQ(Eval("table.concat({r:GetAnchoredPosition(nil, nil)}, ',')"), "5,6");
    EXPECT_EQ(Eval("r:RectTran() == r"), "true");
    // HideSize clears both the size and the scale. Show is checked for the scale alone, and the
    // size is set anew below.
    Run("r:HideSize()");
    EXPECT_EQ(rect->sizeDelta(), (Engine::Vector2{0, 0}));
    EXPECT_EQ(rect->LocalScale(), Engine::Vector3::Zero());
    Run("r:Show()");
    EXPECT_EQ(rect->LocalScale(), Engine::Vector3::One());
    // The engine's own members and the nested enumerations.
    Run("r:SetSizeWithCurrentAnchors(Engine.RectTransform.Axis.Vertical, 77)");
    EXPECT_EQ(rect->rect().height, 77);
    // The anchors of this rectangle coincide, so its sizeDelta equals its height, 77.
    EXPECT_EQ(Eval("r.sizeDelta.y"), "77");
}

TEST_F(EngineExtensionsWrapTest, CameraConversionTakesSevenArgumentsAndChangesNothing) {
    Engine::Camera* camera = Engine::GameObject::Create("cam")->AddComponent<Engine::Camera>();
    SetGlobal("cam", camera);
    // Kept so that the test can show that the conversion leaves the camera as it was.
    const float fov = camera->fieldOfView();
    // The point lies straight ahead of a camera at the origin, so it falls in the middle of the
    // viewport, 0.5 and 0.5, and the third result is its distance of 10.
    Run("vx, vy, vz = cam:SetWorldToViewportPoint(0, 0, 10, nil, nil, nil)");
    EXPECT_EQ(Eval("vx .. ',' .. vy .. ',' .. vz"), "0.5,0.5,10");
    EXPECT_EQ(camera->fieldOfView(), fov);
    EXPECT_EQ(camera->transform()->Position(), Engine::Vector3::Zero());
    EXPECT_NE(ErrorOf("cam:SetWorldToViewportPoint(0, 0, 10)").find("takes '4' arguments"),
              std::string::npos);

    Run("cam:SetLensShift(0.25, -0.5); sx, sy = cam:GetLensShift(nil, nil)");
    EXPECT_EQ(Eval("sx .. ',' .. sy"), "0.25,-0.5");
    Run("cam:SetfocalLength(35)");
    EXPECT_NEAR(camera->focalLength(), 35, 1e-3);
    // Members of the camera and of its bases.
    Run("cam.orthographic = true; cam.enabled = false");
    EXPECT_TRUE(camera->orthographic());
    EXPECT_FALSE(camera->Enabled());
    Run("cam.clearFlags = Engine.CameraClearFlags.SolidColor");
    EXPECT_EQ(camera->clearFlags(), Engine::CameraClearFlags::SolidColor);
}

TEST_F(EngineExtensionsWrapTest, HandlesCompareAsEngineObjectsAndPrintTheirName) {
    Engine::Transform* t = Object("t");
    // The same transform is pushed a second time, so the comparison is between two pushes of one
    // object.
    SetGlobal("same", t);
    Engine::RectTransform* rect = Engine::RectTransform::CreateObject("panel");
    SetGlobal("r", rect);
    Engine::Camera* camera = Engine::GameObject::Create("cam")->AddComponent<Engine::Camera>();
    SetGlobal("cam", camera);
    EXPECT_EQ(Eval("t == same"), "true");
    EXPECT_EQ(Eval("t == r"), "false");
    EXPECT_EQ(Eval("tostring(t)"), "t (Engine.Transform)");
    EXPECT_EQ(Eval("tostring(r)"), "panel (Engine.RectTransform)");
    // A component prints the name of the game object it sits on, followed by its own type.
    EXPECT_EQ(Eval("tostring(cam)"), "cam (Engine.Camera)");
    EXPECT_EQ(Eval("cam == Engine.Camera.main"), "true");
    // Extension methods of the transform serve the rectangle too.
    Run("r:SetPosition(1, 2, 0)");
    EXPECT_EQ(rect->Position(), (Engine::Vector3{1, 2, 0}));
}

TEST_F(EngineExtensionsWrapTest, CameraCallbacksAreVariablesWithTheirConstructor) {
    Engine::Camera* camera = Engine::GameObject::Create("cam")->AddComponent<Engine::Camera>();
    SetGlobal("cam", camera);
    // A script function is wrapped by CameraCallback before it is assigned. Render then calls it
    // with the camera as argument before returning, so seen can be read without a step.
    Run("seen = nil; Engine.Camera.onPreRender = Engine.Camera.CameraCallback(function(c) seen = c end)");
    EXPECT_TRUE(Engine::Camera::RenderDelegate(Engine::Camera::RenderEvent::PreRender));
    camera->Render();
    EXPECT_EQ(Eval("seen == cam"), "true");
    // Assigning nil empties the variable on the C++ side too, so the engine does not keep a
    // function that the scripts have dropped.
    Run("Engine.Camera.onPreRender = nil");
    EXPECT_FALSE(Engine::Camera::RenderDelegate(Engine::Camera::RenderEvent::PreRender));
    EXPECT_EQ(Eval("type(Engine.RectTransform.ReapplyDrivenProperties)"), "function");
}

}  // namespace
}  // namespace TesselTest

namespace TesselTest {
namespace {

// Members scripts read on a rectangle, a camera and any component: each gives
// a value of its kind.
TEST_F(EngineExtensionsWrapTest, RectanglesCamerasAndComponentsShowTheirEngineMembers) {
    auto* rect = Engine::RectTransform::CreateObject("r");
    rect->SetSizeDelta({40, 20});
    SetGlobal("r", rect);
    auto* camera = Engine::GameObject::Create("cam")->AddComponent<Engine::Camera>();
    SetGlobal("cam", camera);
    struct Case {
        const char* expression;
        const char* value;
    };
    // The rectangle is 40 by 20 around its centre, so x starts at -20. Corners are indexed from 0:
    // [0] is on the left at -20 and [2] is the top right at (20, 10). The screen point uses x =
    // 540, half of the 1080 pixels.
    const Case cases[] = {
        {"r.rect.width .. ',' .. r.rect.height .. ',' .. r.rect.x", "40,20,-20"},
        {"#r:GetLocalCorners({})", "4"},
        {"r:GetLocalCorners({})[2].x .. ',' .. r:GetLocalCorners({})[2].y", "20,10"},
        {"r:GetWorldCorners({})[0].x", "-20"},
        {"cam.rect.width", "1"},
        {"cam.pixelRect.width", "1080"},
        {"type(cam:ScreenPointToRay(Engine.Vector3(540, 960, 0)).origin.z)", "number"},
        {"cam:ViewportPointToRay(Engine.Vector3(0.5, 0.5, 0)).direction.z > 0", "true"},
        {"r.gameObject.name", "r"},
        {"r.gameObject == cam.gameObject", "false"},
        {"cam.transform.gameObject.name", "cam"},
    };
    // Each failure prints its expression, and the loop goes on to the remaining rows.
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
    Run("cam.rect = Engine.Rect(0, 0, 0.5, 1)");
    EXPECT_EQ(camera->rect().width, 0.5f);
}

}  // namespace
}  // namespace TesselTest
