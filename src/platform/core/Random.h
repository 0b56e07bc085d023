#pragma once
// The game's one seeded random generator (xoshiro256**), identical on every machine
// for the same seed.
#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

class Random {
  public:
    static void InitState(std::uint64_t seed);
    // The seed of the last InitState, for things that must follow the run's seed without
    // drawing from the generator (which would shift every later draw).
    static std::uint64_t Seed();
    // Half-open: a <= n < b. Returns a when b <= a.
    static int Range(int a, int b);
    // Closed: a <= x <= b (either order).
    static float Range(float a, float b);
    static float value();  // [0, 1], closed
    static glm::vec3 insideUnitSphere();
    static glm::vec2 insideUnitCircle();
    static glm::vec3 onUnitSphere();
    static std::uint64_t NextU64();
};

}  // namespace engine
