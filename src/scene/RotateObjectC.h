#pragma once
// Spins its object about its own axes.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class RotateObjectC : public engine::Behaviour {
  public:
    float rotateX = 0.f, rotateY = 5.f, rotateZ = 0.f;  // degrees per second

    void Update() override;
    static void Reflect(engine::TypeInfo<RotateObjectC>& t);
};

}  // namespace game
