#pragma once
// A small generator of its own for laying out benchmark worlds, so the layout never
// depends on (or disturbs) the game's random stream.
#include <cstdint>

namespace wkbench {

struct Rng {
    std::uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>((s >> 40) & 0xFFFFFF) / static_cast<float>(0x1000000);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

}  // namespace wkbench
