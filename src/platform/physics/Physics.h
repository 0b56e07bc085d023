#pragma once
// World queries and settings of the 3D physics.
//
// The world runs once per fixed step (Phase::PhysicsStep, after FixedUpdate): it reads
// every collider's pose from its transform, integrates dynamic bodies, then computes
// trigger and collision contacts and tells the behaviours:
//   OnTriggerEnter(other)  once when a trigger and a collider start to overlap,
//   OnTriggerStay(other)   at every later step while they still overlap,
//   OnTriggerExit(other)   once when they stop, or at once when either side is disabled,
//                          deactivated or destroyed, or at the next step after
//                          IgnoreCollision or after losing its body.
// A pair reports trigger contacts when at least one side is a trigger and at least one
// side moves with a Rigidbody or is a CharacterController. Both sides' objects are told
// (and a body's object, if the collider sits on a child); a side that is going away is
// told only while its own object stays active. Within a step, events go out pair by pair
// in a fixed order (ascending creation order of the pair's colliders), so runs with the
// same inputs tell the same story.
//
// Queries see colliders where they were at the last step, and also colliders enabled or
// moved through the physics API since (CharacterController.Move, a dynamic body's
// MovePosition, SyncTransforms). By default queries skip triggers: a ray for the ground, an aim or a
// wall must not stop on an invisible volume. Pass QueryTriggerInteraction::Collide to
// include them. A ray that starts inside a collider does not hit that collider.
#include <glm/glm.hpp>
#include <limits>
#include <optional>
#include <vector>

#include "platform/physics/Collider.h"

namespace engine {

class Transform;

struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};  // normalised by the queries

    [[nodiscard]] glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;

    [[nodiscard]] Transform* transform() const;
    [[nodiscard]] SceneObject* gameObject() const;
    [[nodiscard]] Rigidbody* rigidbody() const;
};

enum class QueryTriggerInteraction { Ignore, Collide };

class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kAllLayers = ~0;
    static constexpr int kIgnoreRaycastLayer = 2;
    // Every layer but "Ignore Raycast".
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

    static glm::vec3 gravity();  // (0, -9.81, 0) after every reset
    static void SetGravity(const glm::vec3& g);

    // The nearest hit along the ray within maxDistance (ties: the collider that entered the
    // world first).
    static std::optional<RaycastHit> Raycast(
        const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Every collider the ray meets, nearest first (one hit per collider).
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // The nearest hit between two points.
    static bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit,
                         int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Linecast(const glm::vec3& start, const glm::vec3& end, int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // A sphere of `radius` swept along the ray: the first collider it touches. A collider
    // the sphere already overlaps at the start is not reported.
    static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // Every collider overlapping the sphere (touching counts), in the order the colliders
    // first entered the world (were first enabled on an active object), whatever their
    // positions now: the same scene and inputs give the same order on every run.
    static std::vector<Collider*> OverlapSphere(
        const glm::vec3& position, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // The same into `out` (cleared first); returns the count.
    static int OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>& out,
                             int layerMask = kAllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool CheckSphere(const glm::vec3& position, float radius, int layerMask = kAllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // From now on (until either is destroyed, or ignore is false) the two colliders pass
    // through each other and report no contacts; a trigger contact they have ends with
    // OnTriggerExit at the next step.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    [[nodiscard]] static bool GetIgnoreCollision(const Collider* a, const Collider* b);

    // Reads every collider's pose from its transform now, for queries made after moving
    // objects directly.
    static void SyncTransforms();
    // Runs one world step of `dt` seconds (the engine does this each fixed step).
    static void Simulate(float dt);
};

}  // namespace engine
