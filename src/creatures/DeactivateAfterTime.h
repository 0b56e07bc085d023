#pragma once
// Hides its own object DeactiveTime seconds after it first updates.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class DeactivateAfterTime : public engine::Behaviour {
  public:
    float DeactiveTime = 5.f;

    void Start() override;

    static void Reflect(engine::TypeInfo<DeactivateAfterTime>& t);

  private:
    engine::Sequence HideLater();
};

}  // namespace game
