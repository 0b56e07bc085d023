#pragma once
// The spawn zones' controller. So far only the singleton and the refill request a
// slain animal makes.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class SpawnSystem : public engine::Behaviour {
  public:
    static inline engine::Ref<SpawnSystem> ins;

    void Start() override;
    void OnDestroy() override;
    void CheckEnemiesLeft();

    static void Reflect(engine::TypeInfo<SpawnSystem>& t);
};

}  // namespace game
