#pragma once
// Rides on a skill object next to its BulletStatusC: when it appears it heals its caster,
// may grant it a timed buff, and removes itself.
#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

enum class buff { None = 0, Barrier = 1, MagicBarrier = 2, Brave = 3, Faith = 4 };

class HealingSkillC : public engine::Behaviour {
  public:
    int hpRestore = 0;
    int variance = 15;                       // percent
    engine::Ref<engine::SceneObject> Popup;  // template carrying DamagePopupC
    buff buffs = buff::None;
    int statusAmount = 0;
    float statusDuration = 5.5f;
    std::string shooterTag = "Player";
    engine::Ref<engine::SceneObject> hitEffect;
    engine::Ref<engine::SceneObject> target;

    void Start() override;

    static void Reflect(engine::TypeInfo<HealingSkillC>& t);
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::buff> {
    static constexpr std::array<const char*, 5> names{"None", "Barrier", "MagicBarrier", "Brave", "Faith"};
};
}  // namespace engine
