/*
 * Switches on the allies and extra objects in Start, then lets Update time the arrival of the
 * enemies. Each time c_time reaches Activetime, Update sets activating and calls Spawn or
 * RandomSpawn, which share the counter i. The timer runs again only when the spawn call clears
 * activating, which it does after waking an enemy; a call that returns early leaves it set, and
 * that is how the sequence ends.
 */
#include "creatures/ActiveEnemyAfterTime.h"

#include "creatures/AIfriendC.h"
#include "creatures/FollowPlayer.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"

namespace game {

void ActiveEnemyAfterTime::Reflect(engine::TypeInfo<ActiveEnemyAfterTime>& t) {
    using A = ActiveEnemyAfterTime;
    t.field("Activetime", &A::Activetime)
        .field("RandomEnemy", &A::RandomEnemy)
        .field("maxRandomEnemies", &A::maxRandomEnemies)
        .field("Enemy", &A::Enemy)
        .field("activeAllies", &A::activeAllies)
        .field("Allies", &A::Allies)
        .field("ExtraObjects", &A::ExtraObjects)
        .field("i", &A::i)
        .field("c_time", &A::c_time)
        .field("activating", &A::activating)
        .op("Spawn", &A::Spawn)
        .op("RandomSpawn", &A::RandomSpawn)
        .op("DeactivateAll", &A::DeactivateAll);
}

void ActiveEnemyAfterTime::Start() {
    for (const auto& ref : Allies) {
        engine::SceneObject* ally = ref.get();
        if (!ally) continue;
        ally->SetActive(true);
        // AIfriendC takes precedence, and FollowPlayer is looked up only without it. The ally is
        // visible either way; activeAllies decides only whether its script runs.
        if (auto* f = ally->GetComponent<AIfriendC>()) {
            f->SetEnabled(activeAllies);
        } else if (auto* follower = ally->GetComponent<FollowPlayer>()) {
            follower->SetEnabled(activeAllies);
            // A working follower starts at its master's position instead of where it was placed in
            // the scene.
            if (activeAllies)
                if (const engine::Transform* master = follower->master.get())
                    ally->transform()->SetPosition(master->position());
        }
    }
    for (const auto& ref : ExtraObjects)
        if (engine::SceneObject* o = ref.get()) o->SetActive(true);
}

void ActiveEnemyAfterTime::Update() {
    if (Enemy.empty() || activating) return;
    c_time += engine::Time::deltaTime;
    if (c_time < Activetime) return;
    // Set before the call because the spawn methods clear it again on success.
    activating = true;
    if (RandomEnemy)
        RandomSpawn();
    else
        Spawn();
}

void ActiveEnemyAfterTime::Spawn() {
    if (i >= static_cast<int>(Enemy.size())) return;  // all done: activating stays set
    engine::SceneObject* e = Enemy[static_cast<std::size_t>(i)].get();
    if (e && !e->activeSelf()) {
        e->SetActive(true);
        activating = false;
        // Starts from 0 and drops the overshoot, so the gaps are never shorter than Activetime: at
        // 2 seconds, three sleeping enemies come at about 2, 4 and 6.
        c_time = 0.f;
    }
    i += 1;
}

void ActiveEnemyAfterTime::RandomSpawn() {
    // Here i counts enemies woken and is no index. The test for an empty list matters when the
    // method is called by its registered name, past the check in Update.
    if (i >= maxRandomEnemies || Enemy.empty()) return;
    engine::SceneObject* e =
        Enemy[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(Enemy.size())))].get();
    if (!e || e->activeSelf()) return;  // a pick that is missing or awake ends the sequence
    e->SetActive(true);
    i += 1;
    c_time = 0.f;
    activating = false;
}

// Leaves i, c_time and activating as they are, so this call alone does not restart the sequence.
void ActiveEnemyAfterTime::DeactivateAll() {
    for (const auto* list : {&Enemy, &Allies, &ExtraObjects})
        for (const auto& ref : *list)
            if (engine::SceneObject* o = ref.get()) o->SetActive(false);
}

ENGINE_COMPONENT(ActiveEnemyAfterTime);

}  // namespace game
