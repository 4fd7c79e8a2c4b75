/*
 * Checks the starting values of the state that the loading code shares, how AppConfig answers
 * scene questions from it, and the counter behind the periodic unload. A MapManagerFields becomes
 * the current one when it is built, and AppConfig reads its map name and loading flag.
 */
#include "resources/loading/SharedLoadingState.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/config/AppConfig.h"

using namespace TesselFrameWork;

namespace {

TEST(SharedLoadingStateTest, InitialValues) {
    MapManagerFields map;
    EXPECT_EQ(map.mapName, "Entrance");
    EXPECT_TRUE(map.lastMapName.empty());
    EXPECT_FALSE(map.isLoading);
    EXPECT_FALSE(WebTextrueMgrFields{}.parseLoad);
    EXPECT_TRUE(HttpToolFields::open);
    ResManagerFields res;
    EXPECT_EQ(res.memoryUsed, 0.0f);
    EXPECT_EQ(res.lastClearTime, 0);
    EXPECT_FALSE(AppConfig::IsEnterHall());
}

TEST(SharedLoadingStateTest, AppConfigReadsTheCurrentMapManager) {
    auto first = std::make_unique<MapManagerFields>();
    first->EnterScene("Hall");
    EXPECT_EQ(first->lastMapName, "Entrance");
    EXPECT_TRUE(AppConfig::IsEnterHall());
    first->isLoading = true;
    EXPECT_FALSE(AppConfig::IsEnterHall());

    // A restart brings a new map manager; the old one is dropped after it.
    auto second = std::make_unique<MapManagerFields>();
    EXPECT_FALSE(AppConfig::IsEnterHall());
    second->EnterScene("Chapter");
    // The older manager goes while the newer one is current, so its destruction must not clear
    // what AppConfig reads.
    first.reset();
    EXPECT_TRUE(AppConfig::IsEnterChapter());
    second->ResetToEntrance();
    EXPECT_EQ(second->lastMapName, "Entrance");
    second.reset();
    EXPECT_FALSE(AppConfig::IsEnterChapter());
}

TEST(SharedLoadingStateTest, PeriodicUnloadRunsOnThe301stTick) {
    ResManagerFields res;
    // These ticks return false and raise the counter to 300; the next one finds 300, returns true
    // and starts again from 0.
    for (int i = 0; i < 300; ++i) {
        EXPECT_FALSE(res.TickClearCounter());
    }
    EXPECT_EQ(res.lastClearTime, 300);
    EXPECT_TRUE(res.TickClearCounter());
    EXPECT_EQ(res.lastClearTime, 0);

    // The web cache's budget pass brings the next unload forward.
    res.lastClearTime = 300;
    EXPECT_TRUE(res.TickClearCounter());
}

}  // namespace
