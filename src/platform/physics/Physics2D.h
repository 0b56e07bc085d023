#pragma once
// The flat world of the care screen: 2D box and circle volumes in the x-y plane of their
// objects' world positions (z only orders them for picking), 2D bodies, 2D contacts and
// pointer picking. It is separate from the 3D world: 2D and 3D volumes never meet.
//
// Contacts are computed every physics step between two volumes of which at least one
// moves with a Rigidbody2D (on its object or a parent). When they start to overlap:
// OnTriggerEnter2D(other) if either is a trigger, else OnCollisionEnter2D; when they stop
// (or one side is disabled, deactivated or destroyed): OnTriggerExit2D for trigger
// pairs. Both objects are told. 2D bodies only move (velocity, gravity for dynamic
// bodies, MovePosition); they are never pushed apart.
//
// Picking reads the volumes where they are now (not at the last step): the topmost
// volume under a point is the one drawn in front: highest draw order (from the source
// set with SetDrawOrderSource, 0 without one), then the nearest to the viewer (lowest
// world z), then the one created last.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Rigidbody2D;
namespace physics {
class World2D;
}

class Collider2D : public Behaviour {
  public:
    glm::vec2 offset{0.f};  // local
    bool isTrigger = false;

    [[nodiscard]] Rigidbody2D* attachedRigidbody() const;
    // The world point lies inside (or on) this volume, as it is now.
    [[nodiscard]] bool OverlapPoint(const glm::vec2& worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Collider2D() override;

    static void Reflect(TypeInfo<Collider2D>& t);

    [[nodiscard]] std::uint64_t serial() const noexcept { return serial_; }

  protected:
    Collider2D();

  private:
    friend class physics::World2D;
    std::uint64_t serial_;
    int proxy_ = -1;
};

// A box, scaled by the object's x and y scale and turned by its rotation about z.
class BoxCollider2D final : public Collider2D {
  public:
    glm::vec2 size{1.f};
    static void Reflect(TypeInfo<BoxCollider2D>& t);
};

// A circle, scaled by the larger of the object's x and y scale.
class CircleCollider2D final : public Collider2D {
  public:
    float radius = 0.5f;
    static void Reflect(TypeInfo<CircleCollider2D>& t);
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
template <>
struct EnumNames<RigidbodyType2D> {
    static constexpr std::array<const char*, 3> names{"Dynamic", "Kinematic", "Static"};
};

class Rigidbody2D final : public Behaviour {
  public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float gravityScale = 1.f;
    bool freezeRotation = false;
    glm::vec2 velocity{0.f};

    [[nodiscard]] bool isKinematic() const noexcept { return bodyType == RigidbodyType2D::Kinematic; }
    void SetKinematic(bool k) { bodyType = k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }
    // Moves there at the next physics step.
    void MovePosition(const glm::vec2& position);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<Rigidbody2D>& t);

  private:
    friend class physics::World2D;
    glm::vec2 target_{0.f};
    bool hasTarget_ = false;
    int slot_ = -1;
};

struct Collision2D {
    Collider2D* collider = nullptr;       // the other volume
    Collider2D* otherCollider = nullptr;  // this side's volume
    SceneObject* gameObject = nullptr;    // the other volume's object
    Rigidbody2D* rigidbody = nullptr;     // the other's body, if any
    glm::vec2 relativeVelocity{0.f};

    [[nodiscard]] Transform* transform() const;
};

class Physics2D {
  public:
    static constexpr int kAllLayers = ~0;
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);

    static glm::vec2 gravity();  // (0, -9.81) after every reset
    static void SetGravity(const glm::vec2& g);

    // The topmost volume containing the point (triggers included), or nullptr.
    [[nodiscard]] static Collider2D* OverlapPoint(const glm::vec2& point,
                                                  int layerMask = kDefaultRaycastLayers);
    // Every volume containing the point, topmost first.
    [[nodiscard]] static std::vector<Collider2D*> OverlapPointAll(const glm::vec2& point,
                                                                  int layerMask = kDefaultRaycastLayers);
    // Every volume overlapping the circle, in ascending creation order.
    [[nodiscard]] static std::vector<Collider2D*> OverlapCircleAll(const glm::vec2& center, float radius,
                                                                   int layerMask = kDefaultRaycastLayers);

    // Where picking reads an object's draw order (the sprite renderer sets this).
    using DrawOrderSource = std::function<int(const SceneObject&)>;
    static void SetDrawOrderSource(DrawOrderSource source);

    static void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore = true);
};

}  // namespace engine
