// The loading screens' and the picture uploads' script faces: the holders
// on the view manager (read-only, loading on first read), the screens'
// members, the root's ExchangeLoading with its callback type, and
// ImageUtility's constructor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scripting/bindings/Wraps.h"
#include "views/LoadingView.h"
#include "views/StoryLoading.h"
#include "views/ViewsFixture.h"

namespace {

using namespace TesselFrameWork;

// Reads a file below the content folder of TESSEL_SOURCE_DIR, or of the working directory when
// that variable is unset. A file that cannot be opened gives an empty string rather than an error,
// so a wrong path only shows up later, when the text is used.
std::string ContentFile(const std::string& relative) {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "content" / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LoadingBindingsTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        InstallScriptBindings();
        ViewsFixture::SetUp();
        Run("gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance");
        Run("vm = gc.mViewManager");
    }
    void AddTemplates() override {
        AddFile("Art", "InsideGameWindowView", "UI_StoryLoading.prefab",
                ContentFile("Art/InsideGameWindowView/UI_StoryLoading.prefab"));
    }
    // Gives the error message of a chunk, or an empty string when it ran without one. Comparing
    // with "" therefore tells failure from success.
    std::string ErrorOf(const std::string& code) {
        auto status = host->Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    // The value travels through the script global __result and comes back as tostring wrote it, so
    // tests compare with "true", "nil" or "1" and not with typed values.
    std::string Eval(const std::string& expression) {
        Run("__result = tostring(" + expression + ")");
        lua_State* L = host->Lua()->L();
        lua_getglobal(L, "__result");
        // Copied before the pop, since Lua may free the characters once the value has left the
        // stack.
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
};

TEST_F(LoadingBindingsTest, TheHoldersLoadOnFirstReadAndCannotBeAssigned) {
    EXPECT_FALSE(views->storyLoading);
    EXPECT_EQ(Eval("vm.mStoryLoading ~= nil"), "true") << "reading it loads the screen";
    EXPECT_TRUE(views->storyLoading);
    EXPECT_EQ(Eval("vm.mStoryLoading.targetSlider ~= nil"), "true");
    EXPECT_NE(ErrorOf("vm.mStoryLoading = nil"), "");
    EXPECT_NE(ErrorOf("vm.mLoadingView = nil"), "");
    // Must come before the next read of mLoadingView, which fills this field. The refused
    // assignment above has not loaded the screen either.
    EXPECT_EQ(Eval("vm.loadingView"), "nil") << "the plain field does not load";
    EXPECT_EQ(Eval("vm.mLoadingView ~= nil"), "true") << "the start scene's panel";
    EXPECT_EQ(Eval("vm.loadingView == vm.mLoadingView"), "true");
    Run(R"(
        local story = vm.mStoryLoading
        story:StartLoading()
        story:AddProgress(0.25)
        story:AddLoopTips("tip")
        story:SetFinishedCallback(function() storyDone = true end)
        story:Show()
    )");
    Step(3);
    // After three frames the display stands at 0.15, still short of the 0.25 added: it moves
    // towards the target over several frames instead of jumping.
    EXPECT_NEAR(views->storyLoading->displayProgress, 0.15f, 1e-5);
    EXPECT_EQ(Eval("vm.mStoryLoading.isShow"), "true");
}

// Without its start effect the start screen still ends and calls the finish.
TEST_F(LoadingBindingsTest, TheStartScreenRunsFromScripts) {
    // The callback counts its calls, so a finish that ran twice would read "2" and fail the check
    // below.
    Run(R"(
        local view = vm.mLoadingView
        view:Show()
        view:Setting(function() finished = (finished or 0) + 1 end, 1)
        view:AddSlider(0.2)
        view:UpdateSlider(1)
    )");
    // Stops at the first frame that sees the finish; the limit of 30 frames keeps a screen that
    // never ends from hanging the test.
    for (int i = 0; i < 30 && Eval("finished") != "1"; ++i)
        Step();
    EXPECT_EQ(Eval("finished"), "1");
}

TEST_F(LoadingBindingsTest, ExchangeLoadingHandsTheScreenToItsCallback) {
    Run("gc:ExchangeLoading(function(view) handed = view end)");
    Step();
    // The nil check is needed because two nils compare equal, which would pass even if the
    // callback had never run.
    EXPECT_EQ(Eval("handed ~= nil and handed == vm.loadingView"), "true");
}

TEST_F(LoadingBindingsTest, ImageUtilityIsStaticWithAnEmptyConstructor) {
    EXPECT_EQ(Eval("ImageUtility.New() ~= nil"), "true");
    // rfind with position 0 matches only at the start, so this checks how the message begins and
    // leaves its tail free.
    EXPECT_EQ(ErrorOf("ImageUtility.New(1)").rfind("invalid arguments to ctor method: ImageUtility.New", 0),
              0u);
    Run("ImageUtility.ClearImageElement() ImageUtility.DeleteImageElement(3)");
}

}  // namespace
