// The component life cycle: hook order, deferred and immediate destruction,
// activation, and changes to the scene while a pass is running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/time/Time.h"
#include "support/LogCapture.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::GameObject;
using Engine::Object;

// The tests write every hook call into a log and compare the whole log with an exact list, so a
// missing, extra or misplaced call fails. Recorder appends "tag:hook" strings to g_log, which
// LifecycleTest clears before each test and tests clear again between stages. Frames advance only
// through Step or Run, so entries made between two frames come from calls that deliver hooks at
// once. Flipper instead switches its own object from inside its hooks and writes to a log owned by
// the test.
std::vector<std::string> g_log;

class Recorder : public Engine::Component {
  public:
    explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
    std::string tag_;

  protected:
    void Note(const char* what) { g_log.push_back(tag_ + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("Quit"); }
    // The flag picks the word, so one hook yields two distinct entries: SetPaused(true) logs
    // "r:Pause" and SetFocused(false) logs "r:Blur".
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
};

class LifecycleTest : public TesselTest::PlayerFixture {
  protected:
    // The log is a global that outlives each test, so it is cleared after the base set-up, just
    // before the test body begins.
    void SetUp() override {
        PlayerFixture::SetUp();
        g_log.clear();
        // One fixed beat per frame keeps the order easy to read.
        Engine::Time::SetFixedDeltaTime(static_cast<float>(kStep));
    }
};

}  // namespace

TEST_F(LifecycleTest, HooksRunInEngineOrder) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Awake", "r:OnEnable"})) << "wakes at once when added";
    g_log.clear();
    // Start is not part of AddComponent: it waits for the first frame and runs before that frame's
    // FixedUpdate.
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    g_log.clear();
    // The second frame has no Start, which runs once per component.
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    g_log.clear();
    player().SetPaused(true);
    player().SetFocused(false);
    // Pause and focus hooks arrive inside their calls, while Destroy only marks the object. An
    // OnDisable here would make the log differ from the two expected entries.
    Object::Destroy(go);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Pause", "r:Blur"}));
    g_log.clear();
    // The marked object still takes part in the whole frame, even though the player is paused and
    // unfocused; OnDisable and OnDestroy come after LateUpdate.
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:FixedUpdate", "r:Update", "r:LateUpdate", "r:OnDisable",
                                               "r:OnDestroy"}))
        << "destruction waits for the end of the frame";
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    auto* go = GameObject::Create("a");
    // The switch must come before AddComponent, because a component added to an active object
    // wakes inside that call.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    EXPECT_TRUE(g_log.empty());
    Step();
    EXPECT_TRUE(g_log.empty());
    // Both hooks are delivered inside SetActive, with no frame in between. Start is absent since
    // it waits for the next frame.
    go->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    g_log.clear();
    // This toggles the component, not the object. Awake does not run a second time.
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:OnDisable", "r:OnEnable"}));
}

TEST_F(LifecycleTest, StoredHandleTestsAsGoneAfterDestruction) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("child");
    // Only the parent is passed to Destroy below, so the child and its component must go down with
    // it.
    child->transform()->SetParent(go->transform());
    Engine::Ref<GameObject> handle = go;
    Engine::Ref<GameObject> childHandle = child;
    Engine::Ref<Recorder> component = child->AddComponent<Recorder>();
    Object::Destroy(go);
    EXPECT_TRUE(handle) << "alive until the end of the frame";
    // Until the frame ends the object can still be reached through the handle, and it reports that
    // its destruction is queued.
    EXPECT_TRUE(handle->IsDestroyPending());
    Step();
    EXPECT_FALSE(handle);
    EXPECT_TRUE(handle.IsGone());
    // Handles to the child and to its component also yield null instead of a dangling pointer. The
    // raw pointers go and child must not be used after the Step.
    EXPECT_EQ(childHandle.Get(), nullptr);
    EXPECT_EQ(component.Get(), nullptr);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(LifecycleTest, QuitReachesEveryComponentOnce) {
    GameObject::Create("a")->AddComponent<Recorder>();
    // A first frame gets Start out of the way, so that after the clear the log holds only what
    // quitting causes.
    Step();
    g_log.clear();
    Engine::Application::Quit();
    EXPECT_TRUE(Engine::Application::IsQuitting());
    EXPECT_EQ(player().Run(), 0) << "a quit request stops the player before the next frame";
    // No update hook is in the list, because Run returns without another frame. Quit comes before
    // the teardown pair, so a component hears of it while still enabled.
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Quit", "r:OnDisable", "r:OnDestroy"}));
}

namespace {

// Switches its own object from inside its activation hooks.
class Flipper : public Engine::Component {
  public:
    // The switches start false because AddComponent calls OnEnable before a test can set them. A
    // test arms them afterwards.
    bool offOnEnable = false;
    bool onOnDisable = false;
    bool flipOnDisable = false;  // off and on again
    // Includes the OnEnable that runs inside AddComponent, so it is already 1 when a test first
    // sees the component.
    int enables = 0;
    // Not owned; the vector must outlive the component. While null, nothing is recorded.
    std::vector<std::string>* log = nullptr;

  protected:
    void Note(const char* what) {
        if (log)
            log->push_back(what);
    }
    // The call is counted and noted before the nested switch, so hooks triggered by that switch
    // would follow it in the log.
    void OnEnable() override {
        ++enables;
        Note("OnEnable");
        if (offOnEnable)
            gameObject()->SetActive(false);
    }
    void OnDisable() override {
        Note("OnDisable");
        if (onOnDisable)
            gameObject()->SetActive(true);
        if (flipOnDisable) {
            gameObject()->SetActive(false);
            gameObject()->SetActive(true);
        }
    }
    void OnDestroy() override { Note("OnDestroy"); }
};

}  // namespace

TEST_F(LifecycleTest, ActivationHooksThatSwitchTheirOwnObjectAreBoundedAndDyingObjectsStayOff) {
    struct Case {
        const char* name;
        bool offOnEnable, onOnDisable, flipOnDisable;
        // 1: DestroyImmediate; 2: Destroy at the end of the frame; 3: DestroyImmediate of the component only
        int action;
        std::vector<std::string> expected;
        // True only for the last row, where the object outlives its component.
        bool activeAfter;
    };
    // All rows expect the same three entries. A second OnEnable would mean a dying object or
    // component was switched on again from its own OnDisable; a second OnDisable would mean the
    // nested switch re-entered the hook.
    const Case cases[] = {
        {"show on disable, destroyed at once",
         false,
         true,
         false,
         1,
         {"OnEnable", "OnDisable", "OnDestroy"},
         false},
        {"off and on in OnDisable, destroyed at once",
         false,
         false,
         true,
         1,
         {"OnEnable", "OnDisable", "OnDestroy"},
         false},
        {"off and on in OnDisable, destroyed at the end of the frame",
         false,
         false,
         true,
         2,
         {"OnEnable", "OnDisable", "OnDestroy"},
         false},
        {"off and on in OnDisable, component destroyed at once",
         false,
         false,
         true,
         3,
         {"OnEnable", "OnDisable", "OnDestroy"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        auto* go = GameObject::Create("flip");
        auto* f = go->AddComponent<Flipper>();
        Engine::Ref<GameObject> ref(go);
        f->log = &log;
        f->offOnEnable = c.offOnEnable;
        f->onOnDisable = c.onOnDisable;
        f->flipOnDisable = c.flipOnDisable;
        log.push_back("OnEnable");  // delivered before the hooks were armed
        switch (c.action) {
            case 1:
                Object::DestroyImmediate(go);
                break;
            case 2:
                // Destroy only queues the object, so a frame must pass before the hooks run.
                // Flipper has no update hooks, so the frame adds nothing else to the log.
                Object::Destroy(go);
                Step();
                break;
            case 3:
                Object::DestroyImmediate(f);
                break;
        }
        EXPECT_EQ(log, c.expected);
        // The handle is tested first, so a destroyed object is never asked for its state: actions
        // 1 and 2 stop at false, action 3 goes on and gives true.
        EXPECT_EQ(static_cast<bool>(ref) && ref->ActiveInHierarchy(), c.activeAfter);
        // Only action 3 leaves the object behind. It is removed here so that each case starts
        // without leftovers.
        if (ref)
            Object::DestroyImmediate(go);
    }
}

TEST_F(LifecycleTest, NestedSwitchOfTheSameObjectIsRefusedAndTheOuterChangeCompletes) {
    std::vector<std::string> log;
    auto* go = GameObject::Create("a");
    auto* f = go->AddComponent<Flipper>();
    f->log = &log;
    f->onOnDisable = true;
    TesselTest::LogCapture capture;
    go->SetActive(false);  // OnDisable asks for true: refused, the switch off completes
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_FALSE(go->ActiveInHierarchy());
    EXPECT_EQ(capture.Count("refused"), 1);
    // The switches are swapped while the object is off, so the next activation tests the opposite
    // direction.
    f->onOnDisable = false;
    f->offOnEnable = true;
    go->SetActive(true);  // OnEnable asks for false: refused, the switch on completes
    EXPECT_TRUE(go->ActiveInHierarchy());
    // The capture keeps counting over both halves: one refusal from OnDisable plus one from
    // OnEnable.
    EXPECT_EQ(capture.Count("refused"), 2);
    // One from AddComponent and one from SetActive(true). The refused calls add none.
    EXPECT_EQ(f->enables, 2);
    f->offOnEnable = false;
    go->SetActive(false);  // outside the hooks a switch works as before
    EXPECT_FALSE(go->ActiveInHierarchy());
    Object::DestroyImmediate(go);
}
