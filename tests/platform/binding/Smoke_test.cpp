/*
 * Binds one small class into a nested module and drives it from a single script, as a first check
 * that constructor, method, property, field and constant work together.
 */
#include <gtest/gtest.h>

#include "BindingFixture.h"

namespace {
using namespace Engine::Binding;

class Counter {
  public:
    explicit Counter(int start = 0) : value_(start) {}
    int Add(int n) { return value_ += n; }
    int Get() const { return value_; }
    void Set(int v) { value_ = v; }
    int field = 3;

  private:
    int value_;
};

class SmokeTest : public BindingTest::BindingFixture {};

TEST_F(SmokeTest, RegistersAndCalls) {
    {
        ModuleScope global(L(), nullptr);
        ModuleScope ns(L(), "TesselFrameWork");
        ClassBinder<Counter>(L(), "Counter")
            .Constructor<int>()
            .Function<&Counter::Add>("Add")
            .Var<&Counter::Get, &Counter::Set>("Value")
            .Var<&Counter::field>("field")
            .Const("MAX", 5);
    }
    // New(2) and Add(3) give 5, the property write makes it 6, and 6 + field 3 + MAX 5 is 14.
    EXPECT_EQ(BindingTest::FirstLine(Eval(R"(
        local c = TesselFrameWork.Counter.New(2)
        c:Add(3)
        c.Value = c.Value + 1
        return c.Value + c.field + TesselFrameWork.Counter.MAX
    )")),
              "14");
}
}  // namespace
