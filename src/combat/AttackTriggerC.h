#pragma once
// The player's attack controller. So far only the camera references the quest flow
// switches between; attacks, skills and hit reactions come with their own work.
#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"

namespace game {

class AttackTriggerC : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> Maincam;   // the follow camera
    engine::Ref<engine::Transform> OtherCam;  // second camera, used while the player is out of play

    static void Reflect(engine::TypeInfo<AttackTriggerC>& t);
};

}  // namespace game
