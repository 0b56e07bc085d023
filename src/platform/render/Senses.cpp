/*
 * Turns a list of candidates into the glows to draw. Select measures each candidate's distance,
 * lets Fade turn it into a strength, merges entries that share an id and keeps the nearest. The
 * shared amount and glows are emptied by a hook in the Reset phase.
 */
#include "platform/render/Senses.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/Engine.h"

namespace engine {

namespace {
[[maybe_unused]] const bool kResetHooked = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { Senses::Reset(); }, "senses.reset");
    return true;
}();
}  // namespace

void Senses::Reset() {
    amount = 0.f;
    glows.clear();
}

// Full strength up to a quarter of the range, then a smoothstep down. With range 60 the fade
// starts at 15, so at 37.5 u is 0.5 and the result is 0.5.
float Senses::Fade(float distance, float range) {
    if (!std::isfinite(distance) || !std::isfinite(range) || range <= 0.f || distance < 0.f) return 0.f;
    const float near = range * 0.25f;
    if (distance <= near) return 1.f;
    if (distance >= range) return 0.f;
    const float u = (distance - near) / (range - near);
    return 1.f - u * u * (3.f - 2.f * u);
}

std::vector<SenseGlow> Senses::Select(const std::vector<SenseCandidate>& candidates, glm::vec3 from,
                                      float range) {
    struct Pick {
        SenseGlow glow;
        float distance;
    };
    std::unordered_map<InstanceId, Pick> byId;
    for (const SenseCandidate& c : candidates) {
        if (c.id == 0) continue;
        const float d = glm::distance(c.position, from);
        const float s = Fade(d, range);
        if (s <= 0.f) continue;
        // The first entry for an id fixes its position, distance and strength; a later duplicate
        // can only turn the kind into Quest.
        auto [it, added] = byId.try_emplace(c.id, Pick{{c.id, c.kind, s, c.position}, d});
        if (!added && c.kind == SenseKind::Quest) it->second.glow.kind = SenseKind::Quest;
    }
    std::vector<Pick> picks;
    picks.reserve(byId.size());
    for (auto& [id, p] : byId) picks.push_back(p);
    std::sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) {
        // Equal distances fall back to the id, because the map's iteration order is unspecified
        // and would otherwise decide who survives the cut below.
        return a.distance != b.distance ? a.distance < b.distance : a.glow.id < b.glow.id;
    });
    if (picks.size() > static_cast<std::size_t>(kMaxGlows)) picks.resize(kMaxGlows);
    std::vector<SenseGlow> out;
    out.reserve(picks.size());
    for (const Pick& p : picks) out.push_back(p.glow);
    return out;
}

glm::vec3 Senses::ColourOf(SenseKind kind) {
    switch (kind) {
        case SenseKind::Prey:
            return {0.35f, 1.f, 0.4f};
        case SenseKind::Predator:
            return {1.f, 0.22f, 0.15f};
        case SenseKind::Carcass:
            return {1.f, 0.62f, 0.2f};
        case SenseKind::Water:
            return {0.25f, 0.65f, 1.f};
        case SenseKind::Quest:
            return {1.f, 0.9f, 0.25f};
        case SenseKind::Wary:
            return {0.85f, 1.f, 1.f};
        case SenseKind::Scent:
            return {0.95f, 0.45f, 1.f};
    }
    return glm::vec3(1.f);
}

}  // namespace engine
