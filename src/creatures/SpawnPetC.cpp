/*
 * Works once, in Start: it reads the shooter from the BulletStatusC beside it, calls Death on the
 * pet the shooter's AttackTriggerC remembers, clones the new pet and destroys its own object. With
 * no shooter nothing is cloned, yet the object still goes.
 */
#include "creatures/SpawnPetC.h"

#include "combat/AttackTriggerC.h"
#include "combat/BulletStatusC.h"
#include "combat/StatusC.h"
#include "creatures/AIfriendC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void SpawnPetC::Reflect(engine::TypeInfo<SpawnPetC>& t) {
    t.field("petPrefab", &SpawnPetC::petPrefab).field("additionY", &SpawnPetC::additionY);
}

void SpawnPetC::Start() {
    auto* carrier = GetComponent<BulletStatusC>();
    engine::SceneObject* shooter = carrier ? carrier->shooter.get() : nullptr;
    auto* trigger = shooter ? shooter->GetComponent<AttackTriggerC>() : nullptr;
    // The old pet has to be dealt with before trigger->pet is overwritten below, because that
    // reference is the only one used to reach it.
    if (trigger)
        if (engine::SceneObject* old = trigger->pet.get())
            if (auto* s = old->GetComponent<StatusC>()) s->Death();
    if (engine::SceneObject* tpl = petPrefab.get(); tpl && shooter) {
        const glm::vec3 at = transform()->position() + glm::vec3(0.f, additionY, 0.f);
        if (engine::SceneObject* pet = engine::Instantiate(tpl, at, shooter->transform()->rotation())) {
            if (auto* ai = pet->GetComponent<AIfriendC>()) ai->master = shooter->transform();
            if (trigger) trigger->pet = pet;
        }
    }
    engine::Destroy(gameObject());
}

ENGINE_COMPONENT(SpawnPetC);

}  // namespace game
