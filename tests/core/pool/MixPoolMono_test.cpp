/*
 * Drives pooled scene components through their whole life: a factory delivers an object, the pool
 * hands it to a user parent, a return hides it under the idle parent, and the next request reuses
 * it. The plain calls reuse by age, while the spine calls pick an idle character by predicates.
 * Later tests work on the components and instance records themselves, covering show, hide,
 * disposal and size-based unloading, and the last one goes through PoolManager with stubbed
 * services.
 */
#include "core/pool/MixPoolMono.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/pool/PoolManager.h"
#include "core/pool/RegenerantGameObject.h"
#include "core/pool/RegenerantMono.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"
#include "support/PoolServicesStub.h"

namespace TesselFrameWork {
namespace {

using Engine::GameObject;
using Engine::Transform;

// A pooled component that remembers the skins it wears.
class Dressed : public RegenerantBaseMono<Dressed> {
  public:
    std::string skins;
};

class MixPoolMonoTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        idleParent = GameObject::Create("Idle")->transform();
        userParent = GameObject::Create("User")->transform();
    }

    // A factory that builds an object now, or later when `deferred` is set.
    template <typename T>
    TesselOutAction<T*> Factory(const std::string& name, bool web = false) {
        // The lambda captures the fixture, so `deferred` is read at each request and not when the
        // factory is made. A test can therefore register a factory first and switch to late
        // delivery afterwards.
        return [this, name, web](std::function<void(T*, bool)> done) {
            // Everything is captured by value because a deferred build runs after the request that
            // created it has returned.
            auto build = [name, web, done] {
                GameObject* object = GameObject::Create(name);
                done(object->AddComponent<T>(), web);
            };
            if (deferred) {
                pending.push_back(build);
            } else {
                build();
            }
        };
    }

    Transform* idleParent = nullptr;
    Transform* userParent = nullptr;
    bool deferred = false;
    std::vector<std::function<void()>> pending;
};

TEST_F(MixPoolMonoTest, HandsOutOnLayerOneAndTakesBackOnLayerFive) {
    MixPoolMono<RegenerantMono> pool(idleParent);
    TesselTest::PoolServicesStub services;
    const auto& cached = services.filed;
    pool.Add("Art.Key.A", Factory<RegenerantMono>("A", true));
    deferred = true;
    RegenerantMono* got = nullptr;
    pool.PutOut("Art.Key.A", userParent, [&](RegenerantMono* m) { got = m; });
    EXPECT_EQ(got, nullptr);  // not before the factory delivers
    // Runs the stored build but leaves it in the vector, so `pending` keeps the size 1 that is
    // checked further down.
    pending.front()();
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->IsUsed());
    EXPECT_EQ(got->getGo()->Layer(), PoolManager::SHOW_LAYER);
    EXPECT_EQ(got->getTrans()->Parent(), userParent);
    EXPECT_EQ(got->GetRegId(), "Art.Key.A");
    EXPECT_EQ(cached, (std::vector<std::pair<std::string, bool>>{{"Art.Key.A", true}}));
    EXPECT_EQ(pool.GetCount("Art.Key.A"), 1);

    int returned = 0;
    pool.PutIn(got, [&](RegenerantMono*) { ++returned; });
    EXPECT_FALSE(got->IsUsed());
    EXPECT_EQ(got->getGo()->Layer(), PoolManager::HIDE_LAYER);
    EXPECT_EQ(got->getTrans()->Parent(), idleParent);
    EXPECT_EQ(pool.GetRecyclableCount("Art.Key.A"), 1);
    pool.PutIn(got, [&](RegenerantMono*) { ++returned; });  // not in use: nothing, no callback
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(pool.GetRecyclableCount("Art.Key.A"), 1);

    RegenerantMono* again = nullptr;
    pool.PutOut("Art.Key.A", userParent, [&](RegenerantMono* m) { again = m; });
    // `deferred` is still set, so a factory call would have left this callback waiting and added a
    // second pending build. An immediate answer with one entry in `pending` proves the reuse.
    EXPECT_EQ(again, got);  // reused at once, no factory call
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_EQ(again->getGo()->Layer(), PoolManager::SHOW_LAYER);
}

TEST_F(MixPoolMonoTest, OldestIdleFirstAndGoneInstancesAreDropped) {
    MixPoolMono<RegenerantMono> pool(idleParent);
    pool.Add("k", Factory<RegenerantMono>("k"));
    std::vector<RegenerantMono*> out(3);
    // The idle queue is empty during this loop, so the three requests build three different
    // objects.
    for (auto& slot : out)
        pool.PutOut("k", userParent, [&](RegenerantMono* m) { slot = m; });
    for (RegenerantMono* m : out)
        pool.PutIn(m, nullptr);
    // The destroyed object is still first in the idle queue. The next request has to skip it and
    // hand out the second one, which leaves just the third idle.
    Engine::Object::DestroyImmediate(out[0]->gameObject());
    RegenerantMono* got = nullptr;
    pool.PutOut("k", userParent, [&](RegenerantMono* m) { got = m; });
    EXPECT_EQ(got, out[1]);
    EXPECT_EQ(pool.GetRecyclableCount("k"), 1);

    // A non-null start value tells a callback that delivered null from a callback that was not run
    // at all.
    RegenerantMono* none = reinterpret_cast<RegenerantMono*>(1);
    pool.PutOut("unknown", userParent, [&](RegenerantMono* m) { none = m; });
    EXPECT_EQ(none, nullptr);
}

TEST_F(MixPoolMonoTest, ClearDisposesIdleInstancesAndDropsFactories) {
    MixPoolMono<RegenerantMono> pool(idleParent);
    pool.Add("k", Factory<RegenerantMono>("k"));
    RegenerantMono *inUse = nullptr, *idle = nullptr;
    pool.PutOut("k", userParent, [&](RegenerantMono* m) { inUse = m; });
    pool.PutOut("k", userParent, [&](RegenerantMono* m) { idle = m; });
    pool.PutIn(idle, nullptr);
    // Only the idle instance is disposed; the one in use stays with its user. The factory goes
    // too, so a later request for "k" delivers null.
    pool.Clear();
    EXPECT_FALSE(pool.IsExsit("k"));
    EXPECT_TRUE(idle->IsDispos());
    EXPECT_FALSE(inUse->IsDispos());
    RegenerantMono* got = reinterpret_cast<RegenerantMono*>(1);
    pool.PutOut("k", userParent, [&](RegenerantMono* m) { got = m; });
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(pool.GetCount("k"), 1);  // the registry keeps entries, counting live ones
    // Two objects were registered under "k". Check removes the entry of the disposed one, so the
    // list itself shrinks to the survivor.
    pool.Check();
    EXPECT_EQ(pool.lisRegs["k"].size(), 1u);
}

TEST_F(MixPoolMonoTest, SpineFormPrefersExactThenPartialMatchAndStripsVersion) {
    MixPoolMono<Dressed> pool(idleParent);
    pool.Add("Spine/Girl.bytes", Factory<Dressed>("Girl"));
    std::vector<Dressed*> made(4);
    const char* skins[] = {"red", "blue", "blue", "gold"};
    for (int i = 0; i < 4; ++i) {
        // The list is empty, so the null predicates have nothing to match and the factory builds.
        // It delivers before the call returns, which is why made[i] can be used on the next line.
        pool.PutOutSpine("Spine/Girl.bytes", userParent, nullptr, nullptr, [&](Dressed* d) { made[i] = d; });
        made[i]->skins = skins[i];
    }
    // Returned in order, the idle list reads red, blue, blue, gold. Unlike the plain form, a spine
    // return also deactivates the object.
    for (Dressed* d : made)
        pool.PutInSpine(d, nullptr);
    EXPECT_FALSE(made[0]->getGo()->ActiveSelf());
    EXPECT_EQ(made[0]->getGo()->Layer(), PoolManager::HIDE_LAYER);

    auto wears = [](const std::string& s) { return [s](Dressed* d) { return d->skins == s; }; };
    auto any = [](Dressed*) { return true; };
    Dressed* got = nullptr;
    // The version suffix is cut, so this finds the list of "Spine/Girl.bytes". The exact predicate
    // is tried on the whole list first: gold at position 3 wins, although the partial predicate
    // would already accept red at position 0.
    pool.PutOutSpine("Spine/Girl-ver1700000000.bytes", userParent, wears("gold"), any,
                     [&](Dressed* d) { got = d; });
    EXPECT_EQ(got, made[3]);
    EXPECT_TRUE(got->getGo()->ActiveSelf());
    EXPECT_EQ(got->getGo()->Layer(), PoolManager::SHOW_LAYER);
    // Nobody wears green, so the partial predicate decides and takes red. Two of the four
    // characters are gone now, leaving both blues.
    pool.PutOutSpine("Spine/Girl.bytes", userParent, wears("green"), any, [&](Dressed* d) { got = d; });
    EXPECT_EQ(got, made[0]);  // first partial match from position 0
    EXPECT_EQ(pool.GetRecyclableCount("Spine/Girl.bytes"), 2);
}

// One character must never go to two users: a second return of an idle,
// listed character is ignored; an idle character not yet listed is listed.
TEST_F(MixPoolMonoTest, SpineReturnListsACharacterOnce) {
    MixPoolMono<Dressed> pool(idleParent);
    pool.Add("c", Factory<Dressed>("c"));
    Dressed* d = nullptr;
    pool.PutOutSpine("c", userParent, nullptr, nullptr, [&](Dressed* x) { d = x; });
    int callbacks = 0;
    pool.PutInSpine(d, [&](Dressed*) { ++callbacks; });
    pool.PutInSpine(d, [&](Dressed*) { ++callbacks; });
    EXPECT_EQ(pool.GetRecyclableCount("c"), 1);
    EXPECT_EQ(callbacks, 1);
    Dressed *first = nullptr, *second = nullptr;
    pool.PutOutSpine(
        "c", userParent, nullptr, [](Dressed*) { return true; }, [&](Dressed* x) { first = x; });
    pool.PutOutSpine(
        "c", userParent, nullptr, [](Dressed*) { return true; }, [&](Dressed* x) { second = x; });
    // The first request takes the listed character and the second finds the list empty, so the
    // factory builds another. Had the double return listed it twice, both requests would have
    // received the same object.
    EXPECT_NE(first, second);

    // This object did not come from the pool and was not shown, so it counts as idle. InitMono
    // gives it the id under which the return files it.
    Dressed* stray = GameObject::Create("stray")->AddComponent<Dressed>();
    stray->InitMono("c");
    pool.PutInSpine(stray, nullptr);  // idle and not listed: listed
    EXPECT_EQ(pool.GetRecyclableCount("c"), 1);
}

TEST_F(MixPoolMonoTest, HideResetsTheInUseMarkAndDisposOnlyOnce) {
    Dressed* d = GameObject::Create("d")->AddComponent<Dressed>();
    d->InitMono("d");
    // Show and Hide report whether they changed the in-use mark: Hide fails on an idle object,
    // Show on one already in use.
    EXPECT_FALSE(d->Hide(true));  // not in use
    EXPECT_TRUE(d->Show(userParent));
    EXPECT_EQ(d->getTrans()->Parent(), userParent);
    EXPECT_FALSE(d->Show());
    EXPECT_TRUE(d->Hide(false));
    EXPECT_FALSE(d->IsUsed());
    EXPECT_TRUE(d->Show(nullptr));  // logged; stays where it is, in use
    EXPECT_EQ(d->getTrans()->Parent(), userParent);

    d->size(1.5f);
    d->Dispos();
    d->Dispos();
    EXPECT_TRUE(d->IsDispos());
    EXPECT_EQ(d->getTrans(), nullptr);
    // After disposal Destroy returns 0 although a size of 1.5 was set, so the same memory is not
    // reported as freed twice.
    EXPECT_EQ(d->Destroy(), 0);
}

TEST_F(MixPoolMonoTest, UnloadOfPooledComponents) {
    Dressed* idle = GameObject::Create("idle")->AddComponent<Dressed>();
    idle->InitMono("i");
    idle->size(0.01f);
    EXPECT_FLOAT_EQ(idle->Unload(), 0.01f);  // idle with the flag set: destroyed, whatever the size
    EXPECT_TRUE(idle->IsDispos());

    Dressed* used = GameObject::Create("used")->AddComponent<Dressed>();
    used->InitMono("u");
    used->Show();
    used->size(0.1f);
    // A component in use is not destroyed: the call returns 0 and the size grows by 0.05, from 0.1
    // to 0.15.
    EXPECT_EQ(used->Unload(), 0);
    EXPECT_FLOAT_EQ(used->size(), 0.15f);
    EXPECT_FALSE(used->IsDispos());
}

TEST_F(MixPoolMonoTest, UnloadOfPlainInstanceRecords) {
    struct Case {
        float size;
        std::vector<float> returns;
        float finalSize;
    };
    // The rows fit a step of 0.05 per call while the size is below 0.2, and a release once it is
    // above. 0.12 becomes 0.17, then 0.22, and the third call returns 0.22. From 0 the size
    // reaches 0.2 after four calls, then neither grows nor releases.
    const Case cases[] = {
        {0.3f, {0.3f}, 0.3f},
        {0.12f, {0, 0, 0.22f}, 0.22f},
        {0.0f, {0, 0, 0, 0, 0, 0}, 0.2f},  // reaches exactly 0.2 and stops there
    };
    for (const Case& c : cases) {
        RegenerantGameObject record(GameObject::Create("r"), c.size);
        std::vector<float> got;
        for (size_t i = 0; i < c.returns.size(); ++i)
            got.push_back(record.Unload());
        EXPECT_EQ(got, c.returns) << c.size;
        EXPECT_EQ(record.size(), c.finalSize) << c.size;
        EXPECT_EQ(record.IsDispos(), c.returns.back() > 0) << c.size;
    }
}

TEST_F(MixPoolMonoTest, PoolManagerPopAndPushThroughTheLoader) {
    PoolManager manager(idleParent);
    TesselTest::PoolServicesStub services;
    RegenerantMono* got = reinterpret_cast<RegenerantMono*>(1);
    manager.Pop("Art.X.Y", userParent, [&](RegenerantMono* m) { got = m; });
    EXPECT_EQ(got, nullptr);  // never registered
    // No factory is passed here; the manager supplies its own, which loads through the stubbed
    // services. Before this call the address is unknown and Pop delivers null.
    manager.AddMixPool("Art.X.Y");
    manager.Pop("Art.X.Y", userParent, [&](RegenerantMono* m) { got = m; });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getTrans()->Parent(), userParent);
    manager.push(got);
    EXPECT_EQ(manager.mMixPoolMono->GetRecyclableCount("Art.X.Y"), 1);
    EXPECT_EQ(got->getTrans()->Parent(), idleParent);
}

}  // namespace
}  // namespace TesselFrameWork
