#pragma once
// A free camera for looking around showcase scenes: "Horizontal"/"Vertical" move it
// over the ground, the mouse looks while "Fire2" (the right button) is held, the
// controller's right stick always looks, the wheel raises and lowers it. It keeps
// above the terrain and inside its edges.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class FlyCamera : public engine::Behaviour {
  public:
    float moveSpeed = 10.f;   // metres per second
    float lookSpeed = 120.f;  // degrees per second at full stick, or per 10 units of mouse axis
    float climbSpeed = 40.f;  // metres per wheel unit
    float minHeight = 1.5f;   // above the ground

    void Update() override;

    static void Reflect(engine::TypeInfo<FlyCamera>& t);
};

}  // namespace game
