/*
 * Resolves a contact between an attack object and a body into damage, feedback and healing.
 * Setting must have run first, since it fixes the side, the attacker and the rolled amount that a
 * later contact uses. OnTriggerEnter picks a branch by side, and both branches store the victim's
 * answer in popDamage, which feeds the pop-up and then Drain. Finish comes last and decides
 * whether the carrier survives to hit again.
 */
#include "combat/BulletStatusC.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "combat/AttackTriggerC.h"
#include "combat/DamagePopupC.h"
#include "combat/ShowEnemyHealthC.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/AnimalModel.h"

namespace game {

void BulletStatusC::Reflect(engine::TypeInfo<BulletStatusC>& t) {
    t.field("damage", &BulletStatusC::damage)
        .field("damageMax", &BulletStatusC::damageMax)
        .field("playerAttack", &BulletStatusC::playerAttack)
        .field("totalDamage", &BulletStatusC::totalDamage)
        .field("variance", &BulletStatusC::variance)
        .field("shooterTag", &BulletStatusC::shooterTag)
        .field("shooter", &BulletStatusC::shooter)
        .field("Popup", &BulletStatusC::Popup)
        .field("hitEffect", &BulletStatusC::hitEffect)
        .field("CastEffect", &BulletStatusC::CastEffect)
        .field("flinch", &BulletStatusC::flinch)
        .field("penetrate", &BulletStatusC::penetrate)
        .field("popDamage", &BulletStatusC::popDamage)
        .field("AttackType", &BulletStatusC::AttackType)
        .field("element", &BulletStatusC::element)
        .field("drainHp", &BulletStatusC::drainHp);
}

namespace {

// Saturates instead of wrapping, so products computed in 64 bits can be stored as int.
int Clamp(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The number in a damage text, or nothing for a refused hit.
bool DealtAmount(const std::string& text, long long& out) {
    // The whole text must be a number: "18" gives 18, while "Miss" stops the parse at its first
    // letter and returns false. The value in out counts only when the result is true.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

DamagePopupC* ClonePopup(engine::SceneObject* tpl, glm::vec3 at, glm::quat rot) {
    // Null when there is no template or the clone lacks a DamagePopupC, so callers test the result
    // before writing to it.
    if (!tpl) return nullptr;
    engine::SceneObject* o = engine::Instantiate(tpl, at, rot);
    return o ? o->GetComponent<DamagePopupC>() : nullptr;
}

}  // namespace

void BulletStatusC::Setting(int str, int mag, const std::string& tag, engine::SceneObject* owner) {
    playerAttack = AttackType == AtkType::Magic ? mag : str;
    shooterTag = tag;
    shooter = owner;
    const int base = engine::Random::Range(damage, damageMax);
    const int v = engine::Random::Range(100 - variance, 100 + variance);
    // The variance roll is a percentage of attack plus base, and the division drops the fraction:
    // attack 5, base 12 and a roll of 110 give 1870 / 100 = 18. Widening before the multiplication
    // keeps large attack values from overflowing.
    totalDamage = Clamp(static_cast<long long>(v) * (static_cast<long long>(playerAttack) + base) / 100);
}

void BulletStatusC::Start() {
    variance = std::clamp(variance, 1, 100);
    // The effect appears at the carrier's position but keeps its template's own rotation.
    if (auto* fx = CastEffect.get())
        engine::Instantiate(fx, transform()->position(), fx->transform()->rotation());
}

HitSide SideHit(const std::string& shooterTag, const engine::SceneObject& victim) {
    if (shooterTag == "Player" && victim.CompareTag("Enemy")) return HitSide::Enemy;
    if (shooterTag == "Enemy" && (victim.CompareTag("Player") || victim.CompareTag("Ally")))
        return HitSide::PlayerSide;
    return HitSide::None;
}

void BulletStatusC::OnTriggerEnter(engine::Collider* other) {
    // A hit that removes itself lands once, even on several opponents touched in one step.
    if (spent_ || !other) return;
    engine::SceneObject* victim = other->gameObject();
    auto* status = victim->GetComponent<StatusC>();
    // A body without a StatusC is ignored and leaves the carrier unspent, so it can still hit
    // something else.
    if (!status) return;
    switch (SideHit(shooterTag, *victim)) {
        case HitSide::Enemy:
            HitEnemy(victim, *status);
            break;
        case HitSide::PlayerSide:
            HitPlayerSide(victim, *status);
            break;
        case HitSide::None:
            break;
    }
}

// Returns the victim's answer as text, either a number or a word such as "Miss". totalDamage is
// not changed here, so a penetrating carrier brings the same roll to every victim.
std::string BulletStatusC::Damage(StatusC& status) const {
    const int e = static_cast<int>(element);
    return AttackType == AtkType::Magic ? status.OnMagicDamage(totalDamage, e)
                                        : status.OnDamage(totalDamage, e);
}

glm::vec3 BulletStatusC::DirectionTo(const engine::SceneObject* victim) const {
    const glm::vec3 d = victim->transform()->position() - transform()->position();
    const float len = glm::length(d);
    // Coinciding positions give a zero vector rather than a division by zero, so flinch receivers
    // must accept a direction without length.
    return len > 1e-6f ? d / len : glm::vec3(0.f);
}

void BulletStatusC::ShowHitEffect() const {
    if (auto* fx = hitEffect.get()) engine::Instantiate(fx, transform()->position(), transform()->rotation());
}

void BulletStatusC::HitEnemy(engine::SceneObject* victim, StatusC& status) {
    DamagePopupC* pop = ClonePopup(Popup.get(), victim->transform()->position(), transform()->rotation());
    // Read before the damage is applied, so that a killing blow still drains while a hit on a
    // corpse does not.
    const bool wasDead = status.dead;
    popDamage = Damage(status);
    if (auto* s = shooter.get())
        if (auto* panel = s->GetComponent<ShowEnemyHealthC>())
            panel->GetHP(status.maxHealth, victim, status.DisplayName());
    if (pop) pop->damage = popDamage;
    ShowHitEffect();
    if (flinch) {
        const glm::vec3 dir = DirectionTo(victim);
        status.onShotFlinch.Raise(dir, "Enemy");
        victim->SendMessage("Flinch", dir);
    }
    if (!wasDead) Drain();
    Finish();
}

void BulletStatusC::HitPlayerSide(engine::SceneObject* victim, StatusC& status) {
    const bool wasDead = status.dead;
    if (const engine::SceneObject* by = shooter.get()) {
        const auto* model = by->GetComponentInChildren<engine::AnimalModel>(true);
        // Set before Damage runs, so the attacker's name is already there if this hit kills. The
        // object's name stands in when there is no model or its species is empty.
        status.lastHitBy = model && !model->species.empty() ? model->species : by->name;
    }
    popDamage = Damage(status);
    if (DamagePopupC* pop = ClonePopup(Popup.get(), transform()->position(), transform()->rotation()))
        pop->damage = popDamage;
    ShowHitEffect();
    if (flinch) {
        const glm::vec3 dir = DirectionTo(victim);
        if (auto* atk = victim->GetComponent<AttackTriggerC>()) atk->Flinch(dir);
        // An ally is told through the event alone, other victims by message. The player's
        // controller has also been called directly above and must treat the two calls as one
        // reaction.
        if (victim->CompareTag("Ally")) {
            status.onShotFlinch.Raise(dir, "Ally");
        } else {
            victim->SendMessage("Flinch", dir);
        }
    }
    if (!wasDead) Drain();
    Finish();
}

// Hitting a body that was already dead gives nothing back.
void BulletStatusC::Drain() {
    if (drainHp <= 0) return;
    engine::SceneObject* attacker = shooter.get();
    if (!attacker) return;
    long long dealt = 0;
    if (!DealtAmount(popDamage, dealt)) return;  // "Miss", "Evaded", "Guard", "Invulnerable"
    // Percentage of the dealt amount, at least 1: with drainHp 10, a hit of 18 gives 1, and a hit
    // of 5 would round down to 0 but still gives 1.
    const int h = std::max(1, Clamp(static_cast<long long>(drainHp) * dealt / 100));
    const glm::vec3 above = attacker->transform()->position() + glm::vec3(0.f, 0.75f, 0.f);
    if (DamagePopupC* pop = ClonePopup(Popup.get(), above, transform()->rotation())) {
        pop->damage = std::to_string(h);
        pop->fontStyle.normal.textColor = {0.f, 1.f, 0.f, 1.f};
    }
    if (auto* s = attacker->GetComponent<StatusC>()) s->Heal(h, 0);
}

void BulletStatusC::Finish() {
    // A penetrating carrier is never marked spent, so it goes on hitting until something else
    // removes it.
    if (penetrate) return;
    // Blocks further contacts in OnTriggerEnter and tells BulletShotC, through spent(), not to
    // show the hit effect a second time.
    spent_ = true;
    engine::Destroy(gameObject());
}

ENGINE_COMPONENT(BulletStatusC);

}  // namespace game
