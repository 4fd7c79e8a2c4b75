// HttpTool from scripts: requests to the local server with script callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "core/script/LuaManager.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {
namespace {

// Drives the Lua side of HttpTool against the local test server and checks both ends: what the
// script callbacks received and what the server recorded. Snippets run in a VM opened anew for
// each test, and callbacks append strings to the Lua global `got`. Tests step until enough entries
// have arrived, sort them because replies may finish in any order, then compare them with the
// server's requests.
class HttpToolBindingTest : public TesselTest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        InstallScriptBindings();
        host.OpenLuaVM(true, false);
        // These globals need the open VM. `err` concatenates all three arguments, so a nil among
        // them would raise a Lua error instead of adding an entry.
        Run("H = TesselFrameWork.HttpTool\n"
            "got = {}\n"
            "function ok(text) got[#got + 1] = 'ok ' .. text end\n"
            "function err(code, message, json) got[#got + 1] = 'err ' .. code .. ' ' .. message .. ' ' .. "
            "json end\n");
    }
    void TearDown() override {
        host.Dispose();
        NetFixture::TearDown();
    }
    void Run(const std::string& code) {
        // A fatal assertion leaves only Run, so the calling test carries on after a failed
        // snippet.
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        ASSERT_TRUE(status) << status.message;
    }
    // Empty when the snippet succeeds, so a search for the expected message then fails too.
    std::string ErrorOf(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    // Redefines the global `__eval` on each call; `tostring` means numbers and booleans are
    // compared as text, such as "3" or "true".
    std::string Eval(const std::string& expression) {
        Run("function __eval() return tostring(" + expression + ") end");
        return host.InvokeFunction<std::string>("__eval");
    }

    LuaManager host;
};

TEST_F(HttpToolBindingTest, NewGetAndNewPostCallScriptFunctionsBack) {
    Run("H.NewGet('/batch/init/', System.Action_string(ok), System.Action_int_string_string(err), false, "
        "false,"
        " {story = 7, tags = {'a', 'b'}})\n"
        "H.NewPost('/check_version/', System.Action_string(ok), System.Action_int_string_string(err), false, "
        "false,"
        " '{\"branch\":\"main\"}', 'token', 0, true, true)");
    // Set for this path alone, so the two requests already started keep their normal replies.
    server->SetFailure("/api/v1/user/feedback/", TesselDev::Failure::NotJson);
    // Bare Lua functions are passed here, where the calls above wrap them in System.Action types.
    Run("H.NewPost('/user/feedback/', ok, err, false, false)");
    ASSERT_TRUE(StepUntil([&] { return Eval("#got") == "3"; }));
    Run("table.sort(got)");
    // "err" sorts before "ok". The two spaces surround an empty message: code -2, no message, then
    // the raw body.
    EXPECT_EQ(Eval("got[1]"), "err -2  <html><body><h1>502 Bad Gateway</h1></body></html>");
    EXPECT_EQ(Eval("got[2]:sub(1, 13)"), "ok {\"code\":0,");
    EXPECT_EQ(Eval("got[3]:sub(1, 13)"), "ok {\"code\":0,");
    const auto get = server->RequestsTo("/api/v1/batch/init/");
    ASSERT_EQ(get.size(), 1u);
    EXPECT_TRUE(get[0].signOk) << get[0].signProblem;
    // The Lua array becomes one `tags[]` parameter per element.
    EXPECT_EQ(get[0].params.count("tags[]"), 2u);
    EXPECT_EQ(get[0].params.find("story")->second, "7");
    const auto post = server->RequestsTo("/api/v1/check_version/");
    ASSERT_EQ(post.size(), 1u);
    EXPECT_EQ(post[0].Header("Authorization"), "token");
    EXPECT_TRUE(post[0].signOk) << post[0].signProblem;
}

TEST_F(HttpToolBindingTest, ArgumentCountsDefaultsAndTheTrafficSwitch) {
    // Four arguments are too few and twelve too many; the calls with five below are accepted.
    EXPECT_NE(ErrorOf("H.NewGet('/batch/init/', ok, err, false)")
                  .find("invalid arguments to method: TesselFrameWork.HttpTool.NewGet"),
              std::string::npos);
    EXPECT_NE(ErrorOf("H.NewGet('/a/', ok, err, false, false, nil, nil, 0, true, nil, false, 1)")
                  .find("invalid arguments to method: TesselFrameWork.HttpTool.NewGet"),
              std::string::npos);
    Run("H.Get('/batch/init/', ok, err, false, false)\n"
        "H.Post('/batch/init/', ok, err, false, false)\n"
        "H.open = false\n"
        "H.NewGet('/batch/init/', ok, err, false, false)\n"
        "closed = tostring(H.open)\n"
        "H.open = true");
    // No callback is expected, so there is no condition to wait for, only a fixed amount of
    // stepping.
    Step(5);
    EXPECT_EQ(Eval("closed"), "false");
    EXPECT_EQ(Eval("#got"), "0");
    EXPECT_TRUE(server->Requests().empty());

    // Keys come out sorted, and the array repeats plain `a` without brackets.
    EXPECT_EQ(Eval("H.GetIntegralURL('/x/', {b = 2, a = {1, 2}}, false)"),
              server->BaseUrl() + "/api/v1/x/?a=1&a=2&b=2");
    EXPECT_EQ(Eval("H.GetRequestHeaders(nil, 'application/json', 't', false).Authorization"), "t");
    EXPECT_EQ(Eval("#H.GetFeedbackRequestHeader({}, '').sign"), "64");
    EXPECT_EQ(Eval("H.IsNumeric(5)"), "true");
    // The check goes by Lua type, so a numeric string does not count.
    EXPECT_EQ(Eval("H.IsNumeric('5')"), "false");
    EXPECT_EQ(Eval("H.CheckCloseCircleView()"), "true");
}

TEST_F(HttpToolBindingTest, UploadsTakeTheirFilesAsTables) {
    Run("function uerr(code, message) got[#got + 1] = 'uerr ' .. code end\n"
        "H.Upload('/upload/oss/', ok, uerr, false, false, {['a.png'] = 'xyz'}, {story = 1})\n"
        "H.UploadFiles('/upload/oss/', ok, uerr, false, false, {{param_name = 'pics[]', files = {['b.png'] = "
        "'q'}}})\n"
        "H.NewUploadFiles('/upload/oss/', ok, uerr, false, false, {{param_name = 'pics[]', files = "
        "{['c.png'] = 'r'}}})");
    // Type 7 raises an error and adds no entry, leaving three uploads to wait for.
    EXPECT_NE(ErrorOf("H.NewUpload({['d.png'] = 'x'}, 7, nil, ok, nil, nil)").find("not an upload type"),
              std::string::npos);
    ASSERT_TRUE(StepUntil([&] { return Eval("#got") == "3"; }));
    Run("table.sort(got)");
    // After sorting, matching first and last entries imply the middle one shares the prefix.
    EXPECT_EQ(Eval("got[1]:sub(1, 13)"), "ok {\"code\":0,");
    EXPECT_EQ(Eval("got[3]:sub(1, 13)"), "ok {\"code\":0,");
    std::vector<std::string> names;
    for (const auto& request : server->RequestsTo("/api/v1/upload/oss/")) {
        EXPECT_TRUE(request.signOk) << request.signProblem;
        for (const auto& part : request.form)
            if (!part.fileName.empty())
                names.push_back(part.name + " " + part.fileName);
    }
    std::sort(names.begin(), names.end());
    // Upload names its part `files[]` by itself; the other two use the given `param_name`.
    EXPECT_EQ(names, (std::vector<std::string>{"files[] a.png", "pics[] b.png", "pics[] c.png"}));
}

}  // namespace
}  // namespace TesselFrameWork
