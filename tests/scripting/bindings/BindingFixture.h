// A script host with every binding built so far, on a fresh engine whose frames
// the test steps.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/script/LuaManager.h"
#include "support/PlayerFixture.h"

namespace TesselTest {

class BindingFixture : public PlayerFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; fails the test on a script error.
    void Run(const std::string& code);
    // The script error text of a chunk ("" when it runs).
    std::string ErrorOf(const std::string& code);
    // Evaluates an expression to text (tostring).
    std::string Eval(const std::string& expression);

    TesselFrameWork::LuaManager host;
};

}  // namespace TesselTest
