#pragma once
// The level's population keeper: keeps up to maxEnemies clones of its animal templates
// on a ring around itself, removes clones that walk out of its sphere volume and
// refills the ring whenever animals die or leave. Clones carry "_Pooled" in their name.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine

namespace game {

class SpawnSystem : public engine::Behaviour {
  public:
    static inline engine::Ref<SpawnSystem> ins;
    static constexpr const char* kPooled = "_Pooled";

    std::vector<engine::Ref<engine::SceneObject>> enemyPrefab;
    float spawnHeightOffset = 0.f;
    float spawnRadiusMin = 20.f;
    float spawnRadiusMax = 30.f;
    float spawnDelay = 0.5f;
    bool useTerrain = true;
    std::vector<float> enemyHeight;
    int curWave = 1;
    bool isSpawning = false;
    int maxEnemies = 10;
    std::vector<engine::Ref<engine::SceneObject>> curEnemies;
    glm::vec3 spawnPoint{0.f};
    std::string SpawnerTag;
    int length = 0;
    engine::Ref<engine::SphereCollider> destroyer;
    int totalEnemies = 0;
    // The herds' summer and winter grounds: this zone's share of maxEnemies in each season
    // (summer, autumn, winter, spring; empty: the whole of it all year). `season` is set by the
    // level's weather.
    std::vector<float> seasonWeights;
    int season = 0;
    // How many animals the world may hold before this zone stops filling it, this season.
    [[nodiscard]] int Capacity() const;

    void Start() override;
    void OnDestroy() override;
    engine::Sequence SpawnEnemy();
    glm::vec3 FindSpawnPoint(float spawnRadius, int angleInDegrees, int x);
    void CheckEnemiesLeft();
    void DestroyAllEnemies();
    void IncreaseWave();
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    static void Reflect(engine::TypeInfo<SpawnSystem>& t);

  private:
    void CountEnemies();
    engine::Sequence RefillNextFrame();
    void IgnoreStranger(engine::Collider* other);
    engine::SphereCollider* Destroyer();

    bool warnedNoTerrain_ = false;
    engine::Subscription deaths_, swims_;
};

}  // namespace game
