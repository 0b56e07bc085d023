#pragma once
// A companion's behaviour (clan members and the pet). So far only what the quest flow
// and a death touch.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Transform.h"

namespace game {

class AIfriendC : public engine::Behaviour {
  public:
    bool freeze = false;
    bool useMecanim = false;
    engine::Ref<engine::Transform> followTarget;

    static void Reflect(engine::TypeInfo<AIfriendC>& t);
};

}  // namespace game
