/*
 * Draws numbers from one four-word state held in a function-local static. InitState overwrites
 * that state, Next steps it, and value and the Range overloads scale what Next returns, so a
 * replay needs the same calls in the same order after seeding.
 */
#include "platform/math/Random.h"

#include <chrono>

namespace Engine {

namespace {

struct State {
    uint32_t x, y, z, w;
};

State Seeded(uint32_t seed) {
    // The generator's usual seeding: a linear sequence from the seed.
    State s;
    s.x = seed;
    s.y = s.x * 1812433253u + 1;
    s.z = s.y * 1812433253u + 1;
    s.w = s.z * 1812433253u + 1;
    if ((s.x | s.y | s.z | s.w) == 0)
        s.w = 1;
    return s;
}

State& Current() {
    static State state =
        Seeded(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return state;
}

}  // namespace

void Random::InitState(int32_t seed) {
    Current() = Seeded(static_cast<uint32_t>(seed));
}

uint32_t Random::Next() {
    State& s = Current();
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

float Random::value() {
    return static_cast<float>(Next() & 0x7FFFFF) / static_cast<float>(0x7FFFFF);
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

int32_t Random::Range(int32_t min, int32_t max) {
    // An empty range returns before Next, so it leaves the sequence where it was.
    if (max <= min)
        return min;
    // Widening first keeps max - min from overflowing; Range(-5, 5) has span 10 and yields -5 to
    // 4.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(min + static_cast<int64_t>(Next() % span));
}

}  // namespace Engine
