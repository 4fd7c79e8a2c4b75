// Test-only writer of the binary skeleton form, written apart from the reader:
// it walks a skeleton data and emits the bytes the reader should accept. The
// sampled curves of the data cannot give back their control points, so the
// curves are taken from the JSON document the data was read from.
#pragma once

#include <cstdint>
#include <vector>

#include "characters/runtime/Json.h"
#include "characters/runtime/SkeletonData.h"

namespace SpineTest {

std::vector<uint8_t> WriteSkeletonBinary(const Spine::SkeletonData& data, const Spine::JsonValue& document);

// Field-by-field comparison with gtest expectations.
void ExpectSameSkeleton(const Spine::SkeletonData& a, const Spine::SkeletonData& b);

}  // namespace SpineTest
