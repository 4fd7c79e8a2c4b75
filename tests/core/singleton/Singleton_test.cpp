// Plain and component singletons: creation on first request, registration by
// a placed component, disposal, and the quitting rule of the base quit handler.
#include <gtest/gtest.h>

#include <memory>

#include "core/singleton/Singleton.h"
#include "core/singleton/SingletonMono.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {

// Each test uses its own closed types: the quitting flag is never cleared.
struct PlainManager : Singleton<PlainManager> {
    int value = 0;
};

// It has no default constructor and does not derive from Singleton, so an instance has to be built
// with an id and handed over through Install.
struct Scheduler {
    explicit Scheduler(int id_) : id(id_) {}
    int id;
};
// Installs a scheduler built with arguments and keeps the created flag on Dispos.
struct Installer : Singleton<Scheduler> {
    // Setting the flag next to Install marks the type as created. Once it is set, Instance returns
    // whatever is stored, even null, and does not try to build a Scheduler.
    explicit Installer(int id) {
        Install(std::make_shared<Scheduler>(id));
        initialized = true;
    }
    // Drops the stored object but leaves `initialized` true, so Instance gives null until another
    // Installer supplies a new object.
    void Dispos() override { Retire(); }
};

class MonoA : public SingletonMono<MonoA> {};
class MonoB : public SingletonMono<MonoB> {};
class MonoPlaced : public SingletonMono<MonoPlaced> {
  public:
    // The component takes the slot only if the base call left it empty, so one that is already
    // registered is not displaced. `instance` and `initialized` are set together to keep the pair
    // consistent.
    void CreateSingleton() override {
        SingletonMono<MonoPlaced>::CreateSingleton();
        if (!instance) {
            instance = this;
            initialized = true;
        }
    }
};
class MonoQuitting : public SingletonMono<MonoQuitting> {};
// Replaces the base quit handler: its quitting flag stays clear.
class MonoOwnQuit : public SingletonMono<MonoOwnQuit> {
  public:
    bool disposedOnQuit = false;

  protected:
    void OnApplicationQuit() override { disposedOnQuit = true; }
};
class MonoNoGo : public SingletonMono<MonoNoGo> {};

}  // namespace TesselFrameWork

namespace {

using namespace TesselFrameWork;
using SingletonMonoTest = TesselTest::PlayerFixture;

}  // namespace

TEST(Singleton, MadeOnFirstRequestAndRemadeAfterDispos) {
    PlainManager* first = PlainManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PlainManager::Instance(), first);
    first->value = 5;
    // Holding a share keeps the first object alive past Dispos. Without it the second object could
    // be given the same address, and comparing the pointers would prove nothing.
    auto keep = PlainManager::Shared();
    first->Dispos();
    PlainManager* second = PlainManager::Instance();
    EXPECT_NE(second, keep.get()) << "a new object after Dispos";
    EXPECT_EQ(second->value, 0);
}

TEST(Singleton, InstallerKeepsTheCreatedFlagSoTheSingletonYieldsNull) {
    Installer installer(7);
    ASSERT_NE(Singleton<Scheduler>::Instance(), nullptr);
    EXPECT_EQ(Singleton<Scheduler>::Instance()->id, 7);
    installer.Dispos();
    EXPECT_EQ(Singleton<Scheduler>::Instance(), nullptr) << "the base never makes a Scheduler";
    // Id 8 goes into the slot that the first installer left null, so retiring is not final for the
    // type.
    Installer again(8);
    EXPECT_EQ(Singleton<Scheduler>::Instance()->id, 8);
}

TEST_F(SingletonMonoTest, FirstRequestMakesOneNamedKeptObject) {
    // Counted first because other kept roots may already exist; the test then asks for exactly one
    // more, even after two requests.
    const auto before = Engine::SceneManager::KeptRoots().size();
    MonoA* a = MonoA::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(MonoA::Instance(), a);
    ASSERT_NE(a->go.Get(), nullptr);
    EXPECT_EQ(a->go->Name(), "TesselFrameWork.MonoA");
    EXPECT_EQ(a->trans.Get(), a->go->transform());
    EXPECT_TRUE(a->go->IsKeptAcrossLoads());
    EXPECT_EQ(Engine::SceneManager::KeptRoots().size(), before + 1) << "the second request made nothing";
}

TEST_F(SingletonMonoTest, DisposMakesTheNextRequestBuildANewObject) {
    MonoB* first = MonoB::Instance();
    // Taken before Dispos because it outlives the object: it can still tell that the object is
    // gone and give its old id. Ids are compared instead of addresses, since freed memory may be
    // used again.
    Engine::Ref<MonoB> old = first;
    first->Dispos();
    // The old object is checked only after a frame has passed, which gives its destruction time to
    // take effect.
    Step();
    EXPECT_TRUE(old.IsGone());
    MonoB* second = MonoB::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetInstanceID(), old.InstanceID());
    EXPECT_TRUE(second->go);
}

TEST_F(SingletonMonoTest, PlacedComponentRegistersItself) {
    auto* placed = Engine::GameObject::Create("Placed")->AddComponent<MonoPlaced>();
    EXPECT_EQ(MonoPlaced::Instance(), placed);
    // An object made on request carries this name, as in the MonoA test, so finding none shows
    // that the request used the placed component.
    EXPECT_EQ(Engine::GameObject::Find("TesselFrameWork.MonoPlaced"), nullptr);
}

TEST_F(SingletonMonoTest, DisposWithoutGoChangesNothing) {
    // A component that never woke has no `go`.
    auto* holder = Engine::GameObject::Create("holder");
    // This has to come before AddComponent: on an active object the component would wake while
    // being added.
    holder->SetActive(false);
    auto* sleeping = holder->AddComponent<MonoNoGo>();
    MonoNoGo* made = MonoNoGo::Instance();
    // The sleeping component is not the registered one, so disposing it must not clear the
    // registration that belongs to `made`.
    sleeping->Dispos();
    EXPECT_EQ(MonoNoGo::Instance(), made) << "the registration stays";
}

TEST_F(SingletonMonoTest, QuittingRules) {
    // Looks at both singletons while the app quits: after their own quit handlers
    // ran and before the scene is torn down.
    struct Seen {
        bool quittingComponentAlive = false;
        // Starts as a non-null marker that is never dereferenced. Null afterwards then proves that
        // the probe ran and was given null; `own` starts as null because the opposite result is
        // expected of it.
        MonoQuitting* quitting = reinterpret_cast<MonoQuitting*>(1);
        MonoOwnQuit* own = nullptr;
    };
    struct Probe : Engine::Component {
        Seen* seen = nullptr;
        // Tells whether the component still exists, apart from what Instance is willing to return.
        Engine::Ref<MonoQuitting> component;

      protected:
        void OnApplicationQuit() override {
            seen->quittingComponentAlive = static_cast<bool>(component);
            seen->quitting = MonoQuitting::Instance();
            seen->own = MonoOwnQuit::Instance();
        }
    };
    Seen seen;
    MonoOwnQuit* own = MonoOwnQuit::Instance();
    ASSERT_NE(MonoQuitting::Instance(), nullptr);
    // Created after both singletons, because its quit handler has to run after theirs to see the
    // flags they leave behind.
    auto* probe = Engine::GameObject::Create("probe")->AddComponent<Probe>();
    probe->seen = &seen;
    probe->component = MonoQuitting::Instance();
    Engine::Application::Quit();
    player().Run();  // no frame: quit callbacks, then teardown
    EXPECT_TRUE(seen.quittingComponentAlive);
    EXPECT_EQ(seen.quitting, nullptr) << "base handler: nothing once quitting, though the component exists";
    EXPECT_EQ(seen.own, own) << "a replacing handler leaves the flag clear";
    EXPECT_TRUE(own == seen.own);
    // The flag outlasts the teardown, so a late request gets null and does not build a new object.
    EXPECT_EQ(MonoQuitting::Instance(), nullptr);
}

namespace TesselFrameWork {
// Used by one test alone, so no other test can have set its quitting flag beforehand.
class MonoAcrossTests : public SingletonMono<MonoAcrossTests> {};
}  // namespace TesselFrameWork

TEST_F(SingletonMonoTest, FreshEngineIsAFreshProcessForComponentSingletons) {
    ASSERT_NE(MonoAcrossTests::Instance(), nullptr);
    player().Shutdown();  // quits: the base handler marks the type quitting
    EXPECT_EQ(MonoAcrossTests::Instance(), nullptr);
    // Shutdown by itself leaves the type yielding null; the reset is what lets it be built again.
    TesselTest::ResetEngine();
    EXPECT_NE(MonoAcrossTests::Instance(), nullptr) << "a test's fresh engine starts the type over";
}
