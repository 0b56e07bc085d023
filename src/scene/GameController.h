#pragma once
// Looks up the player, its master and the player's components when it first updates;
// nothing else reads them.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class GamePlay;
class PlayerMecanimAnimationC;
class AttackTriggerC;

class GameController : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> Player, Master;
    engine::Ref<GamePlay> gamePlay;
    engine::Ref<PlayerMecanimAnimationC> playerAnim;
    engine::Ref<AttackTriggerC> Attack;

    void Start() override;
    void AssignOjects() {}
    static void Reflect(engine::TypeInfo<GameController>& t);
};

}  // namespace game
