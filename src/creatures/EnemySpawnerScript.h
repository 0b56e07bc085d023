#pragma once
// Drops a batch of five animals at random points 50 units or more from the player, each
// placed on the ground by a downward ray.
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class QuestFlow;

class EnemySpawnerScript : public engine::Behaviour {
  public:
    struct EnemyData {
        std::vector<engine::Ref<engine::SceneObject>> Enemies;
        float Radius = 0.f;
        float delay = 2.f;
        static void Reflect(engine::TypeInfo<EnemyData>& t);
    };

    engine::Ref<engine::SceneObject> Player;
    engine::Ref<QuestFlow> QM;
    std::vector<EnemyData> enemyToSpawn = std::vector<EnemyData>(1);

    void Start() override;
    engine::Sequence spawnEnemy();
    // The ground under `position` (a ray straight down, up to 1000 units), if there is any.
    [[nodiscard]] static std::optional<glm::vec3> DetectGround(glm::vec3 position);

    static void Reflect(engine::TypeInfo<EnemySpawnerScript>& t);
};

}  // namespace game
