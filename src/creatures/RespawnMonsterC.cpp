/*
 * Start launches a single sequence that picks a tagged point, waits, clones the template near it
 * and schedules the removal of its own object. Point and template are held as references and
 * looked up again after the wait, so if either has gone by then nothing is cloned.
 */
#include "creatures/RespawnMonsterC.h"

#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void RespawnMonsterC::Reflect(engine::TypeInfo<RespawnMonsterC>& t) {
    t.field("enemy", &RespawnMonsterC::enemy)
        .field("pointName", &RespawnMonsterC::pointName)
        .field("delay", &RespawnMonsterC::delay)
        .field("randomPoint", &RespawnMonsterC::randomPoint);
}

void RespawnMonsterC::Start() {
    StartSequence(Delay());
}

engine::Sequence RespawnMonsterC::Delay() {
    const std::vector<engine::SceneObject*> points = engine::FindGameObjectsWithTag(pointName);
    if (points.empty()) {
        engine::Destroy(gameObject(), delay + 1.f);
        co_return;
    }
    engine::Ref<engine::SceneObject> point =
        points[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(points.size())))];
    co_await engine::Wait(1.5f);
    const engine::SceneObject* p = point.get();
    const engine::SceneObject* tpl = enemy.get();
    if (p && tpl) {
        const glm::vec3 at = p->transform()->position();
        // Both offsets run from 0 up to randomPoint, so with 10 a point at x 5, z 5 puts the clone
        // between 5 and 15 on each axis; the height stays that of the point.
        const float u = engine::Random::Range(0.f, randomPoint);
        const float v = engine::Random::Range(0.f, randomPoint);
        if (engine::SceneObject* clone =
                engine::Instantiate(tpl, {at.x + u, at.y, at.z + v}, p->transform()->rotation()))
            clone->name = tpl->name;
    }
    engine::Destroy(gameObject(), delay);
}

ENGINE_COMPONENT(RespawnMonsterC);

}  // namespace game
