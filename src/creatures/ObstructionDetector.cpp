/*
 * Takes control away from the motor while a tagged obstacle lies ahead. OnEnable collects the
 * child transforms as probes and finds the motor and attacker among the parents. Update reads the
 * vertical axis and writes the result of isBiengObstructed, inverted, into canControl.
 */
#include "creatures/ObstructionDetector.h"

#include <algorithm>

#include "combat/AttackTriggerC.h"
#include "combat/CharacterMotorC.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace game {

void ObstructionDetector::Reflect(engine::TypeInfo<ObstructionDetector>& t) {
    using O = ObstructionDetector;
    t.field("obstructionDistance", &O::obstructionDistance)
        .field("obstacleTags", &O::obstacleTags)
        .field("detectionPoints", &O::detectionPoints)
        .field("Controller", &O::Controller)
        .field("Attacker", &O::Attacker);
}

void ObstructionDetector::OnEnable() {
    gameObject()->name = "ObstructionPointsParent";
    // Every enabling adds the probes again, so a re-enabled parent tests each one twice.
    for (engine::Transform* child : transform()->children()) detectionPoints.emplace_back(child);
    // A reference that is already set is kept; only an empty one is searched for.
    if (!Controller.get()) Controller = gameObject()->GetComponentInParent<CharacterMotorC>();
    if (!Attacker.get()) Attacker = gameObject()->GetComponentInParent<AttackTriggerC>();
}

void ObstructionDetector::Update() {
    CharacterMotorC* motor = Controller.get();
    if (!motor) return;
    const float v = engine::Input::GetAxis("Vertical");
    // Without input canControl keeps its last value, so a blocked animal stays blocked until the
    // axis moves again.
    if (v == 0.f) return;
    // During an attack canControl is left untouched.
    if (const AttackTriggerC* attacker = Attacker.get(); attacker && attacker->isAttacking) return;
    motor->canControl = !isBiengObstructed(v);
}

bool ObstructionDetector::isBiengObstructed(float vertical) {
    // Backward input is never obstructed, so an axis of -1 gives control back even with a wall in
    // front.
    if (obstacleTags.empty() || vertical <= 0.f || detectionPoints.empty()) return false;
    for (const auto& ref : detectionPoints) {
        const engine::Transform* probe = ref.get();
        if (!probe) continue;
        engine::RaycastHit h;
        if (!engine::Physics::Raycast(probe->position(), probe->forward(), h, obstructionDistance)) continue;
        // Stored for every hit, tagged or not, and left unchanged when no probe hits.
        rayHit = h;
        const engine::SceneObject* o = h.gameObject();
        if (o && std::find(obstacleTags.begin(), obstacleTags.end(), o->tag) != obstacleTags.end())
            return true;
    }
    return false;
}

ENGINE_COMPONENT(ObstructionDetector);

}  // namespace game
