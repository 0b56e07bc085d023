/*
 * Alternates between standing and walking straight ahead, with `wait` timing the current phase.
 * Update moves the object and switches phase through RandomTurning and Stand, which both reset the
 * timer. Collisions from a rigidbody or a character controller end up in Bumped, which can pick a
 * new heading before the phase is over.
 */
#include "creatures/MyPatrollingAIScript.h"

#include "combat/GlobalConditionC.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {
constexpr float kFade = 0.2f;  // seconds
constexpr int kDefaultLayer = 0;
}  // namespace

void MyPatrollingAIScript::Reflect(engine::TypeInfo<MyPatrollingAIScript>& t) {
    using W = MyPatrollingAIScript;
    t.field("speed", &W::speed)
        .field("state", &W::state)
        .field("movingAnimation", &W::movingAnimation)
        .field("idleAnimation", &W::idleAnimation)
        .field("mainModel", &W::mainModel)
        .field("idleDuration", &W::idleDuration)
        .field("moveDuration", &W::moveDuration)
        .field("wait", &W::wait)
        .field("freeze", &W::freeze)
        .op("RandomTurning", &W::RandomTurning);
}

void MyPatrollingAIScript::Start() {
    if (!mainModel.get()) mainModel = gameObject();
}

void MyPatrollingAIScript::CrossFade(const std::string& clip) {
    if (clip.empty()) return;
    auto* model = mainModel.get();
    if (auto* clips = model ? model->GetComponentInChildren<engine::ClipPlayer>(true) : nullptr)
        clips->CrossFade(clip, kFade);
}

void MyPatrollingAIScript::Stand() {
    CrossFade(idleAnimation);
    state = 0;
    wait = 0.f;
}

void MyPatrollingAIScript::RandomTurning() {
    // 45..134 degrees: every wanderer drifts in one general direction.
    const float heading = static_cast<float>(engine::Random::Range(45, 135));
    const glm::vec3 e = transform()->eulerAngles();
    // The heading replaces the old yaw instead of adding to it; pitch and roll stay.
    transform()->SetEulerAngles({e.x, heading, e.z});
    CrossFade(movingAnimation);
    state = 1;
    // After a bump in mid-walk this grants a full moveDuration again.
    wait = 0.f;
}

void MyPatrollingAIScript::Update() {
    if (freeze || GlobalConditionC::freezeAll) {
        // Repeated on each frozen frame, which holds the timer at 0, so a full idleDuration of
        // standing follows the thaw.
        Stand();
        return;
    }
    const float dt = engine::Time::deltaTime;
    if (state > 0) {
        const glm::vec3 step = transform()->forward() * speed * dt;
        if (auto* cc = GetComponent<engine::CharacterController>()) {
            // The order clear, move, swap matters: hits reported during the move fill touchedNow_
            // and are compared with touching_ from the move before. A rock touched in moves 1 and
            // 2 counts once; missed in move 3 and touched in move 4, it counts again.
            touchedNow_.clear();
            cc->Move(step);
            touching_.swap(touchedNow_);
        } else if (auto* body = GetComponent<engine::Rigidbody>()) {
            body->MovePosition(transform()->position() + step);
        }
    }
    // With the default 2 and 3 seconds a full cycle takes about 5. The timer reset in
    // RandomTurning keeps the next test from ending the walk in the same frame, unless
    // moveDuration is 0.
    if (wait >= idleDuration && state == 0) RandomTurning();
    if (wait >= moveDuration && state == 1) Stand();
    wait += dt;
}

void MyPatrollingAIScript::Bumped(const engine::SceneObject& other) {
    // Ignoring a contact takes both a name containing "Terrain" and layer 0; terrain on another
    // layer turns it as well.
    if (other.name.find("Terrain") == std::string::npos || other.layer != kDefaultLayer) RandomTurning();
}

void MyPatrollingAIScript::OnCollisionEnter(const engine::Collision& c) {
    if (c.gameObject) Bumped(*c.gameObject);
}

void MyPatrollingAIScript::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    if (!hit.collider || !hit.gameObject) return;
    const engine::InstanceId id = hit.collider->GetInstanceID();
    // Recorded even for a known contact, or the next move would take it for a new one.
    touchedNow_.insert(id);
    if (!touching_.contains(id)) Bumped(*hit.gameObject);
}

ENGINE_COMPONENT(MyPatrollingAIScript);

}  // namespace game
