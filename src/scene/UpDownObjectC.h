#pragma once
// Swings its object back and forth along a direction, reversing every `duration` seconds.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class UpDownObjectC : public engine::Behaviour {
  public:
    float moveX = 0.f, moveY = 5.f, moveZ = 0.f;  // units per second
    float wait = 0.f;                             // seconds since the last reversal
    float duration = 1.f;

    void Update() override;
    static void Reflect(engine::TypeInfo<UpDownObjectC>& t);
};

}  // namespace game
