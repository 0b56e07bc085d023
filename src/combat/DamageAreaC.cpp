/*
 * Each time a collider whose object is tagged "Player" enters, the handler passes the serialized
 * damage to that object's StatusC as a hit of the Normal element.
 */
#include "combat/DamageAreaC.h"

#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Collider.h"

namespace game {

void DamageAreaC::Reflect(engine::TypeInfo<DamageAreaC>& t) {
    t.field("damage", &DamageAreaC::damage);
}

void DamageAreaC::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    if (auto* s = other->gameObject()->GetComponent<StatusC>())
        s->OnDamage(damage, static_cast<int>(Elementala::Normal));
}

ENGINE_COMPONENT(DamageAreaC);

}  // namespace game
