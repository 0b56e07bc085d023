#pragma once
// Retries failed rewarded-video loads every 5 seconds.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class LoadRewarded : public engine::Behaviour {
  public:
    float interval = 10.f;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeInfo<LoadRewarded>& t);
};

}  // namespace game
