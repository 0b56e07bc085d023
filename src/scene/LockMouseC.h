#pragma once
// Captures and hides the pointer (in play, where the mouse turns the camera).
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class LockMouseC : public engine::Behaviour {
  public:
    void Start() override;
    static void Reflect(engine::TypeInfo<LockMouseC>&) {}
};

}  // namespace game
