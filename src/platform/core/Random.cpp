/*
 * Draws all random numbers from one shared xoshiro256** state, which SplitMix fills from a seed.
 * The integer, float and vector helpers all end in NextU64, so each draw shifts what later callers
 * get, and a run repeats only if the calls come in the same order. Nothing here locks the state.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace engine {
namespace {
std::uint64_t g_s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                        0x2545F4914F6CDD1Dull};
std::uint64_t g_seed = 1;

// k must be 1 to 63, since shifting by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::InitState(std::uint64_t seed) {
    // Stored first, because SplitMix advances the local seed in the loop below.
    g_seed = seed;
    for (auto& s : g_s) s = SplitMix(seed);
}

std::uint64_t Random::Seed() {
    return g_seed;
}

std::uint64_t Random::NextU64() {
    const std::uint64_t result = Rotl(g_s[1] * 5, 7) * 9;
    const std::uint64_t t = g_s[1] << 17;
    g_s[2] ^= g_s[0];
    g_s[3] ^= g_s[1];
    g_s[1] ^= g_s[2];
    g_s[0] ^= g_s[3];
    g_s[2] ^= t;
    g_s[3] = Rotl(g_s[3], 45);
    return result;
}

int Random::Range(int a, int b) {
    // b is exclusive, and an empty or reversed range returns a without using up a draw.
    if (b <= a) return a;
    // Widened before subtracting, as b - a can overflow int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do r = NextU64();
    while (r >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) {
    float v = a + (b - a) * value();
    // Rounding must not leave the closed range.
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        // Points in the cube's corners are redrawn, which keeps the density even; about 52% are
        // accepted, so the number of draws varies.
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        glm::vec2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        glm::vec3 p = insideUnitSphere();
        float l = std::sqrt(glm::dot(p, p));
        // Very short vectors are redrawn to avoid dividing by nearly zero.
        if (l > 1e-4f) return p / l;
    }
}

}  // namespace engine
