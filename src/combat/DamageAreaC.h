#pragma once
// Thorns, embers: hurts the player on every entry; staying inside does nothing more.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class DamageAreaC : public engine::Behaviour {
  public:
    int damage = 50;

    void OnTriggerEnter(engine::Collider* other) override;

    static void Reflect(engine::TypeInfo<DamageAreaC>& t);
};

}  // namespace game
