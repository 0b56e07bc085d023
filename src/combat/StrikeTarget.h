#pragma once
// What the special attack needs of a wild animal it can pick: the selection marker and the
// particles shown once picked. The animals' patrol (PatrollingAiC) carries them.
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace game {

class StrikeTarget : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> Target;           // the special attack's selection marker
    engine::Ref<engine::Transform> SelectedParticles;  // shown on an animal picked for it
};

}  // namespace game
