#pragma once
// A wild animal's wandering and flight: stands, then walks a random heading for a while;
// in flight (Run) it runs legs back to back, each within 60 degrees of straight away from
// what it flees (random when it flees nothing in particular). It rests while its AIsetC
// chases, attacks or flinches, and turns away when it bumps into anything but the ground.
// A prey with a sprint flees at sprintSpeed while its breath lasts (sprintTime seconds), then
// at runSpeed until it has got half of it back (sprintRecover seconds from none to all); one
// caught unaware (see Startle) stands a moment before it bolts.
#include <glm/vec3.hpp>
#include <optional>
#include <string>

#include "combat/StrikeTarget.h"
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

class PatrollingAiC : public StrikeTarget {
  public:
    float walkSpeed = 1.5f;
    float runSpeed = 2.5f;
    float speed = 4.f;          // current
    float sprintSpeed = 0.f;    // 0: no sprint
    float sprintTime = 4.f;     // seconds of breath for it
    float sprintRecover = 4.f;  // seconds to get all of it back
    float startle = 1.2f;       // seconds a prey caught unaware stands before it bolts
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
    engine::Ref<engine::SceneObject> Player;
    int i = 0;                          // 1 once a flight has started
    std::optional<glm::vec3> fleeFrom;  // where the threat was last seen

    // Flees from `threat`: the next legs lead away from it.
    void FleeFrom(glm::vec3 threat) { fleeFrom = threat; }
    // The threat came close before it was noticed: the flight begins with a moment's stare.
    void Startle() { startled_ = startle; }
    // Fleeing at its sprint now.
    [[nodiscard]] bool Sprinting() const { return Run && sprintSpeed > 0.f && !tired_ && breath_ > 0.f; }
    [[nodiscard]] float breath() const noexcept { return breath_; }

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
    // In flight from a known threat: to a random yaw within 30 degrees of straight away from
    // it (one draw, as Turn), or, when trees, rocks or water stand in that way, to the clearest
    // within 60. False when there is no threat to run from.
    bool TurnAway();
    void Animate(const std::string& clip, bool run, bool walk);

    int blocked_ = 0;      // steps refused in a row
    float legLeft_ = 0.f;  // metres of the flight leg that are clear ahead
    float breath_ = -1.f;  // seconds of sprint left (below 0: not yet filled)
    bool tired_ = false;   // the sprint is spent until half the breath is back
    float startled_ = 0.f;
    void Breathe(float dt);
    engine::Subscription death_, iced_;
};

}  // namespace game
