#pragma once
// The hit carrier on every attack object: the attacker hands it its attack value, side
// and identity right after cloning (Setting), the damage is rolled once there, and each
// valid opponent it touches takes that damage, sees a pop-up and a hit effect, may
// flinch, and pays a share back to the attacker as health.
#include <array>
#include <string>

#include "combat/StatusC.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

enum class AtkType { Physic = 0, Magic = 1 };

// Which side an attack of `shooterTag` lands on when it touches `victim`: the player's
// attacks ("Player") hit the wild animals ("Enemy"); theirs ("Enemy") hit the player and its
// companions ("Player", "Ally"). None for anything else.
enum class HitSide { None, Enemy, PlayerSide };
[[nodiscard]] HitSide SideHit(const std::string& shooterTag, const engine::SceneObject& victim);

class BulletStatusC : public engine::Behaviour {
  public:
    int damage = 10;     // the template's own roll: damage..damageMax-1
    int damageMax = 20;  // exclusive
    int playerAttack = 5;
    int totalDamage = 0;
    int variance = 15;  // percent
    std::string shooterTag = "Player";
    engine::Ref<engine::SceneObject> shooter;
    engine::Ref<engine::SceneObject> Popup;       // template carrying DamagePopupC
    engine::Ref<engine::SceneObject> hitEffect;   // template cloned where a hit lands
    engine::Ref<engine::SceneObject> CastEffect;  // template cloned when first updated
    bool flinch = false;
    bool penetrate = false;
    std::string popDamage;
    AtkType AttackType = AtkType::Physic;
    Elementala element = Elementala::Normal;
    int drainHp = 0;  // percent of the dealt damage healed back to the attacker

    // Call in the frame the object is cloned, before any contact can happen.
    void Setting(int str, int mag, const std::string& tag, engine::SceneObject* owner);

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // A non-penetrating carrier that has landed its hit and is on its way out.
    [[nodiscard]] bool spent() const noexcept { return spent_; }

    static void Reflect(engine::TypeInfo<BulletStatusC>& t);

  private:
    void HitEnemy(engine::SceneObject* victim, StatusC& status);
    void HitPlayerSide(engine::SceneObject* victim, StatusC& status);
    std::string Damage(StatusC& status) const;
    [[nodiscard]] glm::vec3 DirectionTo(const engine::SceneObject* victim) const;
    void ShowHitEffect() const;
    void Drain();
    void Finish();

    bool spent_ = false;
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::AtkType> {
    static constexpr std::array<const char*, 2> names{"Physic", "Magic"};
};
}  // namespace engine
