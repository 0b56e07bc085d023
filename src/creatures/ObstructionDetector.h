#pragma once
// Probe points in front of the player animal: while the forward input would push the
// animal into an obstacle, the player's motor loses control.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace game {

class CharacterMotorC;
class AttackTriggerC;

class ObstructionDetector : public engine::Behaviour {
  public:
    float obstructionDistance = 1.f;  // probe length
    std::vector<std::string> obstacleTags;
    std::vector<engine::Ref<engine::Transform>> detectionPoints;  // the probes, added when enabled
    engine::Ref<CharacterMotorC> Controller;
    engine::Ref<AttackTriggerC> Attacker;
    engine::RaycastHit rayHit;

    void OnEnable() override;
    void Update() override;
    bool isBiengObstructed(float vertical);

    static void Reflect(engine::TypeInfo<ObstructionDetector>& t);
};

}  // namespace game
