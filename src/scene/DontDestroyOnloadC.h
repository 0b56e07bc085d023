#pragma once
// Its object survives scene loads.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class DontDestroyOnloadC : public engine::Behaviour {
  public:
    void Awake() override;
    static void Reflect(engine::TypeInfo<DontDestroyOnloadC>&) {}
};

}  // namespace game
