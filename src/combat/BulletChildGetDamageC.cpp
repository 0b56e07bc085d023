/*
 * On start, copies the rolled damage and the attacker's side from the master's hit carrier onto
 * this object's own carrier, which stays as it was when either carrier is absent.
 */
#include "combat/BulletChildGetDamageC.h"

#include "combat/BulletStatusC.h"
#include "platform/core/Reflect.h"

namespace game {

void BulletChildGetDamageC::Reflect(engine::TypeInfo<BulletChildGetDamageC>& t) {
    t.field("master", &BulletChildGetDamageC::master);
}

void BulletChildGetDamageC::Start() {
    const auto* m = master.get();
    const auto* from = m ? m->GetComponent<BulletStatusC>() : nullptr;
    auto* own = GetComponent<BulletStatusC>();
    if (!from || !own) return;
    own->totalDamage = from->totalDamage;
    own->shooterTag = from->shooterTag;
}

ENGINE_COMPONENT(BulletChildGetDamageC);

}  // namespace game
