#pragma once
// Clones animals at authored spawn points every spawnTime seconds until the limit of any
// spawner in the scene is reached (the stop is shared by all of them).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace game {

class QuestFlow;

class spawnEnemy : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::SceneObject>> enemy;
    float spawnTime = 15.f;
    std::vector<engine::Ref<engine::Transform>> spawnPoints;
    static inline bool stopEnemy = false;
    int SpawnLimit = 0;
    engine::Ref<QuestFlow> questManager;
    int count = 0;

    void Start() override;
    void Spawn();

    static void ResetGlobals();
    static void Reflect(engine::TypeInfo<spawnEnemy>& t);

  private:
    engine::Sequence Repeat();
};

}  // namespace game
