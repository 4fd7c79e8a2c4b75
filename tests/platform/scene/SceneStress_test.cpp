// Random scene changes made from inside hooks and routines, over many frames.
// Under the sanitizers this finds use-after-free and iterator faults; the
// checks here are the hierarchy's own invariants.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/log/Logger.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneManager.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::GameObject;
using Engine::Object;
using Engine::Ref;

// Random edits are made to a live scene from inside hooks and coroutines, and the tree is checked
// after each frame. Chaos hooks call RandomChange, which picks its targets with AnyObject and may
// add more Chaos components, so calls can nest. The generator and the object list are locals of
// the test reached through these two globals; they must be set before the first component wakes
// and stay valid until the player is gone.
std::mt19937* g_random = nullptr;
// Holds handles, not raw pointers, so an entry whose object was destroyed reads as null. Children
// of an instantiated copy are not listed.
std::vector<Ref<GameObject>>* g_objects = nullptr;

// Both bounds are inclusive, so Roll(8) gives 0 to 7 and a test for 0 succeeds one time in eight.
// n must be at least 1.
int Roll(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(*g_random);
}

// Returns null for an empty list and for an entry whose object has gone, so callers must check the
// result.
GameObject* AnyObject() {
    if (g_objects->empty())
        return nullptr;
    return (*g_objects)[static_cast<std::size_t>(Roll(static_cast<int>(g_objects->size())))].Get();
}

void RandomChange();

struct Chaos : Engine::Component {
  protected:
    // A change can wake another Chaos, which lands here again; the low odds keep that nesting
    // short.
    void Awake() override {
        if (Roll(8) == 0)
            RandomChange();
    }
    void OnEnable() override {
        if (Roll(8) == 0)
            RandomChange();
    }
    void Update() override {
        if (Roll(3) == 0)
            RandomChange();
        if (Roll(10) == 0)
            StartRoutine(Wander());
    }
    void OnDisable() override {
        if (Roll(8) == 0)
            RandomChange();
    }
    void OnDestroy() override {
        if (Roll(6) == 0)
            RandomChange();
    }
    // Makes changes at points the hooks do not reach: in three successive frames, then at the end
    // of a frame. The component may be destroyed or disabled while this is suspended.
    Engine::Routine Wander() {
        for (int i = 0; i < 3; ++i) {
            co_await Engine::WaitForNextFrame{};
            RandomChange();
        }
        co_await Engine::WaitForEndOfFrame{};
        RandomChange();
    }
};

// The two picks are independent, so a and b can be null, the same object, or parent and child.
// SetParent is therefore also asked for cycles.
void RandomChange() {
    GameObject* a = AnyObject();
    GameObject* b = AnyObject();
    switch (Roll(9)) {
        case 0: {
            auto* go = GameObject::Create("made");
            // Listed before the component is added, so a change made in its own Awake can already
            // pick this object.
            g_objects->push_back(go);
            if (Roll(2))
                go->AddComponent<Chaos>();
            break;
        }
        case 1:
            if (a)
                Object::Destroy(a);
            break;
        case 2:
            if (a)
                Object::DestroyImmediate(a);
            break;
        case 3:
            // A null b makes a into a root. The last argument randomly keeps the world placement
            // or the local values.
            if (a)
                a->transform()->SetParent(b ? b->transform() : nullptr, Roll(2) == 0);
            break;
        case 4:
            if (a)
                a->SetActive(!a->ActiveSelf());
            break;
        case 5:
            if (a)
                a->AddComponent<Chaos>();
            break;
        case 6:
            // Copying a tree adds many objects at once, so copying stops once 400 entries are
            // listed.
            if (a && g_objects->size() < 400) {
                if (GameObject* copy = Object::Instantiate(a, b ? b->transform() : nullptr))
                    g_objects->push_back(copy);
            }
            break;
        case 7:
            if (a) {
                if (auto* c = a->GetComponent<Chaos>())
                    Roll(2) ? Object::DestroyImmediate(c) : c->SetEnabled(!c->Enabled());
            }
            break;
        case 8:
            if (a && Roll(4) == 0)
                Object::DontDestroyOnLoad(a);
            break;
    }
}

// The ASSERT macros need a void function and return only from the current level, not from the
// test.
void CheckHierarchy(Engine::Transform* t) {
    for (int i = 0; i < t->ChildCount(); ++i) {
        Engine::Transform* child = t->GetChild(i);
        ASSERT_TRUE(child->IsAlive());
        ASSERT_EQ(child->Parent(), t);
        // Comparing each child with its direct parent is enough, since the recursion carries the
        // rule down from the root.
        ASSERT_EQ(child->gameObject()->ActiveInHierarchy(),
                  child->gameObject()->ActiveSelf() && t->gameObject()->ActiveInHierarchy());
        CheckHierarchy(child);
    }
}

using SceneStressTest = TesselTest::PlayerFixture;

}  // namespace

TEST_F(SceneStressTest, RandomChangesFromHooksKeepTheSceneConsistent) {
    // Refused changes (cycles, dying parents) are logged; keep the output readable.
    Engine::Logger::Instance().SetEnabled(false);
    // Fixed seeds let a failing run be repeated, and each seed starts from a reset engine.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        TesselTest::ResetEngine();
        Engine::SceneManager::Register("Other", [] {});
        std::mt19937 random(seed);
        std::vector<Ref<GameObject>> objects;
        g_random = &random;
        g_objects = &objects;
        {
            // The inner scope ends the player while random and objects still exist, because hooks
            // run during its teardown would still use both.
            Engine::Player player(std::make_unique<Engine::SteppedClock>(kStep));
            for (int i = 0; i < 40; ++i) {
                auto* go = GameObject::Create("start");
                go->AddComponent<Chaos>();
                objects.push_back(go);
            }
            for (int frame = 0; frame < 150; ++frame) {
                // Requests a load in frames 49, 99 and 149. The scene builds nothing, so a load
                // only removes objects.
                if (frame % 50 == 49)
                    Engine::SceneManager::LoadScene("Other");
                player.RunFrame();
                // Pruning waits until the frame is over. The loop below relies on it, because it
                // dereferences every handle left.
                std::erase_if(objects, [](const Ref<GameObject>& r) { return r.IsGone(); });
                for (auto& r : objects) {
                    // Walks start at roots only, as the recursion reaches the children.
                    if (!r->transform()->Parent())
                        CheckHierarchy(r->transform());
                }
                // Destruction and scene loads can empty the list, so it is topped up to keep later
                // frames busy.
                while (objects.size() < 10) {
                    auto* go = GameObject::Create("refill");
                    go->AddComponent<Chaos>();
                    objects.push_back(go);
                }
            }
        }
        // Cleared before the locals they point to go out of scope.
        g_random = nullptr;
        g_objects = nullptr;
    }
    Engine::Logger::Instance().SetEnabled(true);
}
