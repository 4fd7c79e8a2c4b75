// The component life cycle: hook order, deferred and immediate destruction,
// activation, and changes to the scene while a pass is running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::GameObject;
using Engine::Object;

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
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
};

class LifecycleTest : public TesselTest::PlayerFixture {
  protected:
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
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    g_log.clear();
    player().SetPaused(true);
    player().SetFocused(false);
    Object::Destroy(go);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Pause", "r:Blur"}));
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:FixedUpdate", "r:Update", "r:LateUpdate", "r:OnDisable",
                                               "r:OnDestroy"}))
        << "destruction waits for the end of the frame";
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    EXPECT_TRUE(g_log.empty());
    Step();
    EXPECT_TRUE(g_log.empty());
    go->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    g_log.clear();
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:OnDisable", "r:OnEnable"}));
}

TEST_F(LifecycleTest, StoredHandleTestsAsGoneAfterDestruction) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(go->transform());
    Engine::Ref<GameObject> handle = go;
    Engine::Ref<GameObject> childHandle = child;
    Engine::Ref<Recorder> component = child->AddComponent<Recorder>();
    Object::Destroy(go);
    EXPECT_TRUE(handle) << "alive until the end of the frame";
    EXPECT_TRUE(handle->IsDestroyPending());
    Step();
    EXPECT_FALSE(handle);
    EXPECT_TRUE(handle.IsGone());
    EXPECT_EQ(childHandle.Get(), nullptr);
    EXPECT_EQ(component.Get(), nullptr);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(LifecycleTest, QuitReachesEveryComponentOnce) {
    GameObject::Create("a")->AddComponent<Recorder>();
    Step();
    g_log.clear();
    Engine::Application::Quit();
    EXPECT_TRUE(Engine::Application::IsQuitting());
    EXPECT_EQ(player().Run(), 0) << "a quit request stops the player before the next frame";
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:Quit", "r:OnDisable", "r:OnDestroy"}));
}
