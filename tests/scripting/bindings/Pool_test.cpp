/*
 * Checks from Lua that pooled objects are created, handed back and reused, and that their lifetime
 * methods follow the in-use state. The fixture adds a GameCenter component, whose singleton gives
 * the scripts the pool manager as pm. A stub answers loads at once, so Pop calls back before it
 * returns. A key needs AddMixPool before Pop can create an object for it; push then makes that
 * object idle for the next Pop.
 */
#include <string>

#include "BindingFixture.h"
#include "core/pool/PoolManager.h"
#include "core/root/GameCenter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "support/PoolServicesStub.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

class PoolBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        // This has to come before the script below, which reads the singleton's Instance.
        Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        Run("gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance\npm = gc.mPoolManager");
    }
    // Keys load at once as bare objects named after the key.
    PoolServicesStub services;
};

TEST_F(PoolBindingTest, ScriptsTakeAndReturnPooledObjects) {
    EXPECT_EQ(Eval("pm.HIDE_LAYER .. ',' .. pm.SHOW_LAYER"), "5,1");
    Run(R"(
        pm:Pop("Art.Fx.Spark", gc.trans, function(mono) missing = tostring(mono) end)
        pm:AddMixPool("Art.Fx.Spark")
        pm:Pop("Art.Fx.Spark", gc.trans, function(mono) first = mono end)
        assert(first ~= nil and first:IsUsed() and first:GetRegId() == "Art.Fx.Spark")
        pm:push(first)
        assert(not first:IsUsed())
        pm:Pop("Art.Fx.Spark", gc.trans, function(mono) second = mono end)
    )");
    EXPECT_EQ(Eval("missing"), "nil");           // no factory and nothing idle
    EXPECT_EQ(Eval("first == second"), "true");  // the idle object came back
    // Three pops cost one load: the first had no factory to load with, and the last reused the
    // idle object.
    EXPECT_EQ(services.loads, 1);
    EXPECT_EQ(Eval("second:getGo() ~= nil and second.instanceId ~= 0"), "true");
}

TEST_F(PoolBindingTest, PooledComponentMembers) {
    Run(R"(
        pm:AddMixPool("Art.Fx.Ring")
        pm:Pop("Art.Fx.Ring", gc.trans, function(mono) ring = mono end)
    )");
    // A non-disposable object grows below 0.2 and frees nothing.
    Run("ring.disposable = false\nring.size = 0.1");
    // An Unload adds 0.05 to the size up to 0.2: 0.1 becomes 0.15, then 0.2, and the third call
    // changes nothing. The tolerance allows for rounding.
    EXPECT_EQ(Eval("ring:Unload()"), "0");
    EXPECT_EQ(Eval("math.abs(ring.size - 0.15) < 1e-6"), "true");
    Run("ring:Unload()\nring:Unload()");
    EXPECT_EQ(Eval("math.abs(ring.size - 0.2) < 1e-6"), "true");
    // Hide with the object alone parks it; Show with a parent takes it out again.
    EXPECT_EQ(Eval("ring:Hide()"), "true");
    // Hide and Show return whether they took effect, so asking for the state the object is already
    // in gives false.
    EXPECT_EQ(Eval("ring:Hide(false)"), "false");  // no longer in use
    EXPECT_EQ(Eval("ring:Show(gc.trans)"), "true");
    EXPECT_EQ(Eval("ring:Show()"), "false");  // already in use
    // The method is registered under the generic base class, so the error carries that name.
    EXPECT_NE(ErrorOf("ring:Hide(true, 1)")
                  .find("invalid arguments to method: "
                        "TesselFrameWork.RegenerantBaseMono<TesselFrameWork.RegenerantMono>.Hide"),
              std::string::npos);
    Run("ring:Dispos()");
    EXPECT_EQ(Eval("ring:IsDispos()"), "true");
    // Destroying an object that is already disposed gives 0.
    EXPECT_EQ(Eval("ring:Destroy()"), "0");
}

TEST_F(PoolBindingTest, ConstructorCounts) {
    // The constructor needs a transform; a call without one matches no overload.
    EXPECT_NE(ErrorOf("TesselFrameWork.PoolManager.New()")
                  .find("invalid arguments to ctor method: TesselFrameWork.PoolManager.New"),
              std::string::npos);
    EXPECT_EQ(Eval("TesselFrameWork.PoolManager.New(gc.trans).mPoolMessage ~= nil"), "true");
}

}  // namespace
}  // namespace TesselTest
