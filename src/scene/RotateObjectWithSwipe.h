#pragma once
// A display object the player turns by dragging with the right button; left alone it
// turns slowly about the vertical axis.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class RotateObjectWithSwipe : public engine::Behaviour {
  public:
    float horizontalSpeed = 1.f, verticalSpeed = 1.f;  // degrees per unit of pointer movement
    float rotationSpeed = 0.25f;                       // degrees per physics step

    void FixedUpdate() override;
    static void Reflect(engine::TypeInfo<RotateObjectWithSwipe>& t);
};

}  // namespace game
