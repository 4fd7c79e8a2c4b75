// The hierarchy, activation, instantiation, finding, scene loads, and scene
// changes made while a frame pass runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneManager.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::GameObject;
using Engine::Object;
using Engine::Quaternion;
using Engine::Vector3;

// The tests build small object trees, change them directly or from inside hooks, advance frames
// with Step and check what remains. Objects expected to die are followed through Ref handles,
// which can be asked whether their target is gone. Counter records how often its hooks ran, while
// Spawner and Meddler alter the scene from their own Update and OnDestroy. Vectors are compared
// per axis within 1e-4, because rotations and scales leave rounding errors.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The counts are plain fields, so Instantiate copies them too and a clone starts from the
// original's numbers.
struct Counter : Engine::Component {
    int updates = 0;
    int awakes = 0;
    int destroys = 0;
    int value = 0;
    Engine::Ref<GameObject> link;

  protected:
    void Awake() override { ++awakes; }
    void Update() override { ++updates; }
    void OnDestroy() override { ++destroys; }
};

class NoCopy : public Engine::Component {
  public:
    // Declaring a copy constructor, even a deleted one, removes the implicit default constructor,
    // so it has to be asked for.
    NoCopy() = default;
    NoCopy(const NoCopy&) = delete;
};

using SceneTest = TesselTest::PlayerFixture;

}  // namespace

TEST_F(SceneTest, ChildrenKeepSiblingOrderAndWorldPlacement) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->transform()->SetLocalPosition({1, 0, 0});
    a->transform()->SetParent(parent->transform());  // keeps world placement
    // With false the local values are kept instead: b's local position is zero, so it jumps to the
    // parent's origin at (10, 0, 0).
    b->transform()->SetParent(parent->transform(), false);
    // The world position held because a's local one was recomputed: (1, 0, 0) lies 9 to the left
    // of the parent, which, turned back by 90 degrees and divided by 2, is (0, 4.5, 0).
    ExpectNear(a->transform()->Position(), {1, 0, 0});
    ExpectNear(b->transform()->Position(), {10, 0, 0});
    // The local 1 doubles to (2, 0, 0), turns onto the y axis as (0, 2, 0), and the parent's
    // offset makes it (10, 2, 0).
    b->transform()->SetLocalPosition({1, 0, 0});
    // Rotated 90 degrees about z and scaled by 2.
    ExpectNear(b->transform()->Position(), {10, 2, 0});
    ExpectNear(parent->transform()->InverseTransformPoint(b->transform()->Position()), {1, 0, 0});
    ExpectNear(b->transform()->LossyScale(), {2, 2, 2});

    EXPECT_EQ(parent->transform()->GetChild(0), a->transform());
    // Moving b to the front shifts a from index 0 to 1 without removing it.
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(parent->transform()->GetChild(0), b->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(parent->transform()->Find("a"), a->transform());

    // A cycle is refused.
    parent->transform()->SetParent(a->transform());
    // a is already a child of parent, so the request would close a loop. The parent stays a root.
    EXPECT_EQ(parent->transform()->Parent(), nullptr);
}

TEST_F(SceneTest, WorldRotationRoundTripsThroughARotatedParent) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetEulerAngles({30, 45, 10});
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform(), false);
    const Quaternion wanted = Quaternion::Euler(10, 20, 30);
    // The value is a world rotation, so the local one has to cancel the parent's tilt. Reading it
    // back combines both again, which is why the comparison is approximate.
    child->transform()->SetRotation(wanted);
    EXPECT_TRUE(Quaternion::Approximately(child->transform()->Rotation(), wanted));
    ExpectNear(child->transform()->EulerAngles(), {10, 20, 30});
}

TEST_F(SceneTest, ActiveInHierarchyFollowsTheParents) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    auto* c = child->AddComponent<Counter>();
    Step();
    root->SetActive(false);
    // Switching the root off leaves the child's own flag alone; only the state derived from its
    // ancestors changes.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_FALSE(c->IsActiveAndEnabled());
    Step(2);
    // The one update came before the root was switched off. The two frames since then added none.
    EXPECT_EQ(c->updates, 1);
    EXPECT_EQ(GameObject::Find("child"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(root->transform()->Find("child"), child->transform()) << "a path finds inactive children";
    root->SetActive(true);
    Step();
    EXPECT_EQ(c->updates, 2);
    // A slash path and the bare name lead to the same object once it is active again.
    EXPECT_EQ(GameObject::Find("root/child"), child);
    EXPECT_EQ(GameObject::Find("child"), child);
}

TEST_F(SceneTest, LayersOutsideTheRangeAreRefused) {
    auto* go = GameObject::Create("go");
    go->SetLayer(5);
    go->SetLayer(32);
    go->SetLayer(-1);
    // 32 and -1 are both refused without touching the stored value, so the last accepted layer
    // stays.
    EXPECT_EQ(go->Layer(), 5);
}

TEST_F(SceneTest, InstantiateCopiesTheTreeAndWakesTheCopy) {
    auto* original = GameObject::Create("orig");
    original->SetLayer(5);
    original->transform()->SetLocalPosition({1, 2, 3});
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(original->transform());
    // Switched off before its Counter is added, so that component never wakes and its awakes stays
    // 0 in the original and the copy.
    child->SetActive(false);
    // The object is active, so Awake runs inside this call and awakes is 1 before copying. The
    // clone takes over that 1 and adds its own wake, giving 2.
    auto* c = original->AddComponent<Counter>();
    c->value = 42;
    child->AddComponent<Counter>();
    original->AddComponent<NoCopy>();

    auto* parent = GameObject::Create("parent");
    GameObject* copy = Object::Instantiate(original, parent->transform());
    ASSERT_NE(copy, nullptr);
    // Only the root of the copy gets the suffix; the copied child keeps its name.
    EXPECT_EQ(copy->Name(), "orig(Clone)");
    EXPECT_NE(copy->GetInstanceID(), original->GetInstanceID());
    EXPECT_EQ(copy->Layer(), 5);
    EXPECT_EQ(copy->transform()->Parent(), parent->transform());
    ExpectNear(copy->transform()->LocalPosition(), {1, 2, 3});
    auto* copied = copy->GetComponent<Counter>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, c);
    EXPECT_EQ(copied->value, 42);
    EXPECT_EQ(copied->awakes, 2) << "the copy starts from the copied fields and then wakes itself";
    EXPECT_EQ(copy->GetComponent<NoCopy>(), nullptr) << "a class without a copy is left out";
    // The count is asserted because the next line reads child 0.
    ASSERT_EQ(copy->transform()->ChildCount(), 1);
    GameObject* copiedChild = copy->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(copiedChild->Name(), "child");
    EXPECT_FALSE(copiedChild->ActiveSelf());
    EXPECT_EQ(copiedChild->GetComponent<Counter>()->awakes, 0) << "an inactive copy does not wake";
}

TEST_F(SceneTest, LoadingASceneKeepsOnlyKeptObjects) {
    int built = 0;
    std::vector<std::string> loaded;
    // Both callbacks capture locals by reference, so the load has to take place while this test
    // body is running.
    Engine::SceneManager::Register("Next", [&] {
        ++built;
        GameObject::Create("made by Next");
    });
    Engine::SceneManager::SubscribeLoaded([&](const std::string& name) { loaded.push_back(name); });
    auto* kept = GameObject::Create("kept");
    auto* keptChild = GameObject::Create("kept child");
    keptChild->transform()->SetParent(kept->transform());
    // Only the root is marked; its child follows it into the kept scene.
    Object::DontDestroyOnLoad(kept);
    auto* dropped = GameObject::Create("dropped");
    auto* counter = dropped->AddComponent<Counter>();
    Engine::Ref<Counter> droppedHandle = counter;
    Engine::Ref<GameObject> keptHandle = kept;

    // A name that was never registered is turned down at once with false.
    EXPECT_FALSE(Engine::SceneManager::LoadScene("Unknown"));
    EXPECT_TRUE(Engine::SceneManager::LoadScene("Next"));
    EXPECT_EQ(built, 0) << "the switch happens at the end of the frame";
    Step();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Next"}));
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "Next");
    EXPECT_TRUE(droppedHandle.IsGone());
    EXPECT_TRUE(keptHandle);
    EXPECT_EQ(keptChild->SceneName(), "DontDestroyOnLoad");
    // The object made by the builder survives the same switch that removed the old scene's
    // objects.
    EXPECT_NE(GameObject::Find("made by Next"), nullptr);
    // Lists roots only, so the kept child does not appear.
    EXPECT_EQ(Engine::SceneManager::KeptRoots(), (std::vector<GameObject*>{kept}));
}

TEST_F(SceneTest, ComponentsAndObjectsMayChangeDuringUpdate) {
    // Each spawner adds a new object with a counter and destroys its neighbour
    // at once; nothing dangles and new components first update next frame.
    struct Spawner : Engine::Component {
        Engine::Ref<GameObject> victim;
        // Points to a vector of the test, so the results outlive the spawner.
        std::vector<Engine::Ref<Counter>>* made = nullptr;

      protected:
        void Update() override {
            auto* spawned = GameObject::Create("spawned");
            made->push_back(spawned->AddComponent<Counter>());
            Object::DestroyImmediate(victim.Get());
            // Destroying itself at once is safe too: this stays valid for the rest of the hook.
            Object::DestroyImmediate(gameObject());
            // The null entry proves that the hook ran on after destroying its own object.
            made->push_back(nullptr);
        }
    };
    std::vector<Engine::Ref<Counter>> made;
    std::vector<Engine::Ref<Counter>> victims;
    std::vector<Spawner*> spawners;
    // Spawners and victims are created alternately, so components vanish and appear among those
    // the running pass still has to visit.
    for (int i = 0; i < 4; ++i) {
        auto* s = GameObject::Create("spawner")->AddComponent<Spawner>();
        s->made = &made;
        spawners.push_back(s);
        auto* victim = GameObject::Create("victim");
        victims.push_back(victim->AddComponent<Counter>());
        s->victim = victim;
    }
    Step();
    // Four spawners push two entries each, one real and one null.
    EXPECT_EQ(made.size(), 8u);
    for (auto& v : victims)
        EXPECT_TRUE(v.IsGone());
    for (auto& m : made) {
        // An instance ID of 0 marks the null entries, which have no counter to check.
        if (m.InstanceID() == 0)
            continue;
        ASSERT_TRUE(m);
        EXPECT_EQ(m->updates, 0);
    }
    // The spawners are gone, so made does not grow any more and each new counter gets exactly its
    // first update.
    Step();
    for (auto& m : made) {
        if (m.InstanceID() != 0) {
            EXPECT_EQ(m->updates, 1);
        }
    }
}

TEST_F(SceneTest, DestroyComponentLeavesTheObject) {
    auto* go = GameObject::Create("go");
    auto* c = go->AddComponent<Counter>();
    Engine::Ref<Counter> handle = c;
    Object::Destroy(c);
    EXPECT_EQ(go->GetComponent<Counter>(), c) << "still there until the end of the frame";
    Step();
    EXPECT_TRUE(handle.IsGone());
    EXPECT_EQ(go->GetComponent<Counter>(), nullptr);
    // An object cannot lose its transform, so the request leaves both in place.
    Object::Destroy(go->transform());  // refused
    Step();
    EXPECT_TRUE(go->IsAlive());
}

TEST_F(SceneTest, DelayedDestroyFollowsScaledTime) {
    auto* go = GameObject::Create("go");
    Engine::Ref<GameObject> handle = go;
    Object::Destroy(go, 0.25f);
    // With frames of 0.1 s, two frames reach 0.2 s, short of 0.25 s; the third reaches 0.3 s and
    // the object goes.
    Step(2);
    EXPECT_TRUE(handle);
    Step(1);
    EXPECT_TRUE(handle.IsGone());
}

TEST_F(SceneTest, DestructionHooksMayChangeTheDyingTree) {
    // OnDestroy tries to give the dying object a child, destroys it again and
    // reactivates it: the child is refused (it stays a root), nothing runs twice.
    struct Meddler : Engine::Component {
        int* destroys = nullptr;
        Engine::Ref<GameObject> late;

      protected:
        void OnDestroy() override {
            ++*destroys;
            auto* added = GameObject::Create("added during OnDestroy");
            added->transform()->SetParent(transform());
            late = added;
            // The object is already being destroyed, so this nested call must not start the hooks
            // again; destroys would become 2.
            Object::DestroyImmediate(gameObject());
            gameObject()->SetActive(true);
        }
    };
    int destroys = 0;
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    auto* meddler = child->AddComponent<Meddler>();
    meddler->destroys = &destroys;
    auto* counter = child->AddComponent<Counter>();
    Engine::Ref<Counter> counterHandle = counter;
    Engine::Ref<Meddler> meddlerHandle = meddler;
    // The root is destroyed, not the child, so the hook runs while the whole tree is coming down.
    Object::DestroyImmediate(root);
    EXPECT_EQ(destroys, 1);
    EXPECT_EQ(counter->destroys, 1);
    EXPECT_TRUE(counterHandle.IsGone());
    EXPECT_TRUE(meddlerHandle.IsGone());
    GameObject* added = GameObject::Find("added during OnDestroy");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->transform()->Parent(), nullptr);
    // The new object is the only root left: the old tree is gone and the refused parent left the
    // object in the active scene.
    EXPECT_EQ(Engine::SceneManager::ActiveSceneRoots(), (std::vector<GameObject*>{added}));
}
