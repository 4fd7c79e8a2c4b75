// Bounded waits for work done on other threads. The bound only keeps a broken
// test from hanging; no test asserts anything about time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace TesselTest {

inline constexpr std::chrono::seconds kWaitBound{10};

// Calls `step` (a frame pump, or nothing) until `done` holds. Gives up after
// the bound with a test failure; returns whether `done` holds.
template <typename Done, typename Step>
bool PollUntil(Done done, Step step, const char* what = "the awaited work") {
    const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "gave up waiting for " << what << " after " << kWaitBound.count() << " s";
            return done();
        }
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <typename Done>
bool PollUntil(Done done, const char* what = "the awaited work") {
    return PollUntil(
        done, [] {}, what);
}

}  // namespace TesselTest
