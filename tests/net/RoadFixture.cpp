/*
 * Builds a complete client start in a temporary folder. Content is written, packed and set as the
 * package; then the resource, view and script-host steps are installed, and a root is made that
 * runs them. The order is binding: the content has to be complete before it is packed, and the
 * steps in place before the root wakes. The helpers then act from the outside, finding a shown
 * prompt box, reading its text, clicking its buttons through the event system and reading globals
 * of the script state.
 */
#include "RoadFixture.h"

#include <cstdlib>
#include <fstream>
#include <lua.hpp>

#include "Packer.h"
#include "core/config/AppConfig.h"
#include "core/root/ResourceServices.h"
#include "core/root/RootSteps.h"
#include "core/script/LuaManager.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/EventSystem.h"
#include "resources/bundles/ArchiveLuaSource.h"
#include "resources/root/ResourcesRoot.h"
#include "views/PromptBoxView.h"
#include "views/ViewManager.h"
#include "views/ViewScene.h"
#include "views/root/ViewsRoot.h"

namespace TesselTest {

using namespace TesselFrameWork;
namespace fs = std::filesystem;

// Creates the folders on the way and replaces a file that is already there. Binary mode keeps each
// "\n" as it is on every platform.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The counter lives in the script state: "entered or 0" makes the first run give 1, and a new
// state counts from the beginning again. The name is put between Lua quotes as it is, so it must
// contain no quote or backslash.
std::string StartScript(const std::string& resources) {
    return "AppMain = {}\nfunction AppMain.Entrance()\n  entered = (entered or 0) + 1\n  resources = \"" +
           resources + "\"\nend\n";
}

void RoadFixture::WriteContent(const fs::path& dir) {
    WriteFile(dir / "Lua/Start/AppMain.lua", StartScript("packaged"));
}

void RoadFixture::SetUp() {
    NetFixture::SetUp();
    // Starts from a copy of the endpoints NetFixture has set, so that adding the race's base keeps
    // the game and public servers.
    AppConfig::Endpoints endpoints = AppConfig::endpoints();
    endpoints.raceServers = {server->BaseUrl()};
    AppConfig::SetEndpoints(endpoints);
    // The version the tests' replies are measured against; the configuration request sends its
    // first two parts, "1.181", as the branch.
    AppConfig::set_version("1.181.1");

    // The test's content with the bundled pop-up templates, packed.
    WriteContent(content());
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    fs::create_directories(content() / "Art");
    fs::copy(fs::path(source) / "content" / "Art" / "WindowView", content() / "Art" / "WindowView",
             fs::copy_options::recursive);
    const TesselPack::Result packed = TesselPack::Pack({content(), package(), ""});
    ASSERT_TRUE(packed.ok()) << packed.error;
    Engine::Application::SetPackagePath(package());
    AppConfig::SetScriptsFromArchives(true);

    // Roots as the client makes them: resources installed, scripts read from
    // the archives, the view scene beside the root.
    InstallResourcesIntoRoot();
    RegisterViewComponents();
    // Runs for each root that wakes, not just the first, so a root made by a restart also gets a
    // script host that reads through its own mResManager.
    RootSteps::Install(RootStage::WakeUp, "Test.ScriptHost", [this](GameCenter& center) {
        LuaManager* host = SingletonMono<LuaManager>::Instance();
        host->SetChunkSource(std::make_shared<ArchiveLuaSource>(center.mResManager));
        host->SetAppAssetPath(dataDir().Path());
        host->SetStreamingAssetsPath(package());
    });
    Engine::Screen::SetResolution(1080, 1920);
    // Loading this scene makes a new root but leaves the fixture's `root` as it was; a test that
    // restarts the game has to fetch the new one itself.
    Engine::SceneManager::Register("Art.Scenes.Entrance", [] { MakeRoot(); });
    root = MakeRoot();  // in place of the fixture's
}

void RoadFixture::TearDown() {
    // The steps are kept outside the fixture and would outlive it. "Test.ScriptHost" captures
    // `this`, so a root that woke in a later test would call into a destroyed fixture.
    for (const char* step :
         {"Test.ScriptHost", "Resources.HttpOpen", "Resources.Archives", "Resources.Cipher"})
        RootSteps::Remove(step);
    ResourceServices::Install(nullptr);
    NetFixture::TearDown();
}

GameCenter* RoadFixture::MakeRoot() {
    auto* made = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    BuildViewScene(made->gameObject());
    return made;
}

// Looks up the live root on each call instead of using `root`, so it still works after a restart;
// null when there is no root or its view manager is of another type.
ViewManager* RoadFixture::Views() {
    GameCenter* current = GameCenter::Existing();
    return current ? dynamic_cast<ViewManager*>(current->mViewManager) : nullptr;
}

View::PromptBoxView* RoadFixture::ShownBox(const std::string& title) {
    ViewManager* views = Views();
    if (!views)
        return nullptr;
    for (const char* key : {ViewManager::PROMPT_BOX_VIEW, ViewManager::PROMPT_SMALL_BOX_VIEW}) {
        const auto found = views->allWindows.find(key);
        auto* box = found == views->allWindows.end()
                        ? nullptr
                        : dynamic_cast<View::PromptBoxView*>(found->second.mono.Get());
        // Being listed in allWindows isn't enough: the box must also hang under highestRoot and
        // bear exactly this title. An empty title is a valid search too, and finds a box whose
        // title is empty.
        if (box && box->transform()->Parent() == views->highestRoot.Get() && box->titleTxt &&
            box->titleTxt->text() == title)
            return box;
    }
    return nullptr;
}

// The plain text wins if it has any content; otherwise the rich text is used, and a box with
// neither gives "".
std::string RoadFixture::Content(View::PromptBoxView* box) {
    const std::string plain = box->contentTxt ? box->contentTxt->text() : "";
    return !plain.empty() || !box->contentTextMesh ? plain : box->contentTextMesh->text();
}

void RoadFixture::Press(Engine::GameObject* button) {
    Step(3);
    ASSERT_NE(button, nullptr);
    // The position is read after the first three frames, since the opening effect may still move
    // or scale the button before that.
    const Engine::Vector3 at = Views()->viewCamera->WorldToScreenPoint(button->transform()->Position());
    auto* events = Engine::EventSystems::EventSystem::current();
    ASSERT_NE(events, nullptr);
    events->PointerDown(0, {at.x, at.y});
    events->PointerUp(0, {at.x, at.y});
    Step(3);
}

// lua_isstring also accepts numbers, so the counter can be read as text, while nil and booleans
// give "". The text is copied before the pop, because Lua's pointer is only sure to be valid while
// the value is on the stack.
std::string Global(const char* name) {
    LuaManager* host = SingletonMono<LuaManager>::Existing();
    if (!host || !host->Lua())
        return "";
    lua_State* L = host->Lua()->L();
    lua_getglobal(L, name);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
}

int Entered() {
    const std::string count = Global("entered");
    return count.empty() ? 0 : std::stoi(count);
}

}  // namespace TesselTest
