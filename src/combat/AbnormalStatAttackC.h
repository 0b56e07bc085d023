#pragma once
// Rides on an attack object next to its BulletStatusC: an opponent it touches may fall
// into an abnormal state (poison, silence, stun, web).
#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

enum class AbStat { Poison = 0, Silence = 1, Stun = 2, WebbedUp = 3 };

class AbnormalStatAttackC : public engine::Behaviour {
  public:
    AbStat inflictStatus = AbStat::Poison;
    int chance = 100;  // percent
    float statusDuration = 5.5f;
    std::string shooterTag = "Player";  // taken from the BulletStatusC when first updated

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Reflect(engine::TypeInfo<AbnormalStatAttackC>& t);
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::AbStat> {
    static constexpr std::array<const char*, 4> names{"Poison", "Silence", "Stun", "WebbedUp"};
};
}  // namespace engine
