#include "platform/log/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Engine {
namespace {

TEST(LoggerTest, UnsubscribeWaitsForACallRunningOnAnotherThread) {
    Logger& logger = Logger::Instance();
    const bool wasEnabled = logger.Enabled();
    logger.SetEnabled(false);

    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<bool> finished{false};
    const int id = logger.Subscribe([&](const std::string& text, const std::string&, LogType) {
        if (text != "blocking call")
            return;
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        finished = true;
    });

    std::thread caller([&] { logger.Info("blocking call"); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return entered; });
    }
    std::atomic<bool> finishedAtReturn{false};
    bool returned = false;  // guarded by m
    std::thread remover([&] {
        logger.Unsubscribe(id);
        finishedAtReturn = finished.load();
        std::lock_guard lock(m);
        returned = true;
        cv.notify_all();
    });
    {
        // Gives an Unsubscribe that does not wait the chance to return while
        // the handler is held; one that waits always lets this run out. The
        // outcome is checked below, never the time.
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return returned; });
        release = true;
    }
    cv.notify_all();
    remover.join();
    caller.join();
    EXPECT_TRUE(finishedAtReturn.load()) << "Unsubscribe returned while the handler still ran";

    logger.SetEnabled(wasEnabled);
}

TEST(LoggerTest, AHandlerMayUnsubscribeItselfAndIsNotCalledAgain) {
    Logger& logger = Logger::Instance();
    const bool wasEnabled = logger.Enabled();
    logger.SetEnabled(false);
    int calls = 0;
    int id = 0;
    id = logger.Subscribe([&](const std::string& text, const std::string&, LogType) {
        if (text != "self")
            return;
        ++calls;
        logger.Unsubscribe(id);  // must not wait for itself
    });
    logger.Info("self");
    logger.Info("self");
    EXPECT_EQ(calls, 1);

    // A handler that throws still ends its call, so a later Unsubscribe returns.
    const int thrower = logger.Subscribe([](const std::string& text, const std::string&, LogType) {
        if (text == "throw")
            throw std::runtime_error("handler failed");
    });
    EXPECT_THROW(logger.Info("throw"), std::runtime_error);
    logger.Unsubscribe(thrower);
    logger.SetEnabled(wasEnabled);
}

}  // namespace
}  // namespace Engine
