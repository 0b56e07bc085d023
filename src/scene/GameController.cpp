/*
 * Fills its references once, in Start, from the active scene. The tag lookups replace whatever
 * Player and Master held before.
 */
#include "scene/GameController.h"

#include "combat/AttackTriggerC.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "feeding/GamePlay.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void GameController::Reflect(engine::TypeInfo<GameController>& t) {
    t.field("Player", &GameController::Player)
        .field("Master", &GameController::Master)
        .field("gamePlay", &GameController::gamePlay)
        .field("playerAnim", &GameController::playerAnim)
        .field("Attack", &GameController::Attack)
        .op("AssignOjects", &GameController::AssignOjects);
}

void GameController::Start() {
    auto& scene = engine::Scene::Active();
    Player = scene.FindWithTag("Player");
    Master = scene.FindWithTag("Master");
    // The component references depend on the player: without one they keep their earlier values,
    // and with one each comes from that same object.
    if (auto* p = Player.get()) {
        gamePlay = p->GetComponent<GamePlay>();
        playerAnim = p->GetComponent<PlayerMecanimAnimationC>();
        Attack = p->GetComponent<AttackTriggerC>();
    }
}

ENGINE_COMPONENT(GameController);

}  // namespace game
