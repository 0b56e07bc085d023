#pragma once
// A kinematic, upright capsule moved only by Move: it slides along terrain and solid
// colliders, climbs slopes up to slopeLimit and steps up to stepOffset, and is never
// pushed by the world. It is itself a solid collider for queries, bodies and other
// controllers, and counts as a body for trigger contacts.
//
// Move works in three passes (up by the step height when grounded, along the ground,
// down by the step height plus any downward motion). Contacts whose surface is no
// steeper than slopeLimit hold the capsule up, as does the edge of a ledge no higher
// than stepOffset above the feet; steeper ones act as walls.
// Flags: Below for what holds it up, Above for a surface over it (normal pointing
// down), Sides for everything else touched. Contacts within skinWidth count.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/physics/Collider.h"

namespace engine {

class CharacterController;

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
// True when `flags` has any of `any`.
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags any) {
    return (flags & any) != CollisionFlags::None;
}

// One contact of a Move, told to the mover's behaviours through OnControllerColliderHit
// (once per collider touched in that Move, in the order they were first touched, after
// the move is complete).
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    SceneObject* gameObject = nullptr;  // the collider's object: name, tag, layer
    Rigidbody* rigidbody = nullptr;     // the collider's body, if any
    glm::vec3 point{0.f};               // on the collider's surface
    glm::vec3 normal{0.f};              // of that surface, towards the controller
    glm::vec3 moveDirection{0.f};       // unit direction of the whole Move
    float moveLength = 0.f;             // how far it had moved from where the Move began, at first touch

    [[nodiscard]] Transform* transform() const;
};

class CharacterController final : public Collider {
  public:
    float height = 2.f;           // tip to tip, scaled by the object's y scale
    float radius = 0.5f;          // scaled by the larger of the x and z scales
    glm::vec3 center{0.f};        // local offset of the capsule's centre (not rotated)
    float slopeLimit = 45.f;      // degrees: steepest walkable surface
    float stepOffset = 0.3f;      // highest ledge climbed without jumping
    float skinWidth = 0.08f;      // contacts within this gap count as touching
    float minMoveDistance = 0.f;  // shorter moves are ignored
    // False: bodies, other controllers and queries pass through it (it still moves and
    // still meets triggers).
    bool detectCollisions = true;

    // Moves by `motion` (world units), sliding along what it meets. Returns the flags
    // of this move. Disabled or inactive: does nothing and returns None.
    CollisionFlags Move(const glm::vec3& motion);
    // Moves horizontally at `speed` (units per second; its y is ignored) over this
    // frame's deltaTime, falling under gravity while not grounded and keeping to the
    // ground going downhill while grounded. True when grounded.
    bool SimpleMove(const glm::vec3& speed);

    // Touching walkable ground after the last move.
    [[nodiscard]] bool isGrounded() const noexcept { return HasFlag(flags_, CollisionFlags::Below); }
    [[nodiscard]] CollisionFlags collisionFlags() const noexcept { return flags_; }
    // Distance actually moved by the last Move over that frame's deltaTime.
    [[nodiscard]] glm::vec3 velocity() const noexcept { return velocity_; }

    void OnDisable() override;

    static void Reflect(TypeInfo<CharacterController>& t);

  protected:
    bool BuildShape(physics::Shape& out) const override;

  private:
    void FindListeners();

    CollisionFlags flags_ = CollisionFlags::None;
    glm::vec3 velocity_{0.f};
    float fallSpeed_ = 0.f;  // SimpleMove's accumulated gravity
    bool moving_ = false;    // guards against Move from inside OnControllerColliderHit of itself
    // The components of this object told of its contacts, in their order, found at
    // listenersAt_ of the object's component version (0: not yet). Nothing leaves an object
    // before the frame ends, and what comes is added at the end.
    std::vector<Behaviour*> listeners_;
    std::uint32_t listenersAt_ = 0;
};

}  // namespace engine
