/*
 * Gives game code a static front to the 3D physics: each Physics call goes on to the single World,
 * which holds all the state, so nothing is stored here. The query overloads differ mainly in how
 * they hand back the result: as an optional, through a reference, as a list or as a plain yes or
 * no. RaycastHit looks up its related objects through the collider it points to.
 */
#include "platform/physics/Physics.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/World.h"

namespace engine {

using physics::World;

// A hit stores a plain pointer to the collider and looks the rest up on each call, so these
// accessors must not be used after the collider is destroyed. A default hit without a collider
// gives null.
Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}
SceneObject* RaycastHit::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

glm::vec3 Physics::gravity() {
    return World::Get().gravity();
}
void Physics::SetGravity(const glm::vec3& g) {
    World::Get().SetGravity(g);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                           QueryTriggerInteraction triggers) {
    RaycastHit hit;
    if (!World::Get().Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers, &hit))
        return std::nullopt;
    return hit;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return World::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // The null hit pointer asks for the yes or no answer alone.
    return World::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return World::Get().RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
    // The length of the segment becomes the distance limit, so nothing beyond the end point
    // counts; the direction goes in unnormalised because the query normalises it. From (0, 0, 0)
    // to (3, 0, 4) the limit is 5.
    glm::vec3 d = end - start;
    return World::Get().Raycast(start, d, glm::length(d), layerMask, triggers, &hit);
}

bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, int layerMask,
                       QueryTriggerInteraction triggers) {
    glm::vec3 d = end - start;
    return World::Get().Raycast(start, d, glm::length(d), layerMask, triggers, nullptr);
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return World::Get().SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, &hit);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    World::Get().OverlapSphere(position, radius, layerMask, triggers, &out);
    return out;
}

int Physics::OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>& out,
                           int layerMask, QueryTriggerInteraction triggers) {
    return World::Get().OverlapSphere(position, radius, layerMask, triggers, &out);
}

bool Physics::CheckSphere(const glm::vec3& position, float radius, int layerMask,
                          QueryTriggerInteraction triggers) {
    // Without an output list the returned count alone decides.
    return World::Get().OverlapSphere(position, radius, layerMask, triggers, nullptr) > 0;
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    World::Get().Ignore(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    return World::Get().Ignored(a, b);
}

// Unlike Simulate, this does not call Step. The order matters to callers of queries: the poses are
// synced by the time this returns.
void Physics::SyncTransforms() {
    World::Get().BodyChanged();
    World::Get().SyncAll();
    World::Get().Tidy();
}

void Physics::Simulate(float dt) {
    World::Get().Step(dt);
}

}  // namespace engine
