// Calls from scripts into bound members: counts, forms, type tests, variables,
// constants, enumerations, out values and the messages of each failure.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "Samples.h"

namespace {
using BindingTest::FirstLine;

// One row of the table. The chunk runs straight after the shared prelude, so it can use T, gc and
// ns, and Eval keeps just its first result. A row that checks two results joins them itself:
// OutValue returns s .. ' ' .. tostring(n) and expects "md5:ab 2000000000000".
struct Case {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores; GoogleTest refuses other names.
    const char* name;
    // Rows that expect an assignment to fail have no return. If such an assignment went through,
    // the missing result would be filled with nil and the row would fail with "nil" against the
    // error text. Parentheses, as in `return (gc:EnumInt(2))`, keep the call from being a tail
    // call, so the error can still name the function.
    const char* code;      // a chunk ending in `return ...`
    // Compared as a whole string with no patterns. Numbers appear as tostring writes them, so 4.7
    // stored in an integer field is expected as "4" and a float 0.1 as "0.10000000149012".
    const char* expected;  // its result as text, or "error: " + the message's first line
};

// GoogleTest builds a new fixture for each row, and with it a new Lua state and runtime. A global
// or class table that one row changes is therefore gone before the next row runs.
class DispatchTest : public BindingTest::BindingFixture, public ::testing::WithParamInterface<Case> {
  protected:
    // Runs after the fixture's constructor, which has already put the runtime on the state.
    // Registration needs that order, because it is handed nothing but the lua_State.
    void SetUp() override { Samples::RegisterAll(L()); }
};

// Runs one row from start to end. For InstanceExtraArgument, gc:isHasDownload('yes', 1) passes gc,
// 'yes' and 1, so the count in the message is 3 and not 2: the object takes part in it.
TEST_P(DispatchTest, GivesTheResultOrTheMessage) {
    const Case& c = GetParam();
    // Joined to the row's code in a single chunk, since Lua locals end with the chunk that
    // declares them. The trailing "; " separates it from the row's first statement. A failure in
    // here would show up in every row.
    const std::string prelude =
        "local T = TesselFrameWork; local gc = T.GameCenter.New(); local ns = T.NodeState.New(); ";
    // Errors raised by the glue have a stack trace after the first newline, and FirstLine cuts it
    // off. A result without a newline passes through whole, so the same comparison serves values
    // and errors. The chunk is streamed to show which code failed.
    EXPECT_EQ(FirstLine(Eval(prelude + c.code)), c.expected) << c.code;
}

// Glue messages start with the text itself (no chunk position). Argument
// errors name the function as the call site does; a tail call has no name.
const Case kCases[] = {
    // One form: exact counts, the object counted.
    {"StaticStrayArgument", "return T.AppConfig.IsGM(nil)",
     "error: no overload for method takes '1' arguments"},
    {"StaticNoArgument", "return T.AppConfig.IsGM()", "true"},
    {"InstanceExtraArgument", "return gc:isHasDownload('yes', 1)",
     "error: no overload for method takes '3' arguments"},
    {"InstanceMissingArgument", "return gc:isHasDownload()",
     "error: no overload for method takes '1' arguments"},
    {"InstanceCall", "return gc:isHasDownload('yes')", "true"},
    {"NilObject", "return T.GameCenter.isHasDownload(nil, 'yes')",
     "error: attempt to call a method on a nil object"},
    {"WrongObject", "return (T.GameCenter.isHasDownload(ns, 'yes'))",
     "error: bad argument #1 to 'isHasDownload' (TesselFrameWork.GameCenter expected, got "
     "TesselFrameWork.NodeState)"},
    {"MemberFailure", "return gc:Fail()", "error: member failed"},
    {"MemberFailureWithLiveArguments", "return gc:FailWith(string.rep('long text ', 20), {1, 2, 3})",
     "error: failed with long 3"},
    // Forms told apart by count.
    {"OneFormByCount", "return T.AppConfig.CompareApkVersion('1.0')", "one:1.0"},
    {"TwoFormsByCount", "return T.AppConfig.CompareApkVersion('1.0', '2.0')", "two:1.0,2.0"},
    {"NoFormForZero", "return T.AppConfig.CompareApkVersion()",
     "error: invalid arguments to method: TesselFrameWork.AppConfig.CompareApkVersion"},
    {"NoFormForThree", "return T.AppConfig.CompareApkVersion('a', 'b', 'c')",
     "error: invalid arguments to method: TesselFrameWork.AppConfig.CompareApkVersion"},
    // Constructors and defaults.
    {"CtorDefault", "return T.FSMManager.New().name", "Game_FSM"},
    {"CtorGiven", "return T.FSMManager.New('Other').name", "Other"},
    {"CtorNoForm", "return T.FSMManager.New('a', 'b')",
     "error: invalid arguments to ctor method: TesselFrameWork.FSMManager.New"},
    {"DefaultFilled", "return ns:AddState()", "text:New State "},
    // Type tests where several forms fit: nil passes the text test first.
    {"NilPicksTextForm", "return ns:AddState(nil)", "text:"},
    {"TextForm", "return ns:AddState('Idle')", "text:Idle"},
    {"ObjectForm", "local s = T.State.New(); s.name = 'Run'; return ns:AddState(s)", "object:Run"},
    {"NoTestPasses", "return ns:AddState(5)",
     "error: invalid arguments to method: TesselFrameWork.NodeState.AddState"},
    // A plain function passes no callback test; a typed callback does.
    {"PlainFunctionFailsTests", "return T.HotUpdate.New():Check(function() end, true)",
     "error: invalid arguments to method: TesselFrameWork.HotUpdate.Check"},
    {"TypedCallbackPasses", "return T.HotUpdate.New():Check(T.Action(function() end), true)", "A:true"},
    {"NilCallbackPassesFirst", "return T.HotUpdate.New():Check(nil, false)", "A:false"},
    {"TextThenCallback", "return T.HotUpdate.New():Check('v', nil)", "B:v"},
    {"CountAloneAcceptsFunction", "return T.HotUpdate.New():Check(function() end)", "A:false"},
    {"FixedCountAcceptsFunction", "return gc:Callback(function() end)", "made"},
    {"FixedCountTypedCallback", "return gc:Callback(T.Action(function() end))", "typed"},
    {"FixedCountNilCallback", "return gc:Callback(nil)", "null"},
    {"FixedCountRefusesNumber", "return (gc:Callback(3))",
     "error: bad argument #2 to 'Callback' (TesselFrameWork.FakeCallback expected, got number)"},
    // Variables.
    {"FieldReadWrite", "local r = T.ResManager.New(); r.loads = 4.7; return r.loads", "4"},
    {"ObjectField", "local r = T.ResManager.New(); gc.mResManager = r; return gc.mResManager == r", "true"},
    {"ObjectFieldNil", "gc.mResManager = T.ResManager.New(); gc.mResManager = nil; return gc.mResManager",
     "nil"},
    {"ObjectFieldWrongType", "gc.mResManager = 'text'",
     "error: bad argument #2 to 'mResManager' (TesselFrameWork.ResManager expected, got string)"},
    {"GetterOnNil", "return T.GameCenter.mResManager", "error: attempt to index mResManager on a nil value"},
    {"ReadOnlyProperty", "gc.ResManagerProperty = nil",
     "error: 'TesselFrameWork.GameCenter.ResManagerProperty' is read-only"},
    {"ConstFieldReadOnly", "gc.kind = 'x'", "error: 'TesselFrameWork.GameCenter.kind' is read-only"},
    {"ConstFieldRead", "return gc.kind", "root"},
    {"WriteOnlyProperty", "gc.Flag = true; return gc.flag", "true"},
    {"WriteOnlyRead", "return gc.Flag", "error: 'TesselFrameWork.GameCenter.Flag' is write-only"},
    {"UnknownWrite", "gc.nothing = 1",
     "error: field or property 'nothing' does not exist in 'TesselFrameWork.GameCenter'"},
    {"UnknownRead", "return gc.nothing", "nil"},
    {"BoolFieldRefusesNumber", "gc.flag = 1",
     "error: bad argument #2 to 'flag' (boolean expected, got number)"},
    {"StaticVariable", "T.AppConfig.useLZip = true; return T.AppConfig.useLZip", "true"},
    {"StaticWriteOnly", "return T.AppConfig.serverConnectTicks",
     "error: 'TesselFrameWork.AppConfig.serverConnectTicks' is write-only"},
    {"Constant", "return T.AppConfig.apkVersionCode", "2022073004"},
    {"ConstantReadOnly", "T.AppConfig.apkVersionCode = 1",
     "error: 'TesselFrameWork.AppConfig.apkVersionCode' is read-only"},
    // Value types: setters change the handle's own copy.
    {"ValueSetterInPlace",
     "local c = T.TransCondition.New(); c.from = 3; c.label = 'L'; return gc:TakeCondition(c)", "L:3"},
    {"ValueNewIgnoresArguments", "return T.TransCondition.New(1, 2, 3).from", "0"},
    {"ValueSingleWeight", "local c = T.TransCondition.New(); c.weight = 0.1; return c.weight",
     "0.10000000149012"},
    // Enumerations.
    {"EnumIntToEnumTruncates",
     "local E = T.ViewManager.ChangeType; return E.IntToEnum(2.9) == E.IntToEnum(2)", "true"},
    {"EnumNamedIsInterned", "local E = T.ViewManager.ChangeType; return E.IntToEnum(2) == E.Pop", "true"},
    {"EnumUnnamedValue", "return tostring(T.ViewManager.ChangeType.IntToEnum(7))", "7"},
    {"EnumText", "return tostring(T.ViewManager.ChangeType.Push)", "Push"},
    {"EnumNonNumberIsZero", "return T.ViewManager.ChangeType.IntToEnum('x') == T.ViewManager.ChangeType.None",
     "true"},
    {"EnumArgument", "return gc:Next(T.ViewManager.ChangeType.Push) == T.ViewManager.ChangeType.Pop", "true"},
    {"EnumRefusesNumber", "return (gc:EnumInt(2))",
     "error: bad argument #2 to 'EnumInt' (TesselFrameWork.ViewManager.ChangeType expected, got number)"},
    {"EnumRefusesNil", "return (gc:EnumInt(nil))",
     "error: bad argument #2 to 'EnumInt' (TesselFrameWork.ViewManager.ChangeType expected, got nil)"},
    {"EnumReadOnly", "T.ViewManager.ChangeType.Pop = 1",
     "error: 'TesselFrameWork.ViewManager.ChangeType.Pop' is read-only"},
    // Out and by-reference values follow the result.
    {"OutValue", "local s, n = T.MD5Tool._ComputeMD5('ab', nil); return s .. ' ' .. tostring(n)",
     "md5:ab 2000000000000"},
    {"OutValueIsInt64", "local _, n = T.MD5Tool._ComputeMD5('ab', nil); return n == int64.new(2000000000000)",
     "true"},
    {"OutPlaceholderCounted", "return T.MD5Tool._ComputeMD5('ab')",
     "error: no overload for method takes '1' arguments"},
    {"ByReference", "return T.MD5Tool.Bump(41)", "42"},
    // Parameter arrays take the rest, none included.
    {"ParamArrayNone", "return gc:Count('f')", "f:0"},
    {"ParamArrayKinds", "return gc:Count('f', nil, true, 1, 's', {}, print, gc)", "f:7,0,1,2,3,4,5,6"},
    // Arrays from sequences.
    {"ArrayFromTable", "return gc:Sum({1, 2, 3.9})", "6"},
    {"ArrayElementError", "return (gc:Sum({1, 'x'}))",
     "error: bad argument #3 to 'Sum' (number expected, got string)"},
    // Events: + adds, - removes the same function, plain assignment is refused.
    {"EventAddRemove",
     "local e = T.Emitter.New(); local f = function() end; e.OnFire = e.OnFire + f; e.OnFire = e.OnFire + f; "
     "e.OnFire = e.OnFire - f; return e:HandlerCount()",
     "1"},
    {"EventAddRemoveLeavesItAsBefore",
     "local e = T.Emitter.New(); local f = function() end; e.OnFire = e.OnFire + f; e.OnFire = e.OnFire - f; "
     "return e:HandlerCount()",
     "0"},
    {"EventNoOperation", "local e = T.Emitter.New(); e.OnFire = e.OnFire; return e:HandlerCount()", "0"},
    {"EventPlainAssignment", "local e = T.Emitter.New(); e.OnFire = function() end",
     "error: The event 'TesselFrameWork.Emitter.OnFire' can only appear on the left hand side of += or -= "
     "when "
     "used outside of the type 'TesselFrameWork.Emitter'"},
    {"EventTokenRefusesNumber", "local e = T.Emitter.New(); e.OnFire = e.OnFire + 1",
     "error: bad argument #2 to '__add' (TesselFrameWork.FakeCallback expected, got number)"},
    // Array results are array handles: Length, indexes from 0, ToTable.
    {"ArrayResult", "local a = gc:Range(3); return a.Length .. ' ' .. a[0] .. a[2] .. ' ' .. #a:ToTable()",
     "3 02 3"},
    {"ArrayHandleAsArgument", "local a = gc:Range(4); a[3] = 10; return gc:Sum(a)", "13"},
    {"ArrayIndexOutOfRange", "return gc:Range(2)[2]", "error: array index 2 out of range"},
    // Static libraries, hand-written glue and values of any kind.
    {"StaticLibrary", "return T.TimeTool.Add(2, 3)", "5"},
    {"StaticLibraryVariable", "return tostring(T.TimeTool.epoch)", "621355968000000000"},
    {"StaticLibraryReadOnly", "T.TimeTool.epoch = int64.new(1)",
     "error: 'TesselFrameWork.TimeTool.epoch' is read-only"},
    {"StaticLibraryHasNoNew", "return T.TimeTool.New", "nil"},
    {"HandWrittenGlue", "return T.TimeTool.Raw(1, 2, 3)", "3"},
    {"AnyValueKeepsObjects", "return rawequal(T.TimeTool.Echo(gc), gc)", "true"},
    {"AnyValueKeepsTables", "local t = {}; return rawequal(T.TimeTool.Echo(t), t)", "true"},
    {"AnyValueNumbersAndTexts",
     "return T.TimeTool.Echo(1.5) .. T.TimeTool.Echo('s') .. tostring(T.TimeTool.Echo(nil))", "1.5snil"},
    // Late base and inherited members.
    {"LateBaseMethod", "return T.Derived.New():BaseMethod()", "10"},
    {"LateBaseField", "return T.Derived.New().baseField", "12"},
    {"LateBaseStaticThroughDerived", "return T.Derived.StaticOnBase()", "11"},
    {"DerivedPassesAsBase", "return T.Base.BaseMethod(T.Derived.New())", "10"},
    {"BaseDoesNotPassAsDerived", "return (T.Derived.DerivedMethod(T.State.New()))",
     "error: bad argument #1 to 'DerivedMethod' (TesselFrameWork.Derived expected, got "
     "TesselFrameWork.State)"},
    // A result carries the object's actual class.
    {"ActualClass", "local a = T.Animal.TheDog(); return a:Fetch() .. a:Speak()", "ballwoof"},
    {"SameObjectSameHandle", "return rawequal(T.Animal.TheDog(), T.Animal.TheDog())", "true"},
};

// ValuesIn copies the rows, and the pointers in them refer to string literals, so they stay valid
// for the whole run. A row added to kCases becomes a test of its own with no other change.
INSTANTIATE_TEST_SUITE_P(Members, DispatchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Without this generator the tests would be numbered by position, and
                             // inserting a row would rename all that follow. With it a row is
                             // addressed as
                             // Members/DispatchTest.GivesTheResultOrTheMessage/OutValue, for
                             // instance in a filter.
                             return std::string(info.param.name);
                         });

// Holds the checks a table row cannot express: those that read beyond the first line of a message,
// or that run several chunks one after another in the same state.
class ErrorTraceTest : public BindingTest::BindingFixture {
  protected:
    // No prelude is added to the chunks here, so they reach the sample classes through the global
    // TesselFrameWork.
    void SetUp() override { Samples::RegisterAll(L()); }
};

// CompareApkVersion has forms for one and two arguments, so calling it with none raises the error
// from inside the glue, two script levels deep: the main chunk calls inner, and inner makes the
// call.
TEST_F(ErrorTraceTest, GlueErrorsCarryTheScriptStackTrace) {
    // The result goes through the local r before it is returned. Returning the call directly would
    // make it a tail call, which can remove inner's frame from the stack and so its name from the
    // trace.
    const std::string message =
        Run("local function inner() local r = TesselFrameWork.AppConfig.CompareApkVersion() return r end\n"
            "inner()");
    // Run returns the message as it is, so there is no "error: " in front as there is with Eval.
    EXPECT_EQ(FirstLine(message), "invalid arguments to method: TesselFrameWork.AppConfig.CompareApkVersion");
    // This is the heading that Lua's own traceback function writes above the list of frames.
    EXPECT_NE(message.find("stack traceback:"), std::string::npos);
    // The first line does not contain this word, and the chunk is named "=test", so the trace
    // shows that name and not the source text. A match therefore comes from the frame of the
    // function.
    EXPECT_NE(message.find("inner"), std::string::npos);
    // One trace only: the protected call does not add a second.
    EXPECT_EQ(message.find("stack traceback:"), message.rfind("stack traceback:"));
}

// A glue error has to be an ordinary Lua error: pcall in a script catches it, and the state stays
// usable for the next call.
TEST_F(ErrorTraceTest, ScriptsCatchGlueErrorsAndGoOn) {
    // IsGM has no parameters, so the 1 is a stray argument and pcall gives false with the message.
    // The caught message includes the trace, and the pattern keeps what comes before the first
    // newline. The doubled backslashes leave a \n escape for Lua to read.
    EXPECT_EQ(Eval("local ok, e = pcall(TesselFrameWork.AppConfig.IsGM, 1); "
                   "return tostring(ok) .. ' ' .. e:match('^[^\\n]*')"),
              "false no overload for method takes '1' arguments");
    // Runs in the same state as the caught error, so it would show a stack or call state that the
    // failure had left unbalanced.
    EXPECT_EQ(Eval("return TesselFrameWork.AppConfig.IsGM()"), "true");
}

TEST_F(ErrorTraceTest, FixedCountConversions) {
    // bool, int8 (wraps), uint16, int32 (toward zero), float (narrowed), double, text from a number.
    EXPECT_EQ(
        Eval("return TesselFrameWork.GameCenter.New():Describe(true, 130.7, 65537, -2.9, 0.1, 0.1, 12)"),
        "1|-126|1|-2|0.10000000149011612|0.10000000000000001|12");
    // The object is argument 1, so the first declared parameter is reported as #2. Just one
    // argument is wrong in this call, which leaves no doubt about which one the message means.
    EXPECT_EQ(FirstLine(Eval("return (TesselFrameWork.GameCenter.New():Describe(1, 1, 1, 1, 1, 1, 's'))")),
              "error: bad argument #2 to 'Describe' (boolean expected, got number)");
    // '1' is refused although Lua itself would convert such a string to a number: the parameter
    // asks for the type number, not for something convertible.
    EXPECT_EQ(
        FirstLine(Eval("return (TesselFrameWork.GameCenter.New():Describe(true, '1', 1, 1, 1, 1, 's'))")),
        "error: bad argument #3 to 'Describe' (number expected, got string)");
    // 1e12 does not fit in 32 bits and keeps its low 32 bits: 1e12 - 232 * 4294967296 =
    // 3567587328, which read as signed is -727379968. The nil given for the text is accepted and
    // adds nothing after the last bar.
    EXPECT_EQ(Eval("return TesselFrameWork.GameCenter.New():Describe(false, 0, 0, 1e12, 0, 0, nil)"),
              "0|0|0|-727379968|0|0|");
    // A Lua number is a double and holds whole numbers exactly only up to 2^53, and an int64
    // parameter does not take one, not even a small value such as 5.
    EXPECT_EQ(FirstLine(Eval("return (TesselFrameWork.GameCenter.New():Twice(5))")),
              "error: bad argument #2 to 'Twice' (int64 expected, got number)");
    // The argument is 2^62, given as text so that its digits are not read as a double first.
    // Doubled it is 2^63, one more than an int64 can hold, and the result is the lowest value,
    // -2^63.
    EXPECT_EQ(Eval("return TesselFrameWork.GameCenter.New():Twice(int64.new('4611686018427387904'))"),
              "-9223372036854775808");
}

}  // namespace
