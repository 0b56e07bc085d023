#pragma once
// A wild animal's behaviour. So far only what the quest flow and a death touch:
// the target it follows, how it is animated and its floating health bar.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Transform.h"

namespace engine {
class Canvas;
}

namespace game {

class AIsetC : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> followTarget;
    bool useMecanim = false;
    bool freeze = false;
    engine::Ref<engine::Canvas> HealthCanvas;

    static void Reflect(engine::TypeInfo<AIsetC>& t);
};

}  // namespace game
