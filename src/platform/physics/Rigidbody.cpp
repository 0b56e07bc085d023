/*
 * Turns force and move requests into state that the physics step consumes, and keeps the body
 * enrolled with the world while it is enabled. Continuous forces gather in force_, impulses change
 * velocity at once, and a kinematic move waits in target_ until a step takes it.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/World.h"

namespace engine {

namespace {
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!Finite(force)) return;
    // The floor keeps a zero, negative or NaN mass from producing a division by zero or a reversed
    // push; with mass 2, a force of 10 adds 5.
    float m = mass > 1e-6f ? mass : 1e-6f;
    switch (mode) {
        case ForceMode::Force:
            force_ += force / m;
            break;
        case ForceMode::Acceleration:
            force_ += force;
            break;
        case ForceMode::Impulse:
            velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    if (!Finite(position)) return;
    if (isKinematic) {
        target_ = position;
        hasTarget_ = true;
        return;
    }
    // The transform must be written before the sync, which reads the colliders' places from it.
    transform()->SetPosition(position);
    physics::World::Get().SyncBodyColliders(this);
}

void Rigidbody::OnEnable() {
    physics::World::Get().AddBody(this);
}
void Rigidbody::OnDisable() {
    physics::World::Get().RemoveBody(this);
    hasTarget_ = false;
    grounded_ = false;
}

void Rigidbody::Reflect(TypeInfo<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity);
}

ENGINE_COMPONENT(Rigidbody);

}  // namespace engine
