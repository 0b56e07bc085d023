#pragma once
// Brings one animal back at a random spawn point shortly after it is created, then
// removes its own object.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class RespawnMonsterC : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> enemy;
    std::string pointName = "SpawnPoint";  // tag of the spawn points
    float delay = 1.5f;
    float randomPoint = 10.f;

    void Start() override;
    engine::Sequence Delay();

    static void Reflect(engine::TypeInfo<RespawnMonsterC>& t);
};

}  // namespace game
