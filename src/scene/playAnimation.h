#pragma once
// Holds a display model in its standing pose.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Animator;
}

namespace game {

class playAnimation : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;

    void Start() override;
    void Update() override;
    static void Reflect(engine::TypeInfo<playAnimation>& t);
};

}  // namespace game
