#pragma once
// A non-fighting follower (the kid, a mate). So far only the freeze the quest flow sets.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Transform.h"

namespace game {

class FollowPlayer : public engine::Behaviour {
  public:
    bool freeze = false;
    engine::Ref<engine::Transform> master;  // the character it follows

    static void Reflect(engine::TypeInfo<FollowPlayer>& t);
};

}  // namespace game
