/*
 * Remembers the last good standing spot and returns a fallen walker to it. Start seeds the spot,
 * and LateUpdate either refreshes it or, after a fall, moves the walker there and counts the
 * recovery.
 */
#include "scene/FallRecovery.h"

#include "combat/CharacterMotorC.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"

namespace game {

using engine::CharacterController;
using engine::TerrainCollider;

void FallRecovery::Reflect(engine::TypeInfo<FallRecovery>& t) {
    t.field("depth", &FallRecovery::depth)
        .field("floor", &FallRecovery::floor)
        .field("lift", &FallRecovery::lift)
        .field("recoveries", &FallRecovery::recoveries);
}

ENGINE_COMPONENT(FallRecovery);

namespace {

// The terrain's surface under (x, z), when there is a terrain.
bool GroundAt(const glm::vec3& p, float& out) {
    const TerrainCollider* t = TerrainCollider::activeTerrain();
    // Callers then fall back on the floor height alone.
    if (!t || !t->isActiveAndEnabled() || t->resolution() < 2) return false;
    out = t->transform()->position().y + t->SampleHeight(p.x, p.z);
    return true;
}

}  // namespace

void FallRecovery::Start() {
    lastStood_ = transform()->position();
    // A walker placed under the ground by its content starts on it instead.
    if (float g = 0.f; GroundAt(lastStood_, g) && lastStood_.y < g) lastStood_.y = g;
}

void FallRecovery::LateUpdate() {
    const glm::vec3 p = transform()->position();
    float ground = 0.f;
    const bool hasGround = GroundAt(p, ground);
    // With the terrain at 10 and a depth of 2, feet at 7.9 have fallen. Feet at 9 have not, but
    // are too low to be recorded below, so a sinking walker cannot spoil its own return spot.
    const bool fallen = p.y < floor || (hasGround && p.y < ground - depth);
    if (!fallen) {
        const auto* cc = GetComponent<CharacterController>();
        const bool standing = cc ? cc->isGrounded() : true;
        if (standing && (!hasGround || p.y >= ground - 0.25f)) lastStood_ = p;
        return;
    }
    glm::vec3 back = lastStood_;
    // The ground is sampled again at the return spot, so the walker is not put back beneath it.
    if (float g = 0.f; GroundAt(back, g) && back.y < g) back.y = g;
    back.y += lift;
    transform()->SetPosition(back);
    if (auto* motor = GetComponent<CharacterMotorC>()) motor->Halt();
    recoveries += 1;
    engine::Log::Info("FallRecovery on \"" + name() + "\": fell through the ground; put back where it stood");
}

}  // namespace game
