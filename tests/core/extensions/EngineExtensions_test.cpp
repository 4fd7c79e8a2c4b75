/*
 * Checks helper functions for transforms, cameras and sliders that pass vectors as separate
 * numbers and return results through reference parameters. The tests build small object trees and
 * compare the helpers with the engine's own properties. Some helpers accept a null object and
 * others throw NullReferenceException, and the tests fix which does which. Destruction is covered
 * too, since deferred and immediate removal leave a different child count until the frame ends.
 */
#include <cmath>
#include <string>

#include "core/extensions/EngineExtensions.h"
#include "platform/log/Logger.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "support/PlayerFixture.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

class EngineExtensionsTest : public PlayerFixture {
  protected:
    static Transform* Make(const char* name, Transform* parent = nullptr) {
        Transform* t = GameObject::Create(name)->transform();
        if (parent)
            t->SetParent(parent, false);
        return t;
    }
    // Compares each axis with a tolerance, because rotations and nested scales bring rounding
    // errors.
    static void ExpectNear(Vector3 got, Vector3 want, float tolerance = 1e-4f) {
        EXPECT_NEAR(got.x, want.x, tolerance);
        EXPECT_NEAR(got.y, want.y, tolerance);
        EXPECT_NEAR(got.z, want.z, tolerance);
    }
};

TEST_F(EngineExtensionsTest, AddChildResetsTheChildWhateverItsWorldPlacement) {
    Transform* parent = Make("parent");
    // The parent is moved and turned, and the child has a placement of its own, so an attach that
    // kept the world placement would leave local values other than the defaults.
    parent->SetPosition({10, -3, 2});
    parent->SetEulerAngles({0, 0, 45});
    Transform* child = Make("child");
    child->SetPosition({5, 5, 0});
    child->SetLocalScale({2, 2, 2});
    child->SetEulerAngles({10, 20, 30});

    TransformExtension::AddChild(parent, child);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->LocalPosition(), Vector3::Zero());
    EXPECT_EQ(child->LocalScale(), Vector3::One());
    EXPECT_TRUE(Quaternion::Approximately(child->LocalRotation(), Quaternion::Identity()));
    // With a zero local position, the child sits exactly where its parent is.
    ExpectNear(child->Position(), {10, -3, 2});
}

TEST_F(EngineExtensionsTest, SetLocalRotationSetsTheWorldRotation) {
    Transform* parent = Make("parent");
    parent->SetEulerAngles({0, 90, 0});
    Transform* child = Make("child", parent);
    const Quaternion q = Quaternion::Euler(30, 0, 0);

    // Whatever its name says, this sets the world rotation. The parent is turned by 90 degrees so
    // that the local and world rotations differ; under an unturned parent the test could not tell
    // them apart.
    TransformExtension::SetLocalRotation(child, q.x, q.y, q.z, q.w);
    float x, y, z;
    TransformExtension::GetRotate(child, x, y, z);
    ExpectNear({x, y, z}, q.EulerAngles(), 1e-3f);
    EXPECT_FALSE(Quaternion::Approximately(child->LocalRotation(), q));
}

TEST_F(EngineExtensionsTest, ScalesPointsAndSizesReadAsNumbers) {
    Transform* parent = Make("parent");
    parent->SetLocalScale({3, 3, 3});
    Transform* t = Make("t", parent);
    t->SetLocalPosition({1, 2, 3});
    TransformExtension::SetScale(t, 2, 2, 2);
    float x, y, z;
    TransformExtension::GetLocalScale(t, x, y, z);
    ExpectNear({x, y, z}, {2, 2, 2});
    TransformExtension::GetScale(t, x, y, z);
    // The world scale includes the parent: 2 times 3 gives 6, while the local reading above stays
    // at 2.
    ExpectNear({x, y, z}, {6, 6, 6});

    // The three numbers are both input and output. The local origin becomes the world position of
    // t, and the next call takes that result back to the origin.
    x = y = z = 0;
    TransformExtension::GetTransformPoint(t, x, y, z);
    ExpectNear({x, y, z}, t->Position());
    TransformExtension::GetInverseTransformPoint(t, x, y, z);
    ExpectNear({x, y, z}, {0, 0, 0});

    // Starting at -1 shows that the zeros are really written for a transform without a rectangle.
    float w = -1, h = -1;
    TransformExtension::GetSize(t, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    Engine::RectTransform* rect = Engine::RectTransform::CreateObject("rect");
    rect->SetSizeDelta({120, 40});
    TransformExtension::GetSize(rect, w, h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 40);
    // A null transform also writes zero, replacing the 120 left in w by the call before.
    TransformExtension::GetSize(nullptr, w, h);
    EXPECT_EQ(w, 0);
}

TEST_F(EngineExtensionsTest, HideThenShowGivesScaleOneAndMissingObjectsAreLeftAlone) {
    Transform* t = Make("t");
    t->SetLocalScale({4, 5, 6});
    TransformExtension::Hide(t);
    EXPECT_EQ(t->LocalScale(), Vector3::Zero());
    TransformExtension::Show(t);
    // Show does not bring back the earlier scale of 4, 5, 6; the helper sets one on each axis, so
    // a custom scale is lost after hiding.
    EXPECT_EQ(t->LocalScale(), Vector3::One());
    TransformExtension::Hide(nullptr);
    TransformExtension::Show(nullptr);

    // The operations that need a rectangle fail on a plain transform.
    EXPECT_THROW(TransformExtension::HideSize(t), NullReferenceException);
    float x, y;
    EXPECT_THROW(TransformExtension::GetUIPosition(t, nullptr, 1, 2, x, y), NullReferenceException);
    EXPECT_EQ(TransformExtension::RectTran(t), nullptr);
    // Unlike Hide and Show, SetPosition does not accept a missing object.
    EXPECT_THROW(TransformExtension::SetPosition(nullptr, 0, 0, 0), NullReferenceException);

    Engine::RectTransform* rect = Engine::RectTransform::CreateObject("rect");
    // Sets both the size and the scale to zero, so undoing it takes more than a call to Show,
    // which restores just the scale.
    TransformExtension::HideSize(rect);
    EXPECT_EQ(rect->sizeDelta(), (Engine::Vector2{0, 0}));
    EXPECT_EQ(rect->LocalScale(), Vector3::Zero());
    EXPECT_EQ(TransformExtension::RectTran(rect), rect);
}

TEST_F(EngineExtensionsTest, ClearChildWaitsForTheFrameEndUnlessImmediate) {
    Transform* parent = Make("parent");
    for (const char* name : {"a", "b", "c"})
        Make(name, parent);
    TransformExtension::ClearChild(parent);
    // Destruction is deferred, so the children still count until the frame has been stepped; code
    // that refills the parent in the same frame would see old and new ones together.
    EXPECT_EQ(parent->ChildCount(), 3);
    Step();
    EXPECT_EQ(parent->ChildCount(), 0);

    for (const char* name : {"a", "b", "c"})
        Make(name, parent);
    // The flag removes the children within the call, with no step in between.
    TransformExtension::ClearChild(parent, true);
    EXPECT_EQ(parent->ChildCount(), 0);
}

// Clears its own object's children from its OnDestroy: while the tree dies,
// the children are already on their way out and stay attached.
class ClearsOnDestroy : public Engine::Component {
  protected:
    void OnDestroy() override { TransformExtension::ClearChild(transform(), true); }
};

TEST_F(EngineExtensionsTest, ClearChildStopsWhenADestroyCannotDetachTheChild) {
    Transform* parent = Make("parent");
    Make("a", parent);
    Make("b", parent);
    // Sits on the parent itself, so its OnDestroy runs while the two children are still attached.
    parent->gameObject()->AddComponent<ClearsOnDestroy>();
    int errors = 0;
    const int id = Engine::Logger::Instance().Subscribe([&](const std::string& message, const std::string&,
                                                            Engine::LogType type) {
        errors += type == Engine::LogType::Error && message.find("ClearChild") != std::string::npos ? 1 : 0;
    });
    Engine::Object::DestroyImmediate(parent->gameObject());  // returns: the loop ends
    Engine::Logger::Instance().Unsubscribe(id);
    // One error for two children: the loop stops at the first child that stays attached, where
    // trying again would never end.
    EXPECT_EQ(errors, 1);
}

TEST_F(EngineExtensionsTest, CameraLensAndViewportConversionChangeNothingElse) {
    Engine::Camera* camera = GameObject::Create("cam")->AddComponent<Engine::Camera>();
    CameraExtension::SetLensShift(camera, 0.25f, -0.5f);
    float x, y;
    CameraExtension::GetLensShift(camera, x, y);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, -0.5f);
    CameraExtension::SetfocalLength(camera, 35);
    EXPECT_NEAR(camera->focalLength(), 35, 1e-3);

    // Taken after the lens changes above, so that a difference found later can come just from the
    // conversion.
    const float fov = camera->fieldOfView();
    const Vector3 position = camera->transform()->Position();
    float vx, vy, vz;
    CameraExtension::SetWorldToViewportPoint(camera, 0, 0, 10, vx, vy, vz);
    const Vector3 want = camera->WorldToViewportPoint({0, 0, 10});
    EXPECT_EQ(vx, want.x);
    EXPECT_EQ(vy, want.y);
    EXPECT_EQ(vz, want.z);
    EXPECT_EQ(camera->fieldOfView(), fov);
    EXPECT_EQ(camera->transform()->Position(), position);
}

TEST_F(EngineExtensionsTest, SetSilderValueLiftsSmallValuesToTheMinimum) {
    auto* slider =
        Engine::RectTransform::CreateObject("slider")->gameObject()->AddComponent<Engine::UI::Slider>();
    struct Case {
        // A value between zero and the minimum is lifted, so 0.01 becomes 0.05. Zero stays zero,
        // so an empty bar looks empty, and -0.3 also ends at zero.
        float value, want;
    } cases[] = {{0.01f, 0.05f}, {0, 0}, {0.2f, 0.2f}, {0.05f, 0.05f}, {-0.3f, 0}};
    for (const Case& c : cases) {
        // Moves the slider away from every expected value, so that a call which did nothing would
        // fail its row.
        slider->SetValue(0.7f);
        UIExtension::SetSilderValue(slider, c.value, 0.05f);
        EXPECT_FLOAT_EQ(slider->value(), c.want) << "value " << c.value;
    }
    EXPECT_THROW(UIExtension::SetSilderValue(nullptr, 0.1f, 0.05f), NullReferenceException);
}

}  // namespace
}  // namespace TesselTest
