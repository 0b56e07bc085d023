#pragma once
// A wild animal's wandering. Nothing wanders yet; a dying animal disables it.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class PatrollingAiC : public engine::Behaviour {
  public:
    static void Reflect(engine::TypeInfo<PatrollingAiC>& t);
};

}  // namespace game
