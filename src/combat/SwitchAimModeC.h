#pragma once
// Key P switches the follow camera between the normal view and the aiming view.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class SwitchAimModeC : public engine::Behaviour {
  public:
    float targetHeightNormal = 1.6f;
    float targetHeightRayCast = 1.2f;

    void Update() override;
    void SwitchMode();

    static void Reflect(engine::TypeInfo<SwitchAimModeC>& t);
};

}  // namespace game
