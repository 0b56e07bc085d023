#pragma once
// A wild animal's wandering and flight: stands, then walks a random heading for a while;
// in flight (Run) it runs random legs back to back. It rests while its AIsetC chases,
// attacks or flinches, and turns away when it bumps into anything but the ground.
#include <string>

#include "platform/core/Component.h"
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
    int i = 0;  // 1 once a flight has started

    void Start() override;
    void Update() override;
    void RandomTurning();
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

    static void Reflect(engine::TypeInfo<PatrollingAiC>& t);

  private:
    engine::Kept<StatusC> status_;  // its own, read every frame
    void Stand();
    void Turn(int range);  // to a random yaw of 0..range-1 degrees
    void Animate(const std::string& clip, bool run, bool walk);
};

}  // namespace game
