#pragma once
// Removes its object a set time after it first updates; 0 keeps it.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class SelfDestruct : public engine::Behaviour {
  public:
    float selfdestruct_in = 4.f;  // seconds of game time

    void Start() override;
    static void Reflect(engine::TypeInfo<SelfDestruct>& t);
};

}  // namespace game
