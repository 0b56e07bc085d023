#pragma once
// The senses view: while the player holds its key, prey, predators, carcasses, water and
// the running quest's targets glow through the world within a range, fading with the
// distance, and the rest of the view loses its colour. It only changes what is drawn.
// The game fills it every frame; the renderer reads it. Frame thread only.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

// Wary: a prey animal that has noticed the player (it flees or is about to). Scent: a
// territory's scent mark.
enum class SenseKind { Prey, Predator, Carcass, Water, Quest, Wary, Scent };

// Something that could glow, and where it is (for water, its nearest point).
struct SenseCandidate {
    InstanceId id = 0;
    SenseKind kind = SenseKind::Prey;
    glm::vec3 position{0.f};
};

struct SenseGlow {
    InstanceId id = 0;
    SenseKind kind = SenseKind::Prey;
    float strength = 0.f;     // 0..1, before the view's own fade in
    glm::vec3 position{0.f};  // the candidate's (for water, its nearest point)
};

struct Senses {
    static constexpr float kRange = 60.f;  // metres
    static constexpr int kMaxGlows = 48;   // the nearest ones, to bound the drawing

    static inline float amount = 0.f;  // 0 off .. 1 fully on (the key fades it in and out)
    static inline std::vector<SenseGlow> glows;

    // 1 up to a quarter of the range, easing to 0 at the range; 0 for a bad range or distance.
    [[nodiscard]] static float Fade(float distance, float range);
    // What glows seen from `from`: the candidates within range, each once (a quest target
    // shows as one, whatever else it is), nearest first, at most kMaxGlows.
    [[nodiscard]] static std::vector<SenseGlow> Select(const std::vector<SenseCandidate>& candidates,
                                                       glm::vec3 from, float range = kRange);
    [[nodiscard]] static glm::vec3 ColourOf(SenseKind kind);
    static void Reset();
};

}  // namespace engine
