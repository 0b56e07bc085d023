#pragma once
// A wild animal's wandering and flight: stands, then walks a random heading for a while;
// in flight (Run) it runs legs back to back, each within 60 degrees of straight away from
// what it flees (random when it flees nothing in particular). It rests while its AIsetC
// chases, attacks or flinches, and turns away when it bumps into anything but the ground.
#include <glm/vec3.hpp>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Kept.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace engine {
class Animator;
struct ControllerColliderHit;
}  // namespace engine

namespace game {

class AIsetC;
class StatusC;

class PatrollingAiC : public engine::Behaviour {
  public:
    float walkSpeed = 1.5f;
    float runSpeed = 2.5f;
    float speed = 4.f;  // current
    engine::Ref<AIsetC> ai;
    int state = 0;  // 0 standing, 1 moving
    std::string movingAnimation;
    std::string walkAnimation;
    std::string idleAnimation;
    engine::Ref<engine::SceneObject> mainModel;
    float idleDuration = 2.f;
    float moveDuration = 3.f;
    float Duration = 0.f;  // the authored idleDuration
    float d2 = 0.f;        // the authored moveDuration
    bool useMecanim = false;
    engine::Ref<engine::Animator> animator;
    bool Run = false;  // flight
    float wait = 0.f;
    engine::Ref<engine::SceneObject> Target;           // the special attack's selection marker
    engine::Ref<engine::Transform> SelectedParticles;  // shown on an animal picked for it
    engine::Ref<engine::SceneObject> Player;
    int i = 0;                          // 1 once a flight has started
    std::optional<glm::vec3> fleeFrom;  // where the threat was last seen

    // Flees from `threat`: the next legs lead away from it.
    void FleeFrom(glm::vec3 threat) { fleeFrom = threat; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void RandomTurning();
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

    static void Reflect(engine::TypeInfo<PatrollingAiC>& t);

  private:
    engine::Kept<StatusC> status_;  // its own, read every frame
    void Stand();
    void Turn(int range);  // to a random yaw of 0..range-1 degrees
    // In flight from a known threat: to a random yaw within 60 degrees of straight away from
    // it (one draw, as Turn). False when there is no threat to run from.
    bool TurnAway();
    void Animate(const std::string& clip, bool run, bool walk);

    int blocked_ = 0;      // steps refused in a row
    float legLeft_ = 0.f;  // metres of the flight leg that are clear ahead
    engine::Subscription death_, iced_;
};

}  // namespace game
