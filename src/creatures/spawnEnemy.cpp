/*
 * Start launches an endless timer, Repeat, whose ticks call Spawn; the shared stopEnemy flag makes
 * Spawn do nothing but does not end the timers.
 */
#include "creatures/spawnEnemy.h"

#include "combat/QuestFlow.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace game {

void spawnEnemy::Reflect(engine::TypeInfo<spawnEnemy>& t) {
    t.field("enemy", &spawnEnemy::enemy)
        .field("spawnTime", &spawnEnemy::spawnTime)
        .field("spawnPoints", &spawnEnemy::spawnPoints)
        .field("SpawnLimit", &spawnEnemy::SpawnLimit)
        .field("questManager", &spawnEnemy::questManager)
        .field("count", &spawnEnemy::count)
        .op("Spawn", &spawnEnemy::Spawn);
    // A function-local static is initialised once, so the hook is added a single time however
    // often Reflect runs.
    [[maybe_unused]] static const bool hooked = [] {
        engine::Engine::AddHook(engine::Phase::Reset, 0, &spawnEnemy::ResetGlobals, "spawnEnemy stop");
        return true;
    }();
}

void spawnEnemy::ResetGlobals() {
    stopEnemy = false;
}

void spawnEnemy::Start() {
    // Prefers the current QuestFlow and searches the scene when there is none. The result may be
    // null, and Spawn allows for that.
    questManager =
        QuestFlow::current.get() ? QuestFlow::current.get() : engine::FindObjectOfType<QuestFlow>();
    stopEnemy = false;
    if (enemy.empty() || spawnPoints.empty()) {
        engine::Log::Warning("spawnEnemy on \"" + name() + "\": no animals or no spawn points");
        return;
    }
    StartSequence(Repeat());
}

engine::Sequence spawnEnemy::Repeat() {
    for (;;) {
        co_await engine::Wait(spawnTime);
        Spawn();
    }
}

void spawnEnemy::Spawn() {
    if (enemy.empty() || spawnPoints.empty()) return;
    // Both draws come before the stop test, so a stopped spawner still advances the random
    // sequence.
    const int a = engine::Random::Range(0, static_cast<int>(spawnPoints.size()));
    const int b = engine::Random::Range(0, static_cast<int>(enemy.size()));
    if (stopEnemy) return;
    const engine::Transform* point = spawnPoints[static_cast<std::size_t>(a)].get();
    const engine::SceneObject* tpl = enemy[static_cast<std::size_t>(b)].get();
    // An empty slot skips this tick and does not count towards the limit.
    if (!point || !tpl) return;
    engine::SceneObject* clone = engine::Instantiate(tpl, point->position(), point->rotation(), transform());
    if (!clone) return;
    count += 1;
    const QuestFlow* qm = questManager.get();
    // During these two quests a clone tagged "insect" gets its capsule collider switched on.
    if (qm && (qm->currentQuest == 20 || qm->currentQuest == 21) && clone->CompareTag("insect"))
        if (auto* capsule = clone->GetComponentInChildren<engine::CapsuleCollider>(true))
            capsule->SetEnabled(true);
    // Tested for equality after counting, so with count starting at 0 a SpawnLimit of 0 is never
    // met and means no limit.
    if (count == SpawnLimit) stopEnemy = true;
}

ENGINE_COMPONENT(spawnEnemy);

}  // namespace game
