#pragma once
// Footfalls of a walking or running animal (the player's too), played on its AudioSource.
// With an AnimalModel the steps follow its gait: two footfalls a stride, walking or
// running steps as the body shows; without one, a step every `stepLength` metres, running
// steps from `runSpeed`. Nothing while airborne, swimming or standing.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Kept.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class AnimalModel;
class AudioSource;
class CharacterController;
}  // namespace engine

namespace game {

class Footsteps : public engine::Behaviour {
  public:
    std::vector<engine::AudioClip> walk, run;   // one is picked at random for each step
    float walkVolume = 0.5f, runVolume = 0.8f;  // 0..1
    float stepLength = 0.8f;                    // metres between footfalls without a model
    float runSpeed = 4.f;                       // metres per second, without a model
    float minGap = 0.12f;  // seconds at least between two footfalls: a hare's patter is not a buzz
    float hearing = 20.f;  // metres from the listener beyond which steps are not played at all

    [[nodiscard]] int steps() const noexcept { return steps_; }

    void Start() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<Footsteps>& t);

  private:
    void Step(bool running);

    glm::vec3 last_{0.f};
    bool haveLast_ = false;
    float travelled_ = 0.f;
    float lastPhase_ = 0.f;
    int steps_ = 0;
    double lastStep_ = -1e9;  // game time of the last footfall
    std::uint32_t rng_ = 1;
    // Read every frame of every animal: found once.
    engine::Kept<engine::AudioSource> source_;
    engine::Kept<engine::CharacterController> controller_;
    engine::Kept<engine::AnimalModel> model_;
};

}  // namespace game
