#pragma once
// The player's movement motor on the character controller: turns a desired direction
// and a held jump button into velocity, gravity, jumps, slope sliding and carry by
// moving platforms. It tells its own object "OnJump", "OnFall", "OnLand" and, when
// asked, "PlayLandingAnim". A dying character disables it.
#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Transform.h"

namespace engine {
class CharacterController;
}

namespace game {

// Speed multiplier by slope angle: keys (degrees, factor) in increasing angle, straight
// lines between them and flat beyond the ends. Authored as [[-90, 1], [0, 1], [90, 0]].
struct SlopeCurve {
    std::vector<glm::vec2> keys;
    [[nodiscard]] float Evaluate(float angle) const;
};

struct CharacterMotorMovement {
    float maxForwardSpeed = 6.f;  // units per second
    float maxSidewaysSpeed = 6.f;
    float maxBackwardsSpeed = 6.f;
    SlopeCurve slopeSpeedMultiplier{{{-90.f, 1.f}, {0.f, 1.f}, {90.f, 0.f}}};
    float maxGroundAcceleration = 30.f;  // units per second squared
    float maxAirAcceleration = 20.f;
    float gravity = 10.f;
    float maxFallSpeed = 20.f;
    static void Reflect(engine::TypeInfo<CharacterMotorMovement>& t);
};

struct CharacterMotorJumping {
    bool enabled = true;
    float baseHeight = 1.f;        // units, reached with a tap
    float extraHeight = 4.1f;      // added while the button stays held
    float perpAmount = 0.f;        // 0 jumps straight up, 1 along the ground's normal
    float steepPerpAmount = 0.5f;  // the same on ground too steep to stand on
    static void Reflect(engine::TypeInfo<CharacterMotorJumping>& t);
};

struct CharacterMotorSliding {
    bool enabled = true;
    float slidingSpeed = 15.f;    // down slopes steeper than the controller climbs
    float sidewaysControl = 1.f;  // how much input steers across the slide
    float speedControl = 0.4f;    // how much input speeds up or brakes the slide
    static void Reflect(engine::TypeInfo<CharacterMotorSliding>& t);
};

// What the body keeps of the platform's motion once it leaves it.
enum class MovementTransferOnJump {
    None = 0,           // nothing
    InitTransfer = 1,   // the platform's velocity at take-off, then air control takes over
    PermaTransfer = 2,  // the platform's velocity stays with the body until it lands
};

struct CharacterMotorMovingPlatform {
    bool enabled = true;
    MovementTransferOnJump movementTransfer = MovementTransferOnJump::PermaTransfer;
    static void Reflect(engine::TypeInfo<CharacterMotorMovingPlatform>& t);
};

class CharacterMotorC : public engine::Behaviour {
  public:
    bool canControl = true;      // false: no steering and no jumps from input (gravity still acts)
    float limitVelocityY = 5.f;  // cap on upward speed while airborne
    bool freezeGravity = false;  // no gravity, no jumps, no vertical speed
    // In swimming water the body floats: it is drawn to swimDepth below swimSurface instead
    // of falling, and cannot jump.
    bool swimming = false;
    float swimSurface = 0.f;  // world height of the water surface
    float swimDepth = 0.5f;   // how deep the body's origin floats under the surface
    bool playerLandingAnim = false;
    bool useFixedUpdate = true;
    glm::vec3 inputMoveDirection{0.f};  // world space, length 0..1
    bool inputJump = false;
    bool grounded = true;
    CharacterMotorMovement movement;
    CharacterMotorJumping jumping;
    CharacterMotorMovingPlatform movingPlatform;
    CharacterMotorSliding sliding;

    [[nodiscard]] glm::vec3 velocity() const noexcept { return velocity_; }
    [[nodiscard]] bool IsJumping() const noexcept { return jumping_; }
    // Drops every speed it carries (after the body was moved by hand, e.g. put back on the ground).
    void Halt() noexcept {
        velocity_ = glm::vec3(0.f);
        frameVelocity_ = glm::vec3(0.f);
    }
    [[nodiscard]] bool IsSliding() const;
    [[nodiscard]] bool TooSteep() const;
    [[nodiscard]] float CalculateJumpVerticalSpeed(float targetJumpHeight) const;
    // The speed limit for a direction in the body's own frame (x sideways, z forward).
    [[nodiscard]] float MaxSpeedInDirection(const glm::vec3& localDirection) const;

    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

    static void Reflect(engine::TypeInfo<CharacterMotorC>& t);

  private:
    void StepMotor(float dt);
    glm::vec3 ApplyInputVelocityChange(glm::vec3 v, float dt);
    glm::vec3 ApplyGravityAndJumping(glm::vec3 v, float dt);
    [[nodiscard]] glm::vec3 DesiredHorizontalVelocity() const;
    void CarryWithPlatform(engine::CharacterController& cc, float dt);
    // Leaving the ground: what the body keeps of the platform's motion.
    glm::vec3 TakeOff();
    engine::CharacterController* Controller();

    engine::Ref<engine::CharacterController> controller_;
    glm::vec3 velocity_{0.f};
    glm::vec3 frameVelocity_{0.f};  // platform velocity kept in the air
    glm::vec3 groundNormal_{0.f};
    glm::vec3 hitGroundNormal_{0.f};  // gathered during the motor's own move
    bool recording_ = false;

    // A press set and cleared between two physics steps (frames outrun steps) still counts.
    bool jumpLatched_ = false;
    bool jumping_ = false;
    bool holdingJump_ = false;
    float lastStartTime_ = 0.f;
    float lastButtonDownTime_ = -100.f;
    glm::vec3 jumpDir_{0.f, 1.f, 0.f};

    engine::Ref<engine::Transform> hitPlatform_, activePlatform_;
    glm::vec3 activeLocalPoint_{0.f}, activeGlobalPoint_{0.f};
    glm::quat activeLocalRotation_{1.f, 0.f, 0.f, 0.f}, activeGlobalRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 platformVelocity_{0.f};
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::MovementTransferOnJump> {
    static constexpr std::array<const char*, 3> names{"None", "InitTransfer", "PermaTransfer"};
};

template <>
struct Codec<game::SlopeCurve> {
    static void Load(const nlohmann::json& j, game::SlopeCurve& v, LoadContext& ctx);
    static void Save(const game::SlopeCurve& v, nlohmann::json& out);
    static void Visit(game::SlopeCurve&, const RefVisitor&) {}
};
}  // namespace engine
