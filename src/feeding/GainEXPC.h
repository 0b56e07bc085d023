#pragma once
// Pays the player experience once, when its object first runs (also in daily missions,
// which pay nothing through the quest controller).
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class GainEXPC : public engine::Behaviour {
  public:
    int expGain = 20;
    engine::Ref<engine::SceneObject> player;

    void Start() override;

    static void Reflect(engine::TypeInfo<GainEXPC>& t);
};

}  // namespace game
