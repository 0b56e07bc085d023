#pragma once
// Fills the senses view (platform/render/Senses.h) from the level while the player holds
// the "Senses" button: what the player's animal would sense around it. It runs in every
// scene that has an object tagged "Player", and changes nothing but the picture.
#include <vector>

#include "platform/render/Senses.h"

namespace engine {
class Scene;
}

namespace game {

// The things in the active scene that can glow, and where (prey and predators by their
// AIsetC, carcasses by the "DeathBody" tag, water surfaces at their point nearest `from`,
// and everything tagged Enemy, DeathBody or CheckPoint inside the running quest).
std::vector<engine::SenseCandidate> SenseCandidates(const engine::Scene& scene, glm::vec3 from);

// One frame of the view: fades it in while `held` (out otherwise) over `dt` real seconds and,
// while it shows, selects what glows around the player.
void UpdateSenses(bool held, float dt);

}  // namespace game
