#pragma once
// A body that moves its object. Dynamic bodies (isKinematic false) are integrated every
// physics step: gravity if useGravity, drag, then they are pushed out of terrain and
// solid colliders and lose the speed that drove them in (no bounce), so a dropped body
// comes to rest. Bodies never rotate. Kinematic bodies move only when told (MovePosition
// or their transform), and are never pushed.
//
// A body's own colliders are those on its object and on children without a body of
// their own. OnCollisionEnter goes to both objects when a body's solid collider starts
// touching another object's solid collider (kinematic bodies included, triggers not;
// two kinematic bodies never collide).
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

namespace physics {
class World;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Behaviour {
  public:
    float mass = 1.f;
    float drag = 0.f;  // per second: velocity *= 1 - drag * dt
    bool useGravity = true;
    bool isKinematic = false;
    glm::vec3 velocity{0.f};  // dynamic bodies; kinematic ones report their last motion

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Kinematic: moves there at the next physics step (contacts see the move).
    // Dynamic: placed there at once.
    void MovePosition(const glm::vec3& position);
    // Resting on something solid after the last step.
    [[nodiscard]] bool isGrounded() const noexcept { return grounded_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<Rigidbody>& t);

  private:
    friend class physics::World;
    glm::vec3 force_{0.f};  // accumulated until the next step (acceleration units)
    glm::vec3 target_{0.f};
    glm::vec3 lastPosition_{0.f};
    bool hasTarget_ = false;
    bool grounded_ = false;
    int slot_ = -1;
};

}  // namespace engine
