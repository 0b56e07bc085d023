/*
 * Start takes the shooter's side from the BulletStatusC on the same object, and each trigger
 * contact is judged by it: the touched object needs a StatusC, must count as a hit for that side
 * and must lose a percent roll before the state is applied.
 */
#include "combat/AbnormalStatAttackC.h"

#include "combat/BulletStatusC.h"
#include "combat/StatusC.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Collider.h"

namespace game {

void AbnormalStatAttackC::Reflect(engine::TypeInfo<AbnormalStatAttackC>& t) {
    t.field("inflictStatus", &AbnormalStatAttackC::inflictStatus)
        .field("chance", &AbnormalStatAttackC::chance)
        .field("statusDuration", &AbnormalStatAttackC::statusDuration)
        .field("shooterTag", &AbnormalStatAttackC::shooterTag);
}

void AbnormalStatAttackC::Start() {
    if (auto* b = GetComponent<BulletStatusC>()) shooterTag = b->shooterTag;
}

void AbnormalStatAttackC::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    engine::SceneObject* victim = other->gameObject();
    auto* status = victim->GetComponent<StatusC>();
    if (!status) return;
    if (SideHit(shooterTag, *victim) == HitSide::None) return;
    // The test for a positive chance comes first because a roll of 0 would otherwise pass at
    // chance 0.
    if (chance > 0 && engine::Random::Range(0, 100) <= chance)
        status->ApplyAbnormalStat(static_cast<int>(inflictStatus), statusDuration);
}

ENGINE_COMPONENT(AbnormalStatAttackC);

}  // namespace game
