#pragma once
// The player's attack controller. So far only the camera references the quest flow
// switches between, and the state flags that movement, animation and the camera read;
// attacks, skills and hit reactions come with their own work.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Transform.h"

namespace game {

enum class AimType { Normal = 0, Raycast = 1 };

class AttackTriggerC : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> Maincam;          // the follow camera
    engine::Ref<engine::Transform> OtherCam;         // second camera, used while the player is out of play
    engine::Ref<engine::SceneObject> mainModel;      // model child; the own object when not set
    engine::Ref<engine::Transform> cameraZoomPoint;  // camera target in aiming mode
    bool useMecanim = false;
    AimType aimingType = AimType::Normal;
    bool isAttacking = false;  // an immobile melee attack runs
    bool isCasting = false;    // an attack or skill runs
    bool flinch = false;       // hit reaction in progress

    static void Reflect(engine::TypeInfo<AttackTriggerC>& t);
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::AimType> {
    static constexpr std::array<const char*, 2> names{"Normal", "Raycast"};
};
}  // namespace engine
