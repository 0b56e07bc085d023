/*
 * Moves a character one step at a time. StepMotor bends the carried velocity toward the input,
 * adds gravity and jumps, shifts the body along with its platform and then hands the velocity to
 * the controller's Move. Contacts reported during that move set the ground normal and the platform
 * that the next step works from, so the order of these stages matters. Either FixedUpdate or
 * Update drives the steps, picked by useFixedUpdate. The code at the end loads and saves the slope
 * curve as a plain list of keys.
 */
#include "combat/CharacterMotorC.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"

namespace game {

namespace {
constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
// A jump press this long before touching down still jumps on landing.
constexpr float kJumpBuffer = 0.2f;

glm::vec3 Horizontal(const glm::vec3& v) {
    return {v.x, 0.f, v.z};
}

glm::vec3 ClampLength(const glm::vec3& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0.f ? v * (maxLength / len) : v;
}

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    float len = glm::length(v);
    return len > 1e-6f ? v / len : glm::vec3(0.f);
}

// Keeps the speed of a horizontal velocity but lays it along the ground.
glm::vec3 AlongGround(const glm::vec3& hVelocity, const glm::vec3& groundNormal) {
    float speed = glm::length(hVelocity);
    if (speed < 1e-6f) return glm::vec3(0.f);
    // The first cross product gives the level axis across the travel; crossing it with the normal
    // gives a direction that lies in the ground plane and keeps the heading. On a 45 degree slope
    // a speed of 6 becomes about 4.24 level and 4.24 vertical.
    glm::vec3 sideways = glm::cross(kUp, hVelocity);
    return NormalizedOrZero(glm::cross(sideways, groundNormal)) * speed;
}
}  // namespace

// Finds the first key at or beyond the angle and interpolates from the key before it. With the
// default keys, 45 degrees lies between (0, 1) and (90, 0) and gives 0.5. An empty curve gives 1,
// so it slows nothing.
float SlopeCurve::Evaluate(float angle) const {
    if (keys.empty()) return 1.f;
    if (angle <= keys.front().x) return keys.front().y;
    if (angle >= keys.back().x) return keys.back().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const glm::vec2 a = keys[i - 1], b = keys[i];
        if (angle <= b.x) {
            float span = b.x - a.x;
            return span > 0.f ? a.y + (b.y - a.y) * (angle - a.x) / span : b.y;
        }
    }
    return keys.back().y;
}

void CharacterMotorMovement::Reflect(engine::TypeInfo<CharacterMotorMovement>& t) {
    using M = CharacterMotorMovement;
    t.field("maxForwardSpeed", &M::maxForwardSpeed)
        .field("maxSidewaysSpeed", &M::maxSidewaysSpeed)
        .field("maxBackwardsSpeed", &M::maxBackwardsSpeed)
        .field("slopeSpeedMultiplier", &M::slopeSpeedMultiplier)
        .field("maxGroundAcceleration", &M::maxGroundAcceleration)
        .field("maxAirAcceleration", &M::maxAirAcceleration)
        .field("gravity", &M::gravity)
        .field("maxFallSpeed", &M::maxFallSpeed);
}

void CharacterMotorJumping::Reflect(engine::TypeInfo<CharacterMotorJumping>& t) {
    using J = CharacterMotorJumping;
    t.field("enabled", &J::enabled)
        .field("baseHeight", &J::baseHeight)
        .field("extraHeight", &J::extraHeight)
        .field("perpAmount", &J::perpAmount)
        .field("steepPerpAmount", &J::steepPerpAmount);
}

void CharacterMotorSliding::Reflect(engine::TypeInfo<CharacterMotorSliding>& t) {
    using S = CharacterMotorSliding;
    t.field("enabled", &S::enabled)
        .field("slidingSpeed", &S::slidingSpeed)
        .field("sidewaysControl", &S::sidewaysControl)
        .field("speedControl", &S::speedControl);
}

void CharacterMotorMovingPlatform::Reflect(engine::TypeInfo<CharacterMotorMovingPlatform>& t) {
    t.field("enabled", &CharacterMotorMovingPlatform::enabled)
        .field("movementTransfer", &CharacterMotorMovingPlatform::movementTransfer);
}

void CharacterMotorC::Reflect(engine::TypeInfo<CharacterMotorC>& t) {
    using C = CharacterMotorC;
    t.field("canControl", &C::canControl)
        .field("limitVelocityY", &C::limitVelocityY)
        .field("freezeGravity", &C::freezeGravity)
        .field("swimming", &C::swimming)
        .field("swimSurface", &C::swimSurface)
        .field("swimDepth", &C::swimDepth)
        .field("playerLandingAnim", &C::playerLandingAnim)
        .field("useFixedUpdate", &C::useFixedUpdate)
        .field("inputMoveDirection", &C::inputMoveDirection)
        .field("inputJump", &C::inputJump)
        .field("grounded", &C::grounded)
        .field("movement", &C::movement)
        .field("jumping", &C::jumping)
        .field("movingPlatform", &C::movingPlatform)
        .field("sliding", &C::sliding);
}

engine::CharacterController* CharacterMotorC::Controller() {
    if (!controller_.get()) controller_ = GetComponent<engine::CharacterController>();
    return controller_.get();
}

void CharacterMotorC::FixedUpdate() {
    if (useFixedUpdate) StepMotor(engine::Time::deltaTime);
}

void CharacterMotorC::Update() {
    if (!useFixedUpdate) StepMotor(engine::Time::deltaTime);
}

void CharacterMotorC::LateUpdate() {
    // ApplyGravityAndJumping combines the latch with inputJump and clears it, so one latch serves
    // one step.
    if (useFixedUpdate && inputJump) jumpLatched_ = true;
}

bool CharacterMotorC::TooSteep() const {
    const engine::CharacterController* cc = controller_.get();
    float limit = cc ? cc->slopeLimit : 45.f;
    // The normal's y is the cosine of the slope angle, so steeper ground has the smaller value.
    // With a limit of 45 degrees (0.707), a 50 degree slope (0.643) is too steep, and so is one
    // exactly at the limit.
    return groundNormal_.y <= std::cos(glm::radians(limit));
}

bool CharacterMotorC::IsSliding() const {
    return grounded && sliding.enabled && TooSteep();
}

float CharacterMotorC::CalculateJumpVerticalSpeed(float targetJumpHeight) const {
    // Launch speed for a height under constant gravity, v = sqrt(2gh): height 1 and gravity 10
    // give about 4.47. Negative inputs count as 0, which keeps the root real.
    return std::sqrt(2.f * std::max(0.f, targetJumpHeight) * std::max(0.f, movement.gravity));
}

float CharacterMotorC::MaxSpeedInDirection(const glm::vec3& localDirection) const {
    glm::vec3 d = Horizontal(localDirection);
    float len = glm::length(d);
    if (len < 1e-6f) return 0.f;
    // Only the direction counts from here on; the length of the input is applied later by
    // DesiredHorizontalVelocity. With 6 forward and 3 sideways, an even diagonal gives 1 /
    // sqrt(0.5/9 + 0.5/36), about 3.8.
    d /= len;
    // An ellipse with the sideways limit across and the forward or backward limit along.
    const float along = d.z > 0.f ? movement.maxForwardSpeed : movement.maxBackwardsSpeed;
    const float across = movement.maxSidewaysSpeed;
    float denom = 0.f;
    if (std::abs(d.x) > 1e-6f) {
        // A zero limit blocks a direction with any noticeable part along that axis, and also
        // avoids dividing by zero. Pure forward travel skips this test.
        if (across <= 0.f) return 0.f;
        denom += (d.x / across) * (d.x / across);
    }
    if (std::abs(d.z) > 1e-6f) {
        if (along <= 0.f) return 0.f;
        denom += (d.z / along) * (d.z / along);
    }
    return denom > 0.f ? 1.f / std::sqrt(denom) : 0.f;
}

glm::vec3 CharacterMotorC::DesiredHorizontalVelocity() const {
    const engine::Transform* tr = transform();
    glm::vec3 local = tr->InverseTransformDirection(inputMoveDirection);
    local.y = 0.f;
    float maxSpeed = MaxSpeedInDirection(local);
    if (grounded) {
        // The y of the unit velocity is the sine of the climb angle, positive uphill. Climbing at
        // 30 degrees with the default curve leaves two thirds of the speed, while downhill angles
        // keep all of it. The clamp keeps rounding from pushing asin out of its domain.
        glm::vec3 dir = NormalizedOrZero(velocity_);
        float slopeAngle = glm::degrees(std::asin(std::clamp(dir.y, -1.f, 1.f)));
        maxSpeed *= movement.slopeSpeedMultiplier.Evaluate(slopeAngle);
    }
    return tr->TransformDirection(local * maxSpeed);
}

glm::vec3 CharacterMotorC::ApplyInputVelocityChange(glm::vec3 v, float dt) {
    // This overwrites the public input field, so the direction has to be set again after control
    // returns.
    if (!canControl) inputMoveDirection = glm::vec3(0.f);

    glm::vec3 desired;
    if (IsSliding()) {
        // The level part of the ground normal points downhill. At slidingSpeed 15 and speedControl
        // 0.4, full input downhill asks for 21 and full input uphill for 9, so input alone brakes
        // the slide but does not reverse it.
        glm::vec3 down = NormalizedOrZero(Horizontal(groundNormal_));
        glm::vec3 along = down * glm::dot(inputMoveDirection, down);
        desired =
            down + along * sliding.speedControl + (inputMoveDirection - along) * sliding.sidewaysControl;
        desired *= sliding.slidingSpeed;
    } else {
        desired = DesiredHorizontalVelocity();
    }

    // The kept platform velocity is part of the target; otherwise air acceleration would wear it
    // away as if it were unwanted speed. It is zero again after landing.
    if (movingPlatform.enabled && movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer) {
        desired += frameVelocity_;
        desired.y = 0.f;
    }

    // In the air the vertical speed is dropped so that the acceleration limit is spent on steering
    // alone; ApplyGravityAndJumping picks it up again from velocity_.
    if (grounded)
        desired = AlongGround(desired, groundNormal_);
    else
        v.y = 0.f;

    const float maxAcceleration = grounded ? movement.maxGroundAcceleration : movement.maxAirAcceleration;
    // The limit is per step: 30 units per second squared over 0.02 s allows a change of 0.6, so
    // reaching 6 from standstill takes ten steps.
    glm::vec3 change = ClampLength(desired - v, std::max(0.f, maxAcceleration) * dt);
    // Without control the input is zero, which brakes a body on walkable ground. In the air the
    // change is skipped, so the body keeps its momentum.
    if (grounded || canControl) v += change;
    if (grounded) v.y = std::min(v.y, 0.f);
    return v;
}

glm::vec3 CharacterMotorC::ApplyGravityAndJumping(glm::vec3 v, float dt) {
    const bool jump = inputJump || jumpLatched_;
    // Cleared before the early returns below, so a press latched while frozen or swimming does not
    // cause a jump afterwards.
    jumpLatched_ = false;
    if (freezeGravity) {
        v.y = 0.f;
        return v;
    }
    if (swimming) {
        // The speed is three times the remaining distance, capped at 3. Half a unit too deep rises
        // at 1.5, and the body slows as it nears its floating height.
        const float below = swimSurface - swimDepth - transform()->position().y;
        v.y = std::clamp(below * 3.f, -3.f, 3.f);
        return v;
    }
    const float now = engine::Time::time;
    // A time of -100 means no press is pending. Releasing the button clears the mark, so an early
    // press must still be held at touchdown. A held button is stamped once, so holding it through
    // a flight longer than kJumpBuffer does not jump again on landing.
    if (!jump || !canControl) {
        holdingJump_ = false;
        lastButtonDownTime_ = -100.f;
    }
    if (jump && lastButtonDownTime_ < 0.f && canControl) lastButtonDownTime_ = now;

    if (grounded) {
        // The small downward speed presses the body onto the ground so that the move reports a
        // contact. Without a contact StepMotor would treat the step as a fall.
        v.y = std::min(0.f, v.y) - movement.gravity * dt;
    } else {
        v.y = velocity_.y - movement.gravity * dt;
        if (jumping_ && holdingJump_) {
            // With the default base height and gravity the launch speed is about 4.47, so an
            // extraHeight of 4.1 lets the hold last about 0.92 seconds.
            const float jumpSpeed = CalculateJumpVerticalSpeed(jumping.baseHeight);
            // Held: gravity is cancelled along the jump for as long as it takes to rise extraHeight.
            if (jumpSpeed > 0.f && now < lastStartTime_ + jumping.extraHeight / jumpSpeed)
                v += jumpDir_ * movement.gravity * dt;
        }
        v.y = std::max(v.y, -movement.maxFallSpeed);
        v.y = std::min(v.y, limitVelocityY);
    }

    if (grounded) {
        if (jumping.enabled && canControl && now - lastButtonDownTime_ < kJumpBuffer) {
            // Cleared before the move, so CarryWithPlatform no longer carries the body and
            // StepMotor does not also report this jump as a fall.
            grounded = false;
            jumping_ = true;
            lastStartTime_ = now;
            lastButtonDownTime_ = -100.f;
            holdingJump_ = true;
            // The amount blends from straight up to the ground normal. On a 60 degree slope, 0.5
            // leans the jump 30 degrees away from the slope.
            const float perp = TooSteep() ? jumping.steepPerpAmount : jumping.perpAmount;
            jumpDir_ = NormalizedOrZero(glm::mix(kUp, groundNormal_.y > 0.f ? groundNormal_ : kUp, perp));
            if (jumpDir_.y <= 0.f) jumpDir_ = kUp;
            // Removes the downward press added above, which would otherwise cut into the launch
            // speed.
            v.y = 0.f;
            v += jumpDir_ * CalculateJumpVerticalSpeed(jumping.baseHeight);
            v += TakeOff();
            SendMessage("OnJump");
        } else {
            holdingJump_ = false;
        }
    }
    return v;
}

// Shared by jumping and by losing the ground. The return value is a one-time push that includes
// the platform's vertical speed, while frameVelocity_ keeps only the level part, for later steps
// of PermaTransfer.
glm::vec3 CharacterMotorC::TakeOff() {
    frameVelocity_ = glm::vec3(0.f);
    activePlatform_.reset();
    if (!movingPlatform.enabled || movingPlatform.movementTransfer == MovementTransferOnJump::None)
        return glm::vec3(0.f);
    if (movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer)
        frameVelocity_ = Horizontal(platformVelocity_);
    return platformVelocity_;
}

void CharacterMotorC::CarryWithPlatform(engine::CharacterController& cc, float dt) {
    engine::Transform* platform = activePlatform_.get();
    if (!movingPlatform.enabled || !grounded || !platform) {
        platformVelocity_ = glm::vec3(0.f);
        return;
    }
    engine::Transform* tr = transform();
    // The remembered point, seen from where the platform is now, minus where it was after the last
    // step. A shift of 0.1 in 0.02 s makes a platform velocity of 5.
    glm::vec3 delta = platform->TransformPoint(activeLocalPoint_) - activeGlobalPoint_;
    if (glm::length(delta) > 1e-6f) cc.Move(delta);
    // Only the platform's turn about the vertical: the body stays upright.
    glm::quat turn = platform->rotation() * activeLocalRotation_ * glm::inverse(activeGlobalRotation_);
    float yaw = engine::QuatToEuler(turn).y;
    // Turns the short way round: 350 degrees becomes -10.
    if (yaw > 180.f) yaw -= 360.f;
    if (std::abs(yaw) > 1e-4f) tr->Rotate(kUp, yaw, engine::Space::World);
    platformVelocity_ = dt > 0.f ? delta / dt : glm::vec3(0.f);
}

void CharacterMotorC::StepMotor(float dt) {
    engine::CharacterController* cc = Controller();
    if (!cc || !cc->isActiveAndEnabled() || dt <= 0.f) return;
    engine::Transform* tr = transform();

    glm::vec3 v = ApplyInputVelocityChange(velocity_, dt);
    v = ApplyGravityAndJumping(v, dt);
    CarryWithPlatform(*cc, dt);

    // Taken after the platform has carried the body, so that shift does not count as the body's
    // own velocity.
    const glm::vec3 before = tr->position();
    hitGroundNormal_ = glm::vec3(0.f);
    hitPlatform_.reset();
    recording_ = true;
    cc->Move(v * dt);
    recording_ = false;
    groundNormal_ = hitGroundNormal_;

    // What the move really achieved: walls take away the speed pushed into them, and a
    // ceiling ends the held part of a jump.
    const glm::vec3 moved = (tr->position() - before) / dt;
    const glm::vec3 oldH = Horizontal(v);
    const float oldH2 = glm::dot(oldH, oldH);
    // Keeps the share of the wanted level velocity that was achieved along its own heading. If a
    // run at 6 gets only 3 forward, 3 remains, and any sideways slip along the wall is ignored.
    // The clamp rules out a reversed or increased speed.
    velocity_ = oldH2 > 1e-12f ? oldH * std::clamp(glm::dot(Horizontal(moved), oldH) / oldH2, 0.f, 1.f)
                               : glm::vec3(0.f);
    velocity_.y = moved.y;
    if (velocity_.y < v.y - 0.001f) {
        if (velocity_.y < 0.f)
            velocity_.y = v.y;  // stepped down more than it fell: keep the fall speed
        else
            holdingJump_ = false;
    }

    // Slopes up to about 89 degrees count as ground here; IsSliding deals with the steep ones.
    const bool onGround = groundNormal_.y > 0.01f;
    if (grounded && !onGround) {
        grounded = false;
        velocity_ += TakeOff();
        SendMessage("OnFall");
    } else if (!grounded && onGround) {
        grounded = true;
        jumping_ = false;
        frameVelocity_ = glm::vec3(0.f);
        SendMessage("OnLand");
        if (playerLandingAnim) SendMessage("PlayLandingAnim");
    }

    if (movingPlatform.enabled && grounded && hitPlatform_.get()) {
        engine::Transform* platform = hitPlatform_.get();
        // Stores the body's pose both in the world and relative to the platform. CarryWithPlatform
        // compares the two in the next step to find how the platform has moved.
        activePlatform_ = platform;
        activeGlobalPoint_ = tr->position();
        activeLocalPoint_ = platform->InverseTransformPoint(activeGlobalPoint_);
        activeGlobalRotation_ = tr->rotation();
        activeLocalRotation_ = glm::inverse(platform->rotation()) * activeGlobalRotation_;
    } else {
        activePlatform_.reset();
    }
}

void CharacterMotorC::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    // Only contacts of the motor's own move decide what it stands on.
    if (!recording_) return;
    // Keeps the flattest of the upward-facing contacts. Contacts met while moving upward are
    // ignored, so the launch of a jump does not land at once on the ground it leaves.
    if (hit.normal.y > 0.01f && hit.normal.y > hitGroundNormal_.y && hit.moveDirection.y <= 1e-4f) {
        hitGroundNormal_ = hit.normal;
        if (hit.collider) hitPlatform_ = hit.collider->transform();
    }
}

}  // namespace game

namespace engine {

void Codec<game::SlopeCurve>::Load(const nlohmann::json& j, game::SlopeCurve& v, LoadContext& ctx) {
    std::vector<glm::vec2> keys;
    Codec<std::vector<glm::vec2>>::Load(j, keys, ctx);
    // Evaluate searches the keys in order and divides by the gap between neighbours, so angles
    // must strictly rise and equal ones are refused too. An empty list passes these checks.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!std::isfinite(keys[i].x) || !std::isfinite(keys[i].y))
            ctx.Fail("key " + std::to_string(i) + " is not a finite number");
        if (i > 0 && keys[i].x <= keys[i - 1].x)
            ctx.Fail("key " + std::to_string(i) + ": angles must increase");
    }
    v.keys = std::move(keys);
}

void Codec<game::SlopeCurve>::Save(const game::SlopeCurve& v, nlohmann::json& out) {
    Codec<std::vector<glm::vec2>>::Save(v.keys, out);
}

}  // namespace engine

namespace game {
ENGINE_COMPONENT(CharacterMotorC);
}  // namespace game
