/*
 * Applies a one-shot heal and buff, all within Start. It finds the caster, rolls and gives the
 * health, shows the amount in a popup, plays the effect, grants the buff and then destroys its own
 * object.
 */
#include "combat/HealingSkillC.h"

#include <algorithm>
#include <climits>

#include "combat/BulletStatusC.h"
#include "combat/DamagePopupC.h"
#include "combat/StatusC.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void HealingSkillC::Reflect(engine::TypeInfo<HealingSkillC>& t) {
    t.field("hpRestore", &HealingSkillC::hpRestore)
        .field("variance", &HealingSkillC::variance)
        .field("Popup", &HealingSkillC::Popup)
        .field("buffs", &HealingSkillC::buffs)
        .field("statusAmount", &HealingSkillC::statusAmount)
        .field("statusDuration", &HealingSkillC::statusDuration)
        .field("shooterTag", &HealingSkillC::shooterTag)
        .field("hitEffect", &HealingSkillC::hitEffect)
        .field("target", &HealingSkillC::target);
}

void HealingSkillC::Start() {
    // A BulletStatusC on the same object overrides the serialized target, so its shooter must be
    // set before Start runs.
    if (auto* b = GetComponent<BulletStatusC>()) target = b->shooter;
    engine::SceneObject* caster = target.get();
    auto* status = caster ? caster->GetComponent<StatusC>() : nullptr;
    if (status) {
        const glm::vec3 at = caster->transform()->position();
        if (hpRestore > 0) {
            // At most 100 percent, so the lower bound of the roll cannot drop below zero.
            variance = std::clamp(variance, 1, 100);
            // The 64-bit roll widens the product below, so a large hpRestore cannot overflow
            // before the clamp. With hpRestore 200, a roll of 110 gives 220.
            const long long r = engine::Random::Range(100 - variance, 100 + variance);
            hpRestore = static_cast<int>(std::clamp<long long>(hpRestore * r / 100, 0, INT_MAX));
            status->Heal(hpRestore, 0);
            if (auto* tpl = Popup.get()) {
                engine::SceneObject* pop = engine::Instantiate(tpl, at, transform()->rotation());
                if (auto* p = pop ? pop->GetComponent<DamagePopupC>() : nullptr) {
                    p->damage = std::to_string(hpRestore);
                    p->fontStyle.normal.textColor = {0.f, 1.f, 0.f, 1.f};
                }
            }
        }
        // Placed at the caster but turned as the template was authored, unlike the popup, which
        // takes this object's rotation.
        if (auto* fx = hitEffect.get()) engine::Instantiate(fx, at, fx->transform()->rotation());
        if (buffs != buff::None) status->ApplyBuff(static_cast<int>(buffs), statusDuration, statusAmount);
    }
    // Reached without a caster too, so the skill object does not linger.
    engine::Destroy(gameObject());
}

ENGINE_COMPONENT(HealingSkillC);

}  // namespace game
