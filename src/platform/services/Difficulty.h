#pragma once
// How hard the wild is, from the player's settings ("difficulty": "easy", "normal" or "hard";
// empty until chosen at the first start, played as normal). Normal leaves every figure of the
// game as it is; easy and hard scale what the player suffers: the damage it takes, how far prey
// notice it, and how fast hunger and thirst drain.
#include <string_view>

namespace engine {

struct Difficulty {
    static inline float damageTaken = 1.f;
    static inline float alertness = 1.f;  // times the distance at which prey notice the player
    static inline float needsDrain = 1.f;

    // Sets the factors for a setting's value; anything else counts as normal.
    static void Set(std::string_view level);
};

}  // namespace engine
