// Small hand-made skeletons for the pose tests, read from JSON.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkeletonJson.h"

namespace SpineTest {

inline std::shared_ptr<Spine::SkeletonData> LoadSkeleton(const std::string& json) {
    Spine::SkeletonJson reader(std::make_shared<Spine::RegionlessAttachmentLoader>());
    auto data = reader.ReadSkeletonData(json);
    data->name = "test";
    return data;
}

// Angles compared modulo 360.
inline float AngleDifference(float a, float b) {
    // fmod keeps the sign of a - b and stays within 360 either way, so one correction by a full
    // turn is enough. For 350 and 10 the remainder 340 becomes -20, and the result is 20.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return std::fabs(d);
}

#define EXPECT_ANGLE_NEAR(a, b, tolerance) EXPECT_LE(SpineTest::AngleDifference((a), (b)), (tolerance))

}  // namespace SpineTest
