// The engine's seedable random numbers: one process-wide xorshift128
// generator, seeded from the clock at start unless InitState sets a seed, so
// tests can replay a sequence. Main thread only.
#pragma once

#include <cstdint>

namespace Engine {

class Random {
  public:
    static void InitState(int32_t seed);
    // In [0, 1].
    static float value();
    // Floats in [min, max]; integers in [min, max) (min when max <= min).
    static float Range(float min, float max);
    static int32_t Range(int32_t min, int32_t max);

  private:
    static uint32_t Next();
};

}  // namespace Engine
