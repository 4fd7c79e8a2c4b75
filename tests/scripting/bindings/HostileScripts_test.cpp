// Scripts that try to break the runtime: nil and released objects, finalisers
// called by hand, raising finalisers, deep recursion, failing delayed calls,
// precompiled chunks. Every case ends as a script error, never a crash, and
// errors are reported only where the host's own calls meet them.
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BindingFixture.h"
#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "platform/app/Application.h"
#include "platform/binding/Errors.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/MainThreadHandOver.h"
#include "scripting/registry/DelegateFactory.h"
#include "support/RecordingViews.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;
using Engine::Binding::Messages::kNilSelf;

// Counts the server reports (the view manager's error route) and the engine's
// log lines of one type.
class CountingRoute : public RecordingViews {
  public:
    void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType, CrashType, bool,
                                     const std::string&, const std::function<void()>&, const std::string&,
                                     const std::function<void()>&) override {
        reports.push_back(content);
    }
    std::vector<std::string> reports;
};

class HostileScriptTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        host.SetViewManager(&route);
        listener = Engine::Logger::Instance().Subscribe(
            [this](const std::string& message, const std::string&, Engine::LogType type) {
                if (type == Engine::LogType::Exception) {
                    std::lock_guard lock(mutex);
                    exceptions.emplace_back(message);
                }
            });
    }
    void TearDown() override {
        Engine::Logger::Instance().Unsubscribe(listener);
        BindingFixture::TearDown();
    }
    void MakeRoot() {
        Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        Run("gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance");
    }
    std::vector<std::string> Exceptions() {
        std::lock_guard lock(mutex);
        return exceptions;
    }
    int StackHeight() { return lua_gettop(host.Lua()->L()); }

    CountingRoute route;
    int listener = 0;
    std::mutex mutex;
    std::vector<std::string> exceptions;
};

TEST_F(HostileScriptTest, NilOrReleasedObjectsFailAsMethodCallsOnNil) {
    MakeRoot();
    // Members bound through free functions taking the object first, and the
    // member-pointer control case.
    const char* calls[] = {
        "TesselFrameWork.ThreadHandle.GetEvtCountByName(nil, 'x')",
        "TesselFrameWork.ThreadHandle.AddEventHandle(nil, nil, nil)",
        "TesselFrameWork.ThreadHandle.GetEvtCount(nil)",
        "TesselFrameWork.FSM.Run(nil, nil)",
        "TesselFrameWork.FSM.AddNodeState(nil, 'x')",
        "TesselFrameWork.NodeState.AddState(nil, 'x')",
        "TesselFrameWork.State_Element_TesselFrameWork_State.AddTransition(nil, nil, nil)",
        "TesselFrameWork.LuaManager.OpenLuaVM(nil)",
        "TesselFrameWork.LuaManager.CallFunction(nil, 'print')",
        "TesselFrameWork.LuaManager.RequireLanguage(nil, 'Language/x.lua')",
        "TesselFrameWork.MultiThread.AddTask(nil, function() end)",
        "TesselFrameWork.RegenerantMono.Clone(nil)",
        "TesselFrameWork.RegenerantBaseMono_TesselFrameWork_RegenerantMono.Hide(nil)",
        "TesselFrameWork.GameCenter.QuitGame(nil)",
        "local s = TesselFrameWork.Singleton_TesselFrameWork_MessageHandle.Instance\n"
        "debug.getmetatable(s).__gc(s)\ns:GetEvtCountByName('x')",
    };
    for (const char* call : calls)
        EXPECT_NE(ErrorOf(call).find(kNilSelf), std::string::npos) << call << "\n" << ErrorOf(call);
    EXPECT_FALSE(Engine::Application::IsQuitting()) << "QuitGame(nil) must not quit";

    // Every function of every class, given nil and junk first: script errors
    // or results, nothing else (the sanitizers watch this sweep).
    Run(R"(
        local skip = {QuitGame = true, Dispos = true, Dispose = true, Update = true}
        local calls = 0
        for cname, cls in pairs(TesselFrameWork) do
          if type(cls) == 'table' then
            for fname, f in pairs(cls) do
              if type(f) == 'function' and not skip[fname] then
                for _, first in ipairs({false, 1, 'x', {}}) do
                  for n = 0, 3 do
                    local args = {first, nil, 'x', 2}
                    pcall(f, first == false and nil or first, unpack(args, 2, 1 + n))
                    calls = calls + 1
                  end
                end
              end
            end
          end
        end
        assert(calls > 500, calls)
    )");
}

TEST_F(HostileScriptTest, BoxesFinalisedByHandRaiseInsteadOfCrashing) {
    EXPECT_NE(ErrorOf("local _, box = debug.getupvalue(TesselFrameWork.FSM.New, 1)\n"
                      "assert(getmetatable(box) == false, 'the box metatable is hidden')\n"
                      "debug.getmetatable(box).__gc(box)\n"
                      "TesselFrameWork.FSM.New('x')")
                  .find("released"),
              std::string::npos);
    // A callback handle finalised by hand from inside its own call finishes the call.
    Run("local h; h = System.Action(function() debug.getmetatable(h).__gc(h); x = 1 end)\n"
        "h(); assert(x == 1)\n"
        "local ok, e = pcall(h); assert(not ok and e:find('released'), e)");
    // Every finaliser in the registry called by hand: the class records stay.
    Run(R"(
        for _, v in pairs(debug.getregistry()) do
          local mt = type(v) == 'userdata' and debug.getmetatable(v)
          if mt and type(mt) == 'table' and rawget(mt, '__gc') then pcall(rawget(mt, '__gc'), v) end
        end
        local h = TesselFrameWork.ThreadHandle.New()
        assert(h:GetEvtCount() == 0)
        assert(tostring(h):find('TesselFrameWork.ThreadHandle'))
    )");
}

TEST_F(HostileScriptTest, FinaliserErrorsDuringPushesStayWithTheirCallAndLeaveTheStack) {
    MakeRoot();
    Run(R"(
        beats, delayed, invoked, making = 0, 0, 0, true
        local function garbage()
          if not making then return end
          for i = 1, 20 do getmetatable(newproxy(true)).__gc = function() error('finalizer error') end end
        end
        Looper.Update = Looper.Update + function() beats = beats + 1; garbage() end
        gc:AddDelayMainFrameEvent('tick', 1, true, function() delayed = delayed + 1; garbage() end)
        function invoke(text) invoked = invoked + 1; garbage(); return #text end
    )");
    const int height = StackHeight();
    constexpr int kFrames = 6000;
    int foreign = 0, invokeFailed = 0, otherErrors = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        Step();
        try {
            host.InvokeFunction<int>("invoke", std::string("abc"));
        } catch (const Engine::Binding::ScriptException& e) {
            ++invokeFailed;
            otherErrors += std::string(e.what()).find("finalizer error") == std::string::npos ? 1 : 0;
        } catch (...) {
            ++foreign;
        }
    }
    EXPECT_EQ(otherErrors, 0);
    EXPECT_EQ(StackHeight(), height);
    EXPECT_EQ(foreign, 0) << "only script exceptions leave the host";
    // No more such garbage: collect what is left until no finaliser raises
    // (any chunk may meet one of them).
    // How many finalisers are still pending grows with the state's heap (the
    // collector's pause is relative to it), so the bound is generous.
    auto settle = [this](const char* code) {
        for (int i = 0; i < 20000; ++i)
            if (host.Runtime()->DoBuffer(code, "=settle", false))
                return true;
        return false;
    };
    ASSERT_TRUE(settle("making = false"));
    ASSERT_TRUE(settle("collectgarbage(); collectgarbage()"));
    // A call fails only by the finaliser error that surfaced in it: each
    // handler ran unless its own call failed.
    int failed = 0;
    for (const std::string& line : Exceptions()) {
        EXPECT_EQ(line.find("unknown exception"), std::string::npos) << line;
        failed += line.find("finalizer error") != std::string::npos ? 1 : 0;
    }
    const int beats = std::stoi(Eval("beats"));
    const int delayed = std::stoi(Eval("delayed"));
    EXPECT_GE(beats + delayed + failed, 2 * kFrames);
    EXPECT_GT(beats, kFrames / 2);
    EXPECT_GT(delayed, kFrames / 2);
    EXPECT_GE(std::stoi(Eval("invoked")) + invokeFailed, kFrames);
}

// Runs `body` on a thread of its own with a stack of `megabytes` (1 MB, as
// phone main threads have, by default); the test's thread waits for it.
// Callbacks fire on that thread only while it counts as the script thread.
template <class Body>
void OnStack(Body body, size_t megabytes = 1) {
    struct Call {
        Body* body;
        static void* Run(void* self) {
            DelegateFactory::Register();  // this thread now runs the scripts
            (*static_cast<Call*>(self)->body)();
            return nullptr;
        }
    } call{&body};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, megabytes << 20), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &Call::Run, &call), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    DelegateFactory::Register();
}

TEST_F(HostileScriptTest, RecursionThroughTheFrameworkEndsInACatchableError) {
    struct Case {
        const char* name;
        const char* script;  // defines recurse(n): n levels deep, or an error
    };
    const Case cases[] = {
        {"callback handle",
         "function recurse(n) local h; h = System.Action(function() "
         "depth = depth + 1; if depth < n then h() end end); h() end"},
        {"coroutine start",
         "function recurse(n) local function f() depth = depth + 1; "
         "if depth < n then StartCoroutine(f) end end; f() end"},
        {"host call",
         "function step() depth = depth + 1; if depth < limit then host:CallFunction('step') end end\n"
         "function recurse(n) limit = n; step() end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.script);
        if (std::string(c.name) == "host call") {
            Engine::Binding::PushObject(host.Lua()->L(), &host);
            lua_setglobal(host.Lua()->L(), "host");
        }
        std::string shallow, deep;
        OnStack([&] {
            shallow = ErrorOf("depth = 0; recurse(100); assert(depth == 100, depth)");
            deep = ErrorOf(
                "depth = 0; local ok, e = pcall(recurse, 100000)\n"
                "assert(not ok); caught = e; error(e, 0)");
        });
        EXPECT_EQ(shallow, "") << "100 levels run and return";
        EXPECT_NE(deep.find("stack overflow"), std::string::npos) << deep;
        EXPECT_EQ(Eval("type(caught)"), "string") << "the script caught it";
    }
    // The interpreter's own re-entry: coroutines resumed inside coroutines
    // count as nested calls too (library callbacks such as gsub's end at the
    // interpreter's limit on the client's script thread: the client's test).
    std::string resumed, wrapped;
    OnStack([&] {
        resumed = Eval(
            "(function() local function f() return coroutine.resume(coroutine.create(f)) end\n"
            "local r = {f()}; return r[#r] end)()");
        wrapped = ErrorOf("local function g() coroutine.wrap(g)() end; g()");
    });
    EXPECT_NE(resumed.find("stack overflow"), std::string::npos) << resumed;
    EXPECT_NE(wrapped.find("stack overflow"), std::string::npos) << wrapped;
}

TEST_F(HostileScriptTest, AScriptResumeTakesTheCoroutineOffItsEngineWait) {
    Run("x = nil\nco = StartCoroutine(function() Yield(2); coroutine.yield(); x = 1 end)\n"
        "assert(coroutine.resume(co))");
    Step(4);
    EXPECT_EQ(Eval("x"), "nil") << "the engine resumed a coroutine the script had resumed";
    Run("assert(coroutine.resume(co))");
    EXPECT_EQ(Eval("x"), "1");
}

TEST_F(HostileScriptTest, AFailingDelayedCallDoesNotStopTheFrame) {
    MakeRoot();
    bool queued = false;
    Run(R"(
        fired = {}
        gc:AddDelayMainFrameEvent('tick', 1, true, function() error('tick fails') end)
        gc:AddDelayMainFrameEvent('once', 2, false, function() error('once fails') end)
        gc:AddDelayMainFrameEvent('quit', 4, false, function() fired[#fired + 1] = 'quit' end)
    )");
    Step();
    LoomSingleton::_QueueOnMainThread([&] { queued = true; });
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_TRUE(queued) << "the main-thread queue runs after a failing pass";
    EXPECT_EQ(Eval("table.concat(fired, ',')"), "quit");
    const auto lines = Exceptions();
    int ticks = 0, onces = 0;
    for (const std::string& line : lines) {
        ticks += line.find("tick fails") != std::string::npos ? 1 : 0;
        onces += line.find("once fails") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(ticks, 6) << "one log line per failure";
    EXPECT_EQ(onces, 1) << "a failing one-shot fires once";
    EXPECT_TRUE(route.reports.empty()) << "the scheduler only logs";
    EXPECT_EQ(Eval("gc.mPoolManager ~= nil"), "true");
}

TEST_F(HostileScriptTest, ErrorsAreReportedOnceWhereTheHostMeetsThem) {
    MakeRoot();
    // A callback error caught by the script: no report.
    Run("ok = pcall(System.Func_bool(function() error('caught by the script') end))");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_TRUE(route.reports.empty());
    // An uncaught error two handle calls deep in a delayed call: logged once, no report.
    Run("local inner = System.Action(function() error('inner failure') end)\n"
        "local middle = System.Action(function() inner() end)\n"
        "gc:AddDelayMainFrameEvent('outer', 1, false, function() middle() end)");
    Step(2);
    int logged = 0;
    for (const std::string& line : Exceptions())
        logged += line.find("inner failure") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(route.reports.empty());
    // An error thrown through the host's CallFunction, also from inside a host call: one report.
    Run("function fails() error('through the host') end\n"
        "function outer() host:CallFunction('fails') end");
    Engine::Binding::PushObject(host.Lua()->L(), &host);
    lua_setglobal(host.Lua()->L(), "host");
    EXPECT_THROW(host.CallFunction("outer"), Engine::Binding::ScriptException);
    ASSERT_EQ(route.reports.size(), 1u);
    EXPECT_NE(route.reports[0].find("through the host"), std::string::npos);
}

TEST_F(HostileScriptTest, ArgumentArraysKeepEveryValue) {
    MakeRoot();
    Run(R"(
        got = {}
        Mod = {Keep = function(...) got = {n = select('#', ...), ...} end}
        cb = System.Action(function() end)
        big = int64.new(5)
        co = coroutine.create(function() end)
        vec = Engine.Vector3.New(1, 2, 3)
    )");
    Engine::Binding::PushObject(host.Lua()->L(), &host);
    lua_setglobal(host.Lua()->L(), "host");
    Run("host:CallFunction('Mod.Keep', cb, big, co, gc, Looper.Update, vec)\n"
        "assert(got.n == 6, got.n)\n"
        "assert(rawequal(got[1], cb), 'callback handle')\n"
        "assert(got[2] == big and tostring(got[2]) == '5', 'int64')\n"
        "assert(rawequal(got[3], co), 'coroutine ' .. tostring(got[3]) .. ' ' .. tostring(co))\n"
        "assert(got[4] == gc, 'object handle')\n"
        "assert(got[5] ~= nil, 'event token')\n"
        "assert(got[6].x == 1 and got[6].z == 3, 'vector value')");
}

TEST_F(HostileScriptTest, CombinedCallbacksHandedToBackgroundWorkRunOnTheMainThread) {
    MakeRoot();
    Run(R"(
        ran = {}
        local function note(x) return function() ran[#ran + 1] = x end end
        combined = System.Action(note('a')) + note('b') + System.Action(note('c'))
    )");
    lua_State* L = host.Lua()->L();
    lua_getglobal(L, "combined");
    auto task = RunOnMainThread(Engine::Binding::Convert<std::function<void()>>::Check(L, -1));
    lua_pop(L, 1);
    std::thread worker([&] { task(); });  // what the worker does with it
    worker.join();
    EXPECT_EQ(Eval("#ran"), "0");
    Step();
    EXPECT_EQ(Eval("table.concat(ran, ',')"), "a,b,c") << "on the main thread, entry by entry, in order";
}

TEST_F(HostileScriptTest, CallbacksPassDestroyedEngineObjectsAsNil) {
    Run("function seen(go) got = go == nil and 'nil' or 'object'; kept = kept or go end");
    lua_getglobal(host.Lua()->L(), "seen");
    ScriptDelegate<void(Engine::GameObject*)> callback(
        Engine::Binding::ScriptFunction::FromStack(host.Lua()->L(), -1), {}, false);
    lua_pop(host.Lua()->L(), 1);
    Engine::GameObject* object = Engine::GameObject::Create("probe");
    callback.Call(object);
    EXPECT_EQ(Eval("got"), "object");
    Engine::Object::Destroy(object);
    Step();  // destroyed; the script's handle keeps its memory
    callback.Call(object);
    EXPECT_EQ(Eval("got"), "nil");
}

TEST_F(HostileScriptTest, MessagesUseQualifiedNames) {
    MakeRoot();
    Run("sched = TesselFrameWork.Singleton_TesselFrameWork_MessageHandle.Instance\n"
        "msg = gc:AddDelayMainFrameEvent('x', 5, false, function() end)");
    EXPECT_NE(Eval("msg").find("TesselFrameWork."), std::string::npos) << Eval("msg");
    const std::string wrongType = ErrorOf("sched:AddGlobalEventHandle(5)");
    EXPECT_NE(wrongType.find("(TesselFrameWork.IMessage expected, got number)"), std::string::npos)
        << wrongType;
    const std::string wrongObject = ErrorOf("TesselFrameWork.PoolManager.New(gc.go)");
    EXPECT_NE(wrongObject.find("Engine.Transform expected, got Engine.GameObject"), std::string::npos)
        << wrongObject;
    for (const std::string& text : {Eval("msg"), wrongType, wrongObject})
        EXPECT_EQ(text.find("N15TesselFrameWork"), std::string::npos) << text;
    // The root's pool manager may be replaced.
    Run("local pm = TesselFrameWork.PoolManager.New(gc.trans)\ngc.mPoolManager = pm\n"
        "assert(gc.mPoolManager == pm)");
}

TEST_F(HostileScriptTest, PrecompiledChunksAreRefusedAndInterpreterExtensionsAreNotReachable) {
    // What the host runs by name or as bytes loads as source text only.
    const std::string refused = "precompiled chunks are refused";
    Run("dumped = string.dump(function() return 1 end)");
    const std::string bytes = Eval("dumped");
    try {
        host.RunBytes(bytes, "Language/x.lua");
        ADD_FAILURE() << "a precompiled chunk ran";
    } catch (const Engine::Binding::ScriptException& e) {
        EXPECT_NE(std::string(e.what()).find(refused), std::string::npos) << e.what();
    }
    EXPECT_NE(host.Runtime()->DoBuffer(bytes, "=bytes", false).message.find(refused), std::string::npos);
    // The standard libraries stay; ffi and jit are gone.
    Run("assert(io and os and debug and package and string.dump and loadstring)\n"
        "assert(jit == nil)\n"
        "assert(not pcall(require, 'ffi'))\n"
        "assert(not pcall(require, 'jit.util'))\n"
        "assert(package.loaded.jit == nil and package.preload.ffi == nil)");
}

}  // namespace
}  // namespace TesselTest
