// A woken root with the view scene beside it, packed view templates and a
// script state whose view modules append every hook and its name argument to
// the global list `hooks` ("HallView.OnStart HallView" ...; "-" for nil),
// with the standard pop-ups' templates of the bundled content.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/fsm/FSM.h"
#include "core/script/LuaManager.h"
#include "core/startup/FSMManager.h"
#include "resources/bundles/BundleFixture.h"
#include "support/SoundFiles.h"
#include "views/ViewManager.h"
#include "views/ViewMono.h"
#include "views/ViewScene.h"
#include "views/ViewState.h"
#include "views/root/ViewsRoot.h"

namespace TesselTest {

class ViewsFixture : public BundleFixture {
  public:
    static constexpr const char* kModules = R"(
hooks = {}
local function module(name)
  local m = {}
  for _, hook in ipairs({"OnAwake", "OnStart", "OnRefresh", "OnReset", "OnFinish", "OnHide", "OnShowback",
                         "OnDestroy"}) do
    m[hook] = function(view, last)
      hooks[#hooks + 1] = name .. "." .. hook .. " " .. (last == nil and "-" or tostring(last))
      if raising == name .. "." .. hook then error("hook failed") end
    end
  end
  _G[name] = m
end
for _, name in ipairs({"HallView", "BookView", "A", "B", "C", "Left", "Right"}) do module(name) end
)";

    void SetUp() override {
        BundleFixture::SetUp();
        TesselFrameWork::RegisterViewComponents();
        root->startupRoad = false;
        views = TesselFrameWork::BuildViewScene(root->gameObject());
        ASSERT_EQ(root->mViewManager, views);
        views->Init();
        for (const char* name : {"HallView", "BookView", "A", "B", "C"})
            AddFile("Art", "Views", std::string(name) + ".prefab", Template(name));
        AddFile("Art", "Views", "Left.prefab", PanelTemplate("Left", 0, "[0.9,0.1,0.1]"));
        AddFile("Art", "Views", "Right.prefab", PanelTemplate("Right", 0.5, "[0.1,0.2,0.9]"));
        AddFile("Art", "Scenes", "Hall.txt", "Hall");
        AddWindowTemplates();
        AddTemplates();
        const auto click = SilentMp3(500);  // 12 s: a click sound of the views' buttons
        AddFile("Art", "Click_Clip", "click.mp3", std::string(click.begin(), click.end()));
        Pack(package.Path());
        InitAndWait();
        host = root->mLuaManager();
        ASSERT_NE(host, nullptr);
        host->OpenLuaVM(true, false);
        StepUntil([&] { return host->Runtime() != nullptr; });
        Step(4);  // the bindings and callback types come on the following frames
        Run(kModules);
        ASSERT_NE(root->mFSMManager, nullptr);
    }

    // More files for the archive, added before it is packed and after the
    // bundled window templates (so a test may replace or remove one).
    virtual void AddTemplates() {}

    // The standard pop-ups' templates of the bundled content (Art.WindowView).
    void AddWindowTemplates() {
        const char* source = std::getenv("TESSEL_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const auto dir = std::filesystem::path(source) / "content/Art/WindowView";
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            AddFile("Art", "WindowView", entry.path().filename().string(), text);
        }
    }
    static std::string Template(const std::string& name) {
        return R"({"name":")" + name +
               R"(","components":[{"type":"RectTransform"},{"type":"ViewMono"}],"children":[{"name":"Part"}]})";
    }
    // A view drawn as a panel over half the screen width from `left` (0 or
    // 0.5), in `color`, with a white 200 x 200 "Button" at its centre.
    static std::string PanelTemplate(const std::string& name, float left, const std::string& color) {
        const std::string from = left == 0 ? "0" : "0.5";
        const std::string to = left == 0 ? "0.5" : "1";
        return R"({"name":")" + name +
               R"(","components":[{"type":"RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],)"
               R"("sizeDelta":[0,0]}},{"type":"ViewMono"}],"children":[{"name":"Panel","components":[)"
               R"({"type":"RectTransform","fields":{"anchorMin":[)" +
               from + R"(,0],"anchorMax":[)" + to +
               R"(,1],"sizeDelta":[0,0]}},{"type":"Image","fields":{"color":)" + color +
               R"(,"raycastTarget":false}}],"children":[{"name":"Button","components":[{"type":"RectTransform",)"
               R"("fields":{"sizeDelta":[200,200]}},{"type":"Image"},{"type":"Button"}]}]}]})";
    }
    void Run(const std::string& code) {
        auto status = host->Runtime()->DoBuffer(code, "=test", false);
        ASSERT_TRUE(status) << status.message;
    }
    std::vector<std::string> Logged() {
        std::vector<std::string> out;
        Run("hooksText = table.concat(hooks, '|')");
        lua_State* L = host->Lua()->L();
        lua_getglobal(L, "hooksText");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        std::size_t start = 0;
        while (!text.empty() && start <= text.size()) {
            const std::size_t bar = text.find('|', start);
            out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return out;
    }
    void ClearHooks() { Run("hooks = {}"); }
    // Steps until no transition runs (loads, fades and the 0.2 s finish).
    void Settle() {
        for (int i = 0; i < 30 && views->IsTransing(); ++i)
            Step();
        Step(4);
    }
    std::string Key(const std::string& name) { return "Art.Views." + name; }
    // Shows the "Left" panel view; its view (null, with a failure, when it did not show).
    TesselFrameWork::ViewMono* ShowLeftView() {
        views->AddViewTransition("Left", Key("Left"), "", "Entry", false);
        views->TransView("Left");
        Settle();
        auto state = std::dynamic_pointer_cast<TesselFrameWork::ViewState>(
            TesselFrameWork::FSM::Application()->GetNodeState("Entry")->GetState("Left"));
        EXPECT_TRUE(state && state->View());
        return state ? state->View() : nullptr;
    }

    TesselFrameWork::ViewManager* views = nullptr;
    TesselFrameWork::LuaManager* host = nullptr;
};

}  // namespace TesselTest
