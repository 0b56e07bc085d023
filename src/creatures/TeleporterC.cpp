/*
 * Reacts to a collider tagged "Player" by leaving the arrival point's name in the player's StatusC
 * and loading the target scene.
 */
#include "creatures/TeleporterC.h"

#include "combat/GlobalConditionC.h"
#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Collider.h"

namespace game {

void TeleporterC::Reflect(engine::TypeInfo<TeleporterC>& t) {
    t.field("teleportToMap", &TeleporterC::teleportToMap)
        .field("spawnPointName", &TeleporterC::spawnPointName)
        .field("allowMountEnter", &TeleporterC::allowMountEnter)
        .op("ChangeMap", &TeleporterC::ChangeMap);
}

void TeleporterC::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    // With allowMountEnter off, nothing happens while freezePlayer is set.
    if (!allowMountEnter && GlobalConditionC::freezePlayer) return;
    // Must be written before ChangeMap, because the load follows straight from it.
    if (auto* status = other->gameObject()->GetComponent<StatusC>()) status->spawnPointName = spawnPointName;
    ChangeMap();
}

void TeleporterC::ChangeMap() {
    // Mounts are told to go before the load is asked for.
    for (engine::SceneObject* mount : engine::FindGameObjectsWithTag("Mount"))
        mount->SendMessage("DestroySelf");
    engine::SceneManager::LoadScene(teleportToMap);
}

ENGINE_COMPONENT(TeleporterC);

}  // namespace game
