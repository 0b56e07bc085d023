/*
 * Spawns one batch of animals around the player, once, as a timed sequence begun by Start. Each of
 * the five passes picks a spot and a template, waits, then places a copy on the ground found
 * there. Only the first entry of enemyToSpawn is used.
 */
#include "creatures/EnemySpawnerScript.h"

#include "combat/QuestFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

namespace game {

namespace {
constexpr int kBatch = 5;
constexpr float kNearest = 50.f;
constexpr float kDropHeight = 20.f;
constexpr float kRayLength = 1000.f;
}  // namespace

void EnemySpawnerScript::EnemyData::Reflect(engine::TypeInfo<EnemyData>& t) {
    t.field("Enemies", &EnemyData::Enemies)
        .field("Radius", &EnemyData::Radius)
        .field("delay", &EnemyData::delay);
}

void EnemySpawnerScript::Reflect(engine::TypeInfo<EnemySpawnerScript>& t) {
    t.field("Player", &EnemySpawnerScript::Player)
        .field("QM", &EnemySpawnerScript::QM)
        .field("enemyToSpawn", &EnemySpawnerScript::enemyToSpawn);
}

void EnemySpawnerScript::Start() {
    if (!Player.get()) Player = engine::FindWithTag("Player");
    QM = QuestFlow::current.get() ? QuestFlow::current.get() : engine::FindObjectOfType<QuestFlow>();
    StartSequence(spawnEnemy());
}

std::optional<glm::vec3> EnemySpawnerScript::DetectGround(glm::vec3 position) {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(position, {0.f, -1.f, 0.f}, hit, kRayLength)) return hit.point;
    return std::nullopt;
}

engine::Sequence EnemySpawnerScript::spawnEnemy() {
    // The outer list is tested first because the second test indexes it. Past this point there is
    // at least one template slot to draw from.
    if (enemyToSpawn.empty() || enemyToSpawn[0].Enemies.empty()) {
        engine::Log::Warning("EnemySpawnerScript on \"" + name() + "\": no animals to spawn");
        co_return;
    }
    for (int i = 0; i < kBatch; ++i) {
        const EnemyData& e = enemyToSpawn[0];
        // Both offsets are positive, so spots lie on the +x, +z side. The smallest pair, 50 and
        // 50, is already about 70.7 units away on the flat.
        const float dx = engine::Random::Range(kNearest, e.Radius);
        const float dz = engine::Random::Range(kNearest, e.Radius);
        const engine::SceneObject* player = Player.get();
        const glm::vec3 from = player ? player->transform()->position() : transform()->position();
        // The ray starts 20 units above the player's height, so it looks for ground from there
        // down to 980 units below the player.
        const std::optional<glm::vec3> ground = DetectGround(from + glm::vec3(dx, kDropHeight, dz));
        const int k = static_cast<int>(e.Enemies.size());
        const int r = engine::Random::Range(0, k - 1);  // the last of two or more is never chosen
        const engine::SceneObject* tpl = e.Enemies[static_cast<std::size_t>(r)].get();
        // Spot and template are settled before the wait, so the animal appears relative to where
        // the player stood `delay` seconds earlier.
        co_await engine::Wait(e.delay);
        // An animal with nothing under it would hang in the air.
        if (!ground) {
            engine::Log::Warning("EnemySpawnerScript on \"" + name() + "\": no ground under (" +
                                 std::to_string(from.x + dx) + ", " + std::to_string(from.z + dz) +
                                 "); nothing spawned there");
            // A miss uses up its pass and is not retried, so a batch can end with fewer than five
            // animals.
            continue;
        }
        if (tpl) engine::Instantiate(tpl, *ground, tpl->transform()->rotation());
    }
}

ENGINE_COMPONENT(EnemySpawnerScript);

}  // namespace game
