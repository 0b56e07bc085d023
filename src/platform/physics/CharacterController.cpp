#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/World.h"

namespace engine {

Transform* ControllerColliderHit::transform() const {
    return gameObject ? gameObject->transform() : nullptr;
}

// Rotation is not read, so the capsule stays upright. With scale (1, 2, 3), radius 0.5 and height
// 2, r is 1.5, h is max(4, 3) = 4 and half is 0.5. Raising h to at least 2r keeps half from going
// negative.
bool CharacterController::BuildShape(physics::Shape& out) const {
    Transform* t = transform();
    glm::vec3 s = glm::abs(t->lossyScale());
    float r = std::abs(radius) * std::max(s.x, s.z);
    float h = std::max(std::abs(height) * s.y, 2.f * r);
    float half = h * 0.5f - r;
    glm::vec3 c = t->position() + center * s;
    out.type = physics::ShapeType::Capsule;
    out.a = c - glm::vec3(0.f, half, 0.f);
    out.b = c + glm::vec3(0.f, half, 0.f);
    out.radius = r;
    return r > 0.f;
}

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    if (!isActiveAndEnabled()) return CollisionFlags::None;
    if (glm::length(motion) < minMoveDistance) return flags_;
    glm::vec3 before = transform()->position();
    std::vector<physics::World::ControllerHit> hits;
    flags_ = physics::World::Get().MoveController(*this, motion, hits);
    float dt = Time::deltaTime;
    velocity_ = dt > 0.f ? (transform()->position() - before) / dt : glm::vec3(0.f);
    // A handler that moves this controller again gets its flags, but no second round of
    // callbacks, so two controllers pushing each other cannot recurse forever.
    if (moving_ || hits.empty()) return flags_;
    const CollisionFlags result = flags_;
    moving_ = true;
    float len = glm::length(motion);
    glm::vec3 dir = len > 0.f ? motion / len : glm::vec3(0.f);
    for (const auto& h : hits) {
        ControllerColliderHit hit;
        hit.controller = this;
        hit.collider = h.collider;
        hit.gameObject = h.collider->gameObject();
        hit.rigidbody = h.collider->attachedRigidbody();
        hit.point = h.point;
        hit.normal = h.normal;
        hit.moveDirection = dir;
        hit.moveLength = h.moveLength;
        const SceneObject* o = gameObject();
        for (std::size_t i = 0; o; ++i) {
            // A listener may add components; they are told from this contact on.
            if (listenersAt_ != o->componentsVersion()) FindListeners();
            if (i >= listeners_.size()) break;
            Behaviour* b = listeners_[i];
            if (b->isActiveAndEnabled()) b->OnControllerColliderHit(hit);
        }
    }
    moving_ = false;
    return result;
}

void CharacterController::FindListeners() {
    const SceneObject* o = gameObject();
    listeners_.clear();
    listenersAt_ = o->componentsVersion();
    for (const auto& c : o->components()) {
        // Only the kinds that listen are asked (no cast per component and contact).
        const TypeInfoBase* t = c->type();
        if (t && !(t->hooks & kHookControllerHit)) continue;
        if (auto* b = t ? static_cast<Behaviour*>(c.get()) : dynamic_cast<Behaviour*>(c.get()))
            listeners_.push_back(b);
    }
}

bool CharacterController::SimpleMove(const glm::vec3& speed) {
    float dt = Time::deltaTime;
    // With gravity y at -10 and dt 0.1, the first airborne frame gives a fall speed of -1 and a
    // drop of 0.1, the next -2 and 0.2.
    if (isGrounded()) fallSpeed_ = 0.f;
    fallSpeed_ += Physics::gravity().y * dt;
    glm::vec3 motion(speed.x * dt, fallSpeed_ * dt, speed.z * dt);
    // Walking downhill faster than gravity pulls would lift it off every slope: while
    // grounded, reach down as far as it goes across (or a step), like a walking motor.
    if (isGrounded()) motion.y -= std::max(stepOffset, std::sqrt(motion.x * motion.x + motion.z * motion.z));
    Move(motion);
    if (isGrounded()) fallSpeed_ = 0.f;
    return isGrounded();
}

void CharacterController::OnDisable() {
    Collider::OnDisable();
    flags_ = CollisionFlags::None;
    velocity_ = glm::vec3(0.f);
    fallSpeed_ = 0.f;
}

void CharacterController::Reflect(TypeInfo<CharacterController>& t) {
    t.field("height", &CharacterController::height)
        .field("radius", &CharacterController::radius)
        .field("center", &CharacterController::center)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("minMoveDistance", &CharacterController::minMoveDistance)
        .field("detectCollisions", &CharacterController::detectCollisions);
}

ENGINE_COMPONENT(CharacterController);

}  // namespace engine
