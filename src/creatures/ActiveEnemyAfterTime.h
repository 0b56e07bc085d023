#pragma once
// Brings a cut scene's actors in: its allies at once, then one enemy every Activetime
// seconds (in order, or picked at random up to maxRandomEnemies).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class ActiveEnemyAfterTime : public engine::Behaviour {
  public:
    float Activetime = 2.f;
    bool RandomEnemy = false;
    int maxRandomEnemies = 3;
    std::vector<engine::Ref<engine::SceneObject>> Enemy;
    bool activeAllies = false;
    std::vector<engine::Ref<engine::SceneObject>> Allies;
    std::vector<engine::Ref<engine::SceneObject>> ExtraObjects;
    int i = 0;
    float c_time = 0.f;
    bool activating = false;

    void Start() override;
    void Update() override;
    void Spawn();
    void RandomSpawn();
    void DeactivateAll();

    static void Reflect(engine::TypeInfo<ActiveEnemyAfterTime>& t);
};

}  // namespace game
