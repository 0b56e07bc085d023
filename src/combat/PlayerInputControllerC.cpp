/*
 * Turns the input axes and buttons into a direction, a jump flag and speed limits, which it writes
 * into CharacterMotorC each frame. The air boost is the exception: while airJump is set, Update
 * moves the character controller itself and leaves the motor's input alone. DoubleJumping starts
 * and ends that boost, and airMove blocks another one until OnControllerColliderHit sees ground
 * below.
 */
#include "combat/PlayerInputControllerC.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "combat/CharacterMotorC.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/AnimalModel.h"

namespace game {

namespace {
constexpr float kBoostSeconds = 0.25f;
constexpr float kBoostScale = 4.f;  // (0, 2, v) x 4: 8 units per second up, 4 v forward
}  // namespace

void PlayerInputControllerC::Reflect(engine::TypeInfo<PlayerInputControllerC>& t) {
    using P = PlayerInputControllerC;
    t.field("mainModel", &P::mainModel)
        .field("walkSpeed", &P::walkSpeed)
        .field("walkBackSpeed", &P::walkBackSpeed)
        .field("sprintSpeed", &P::sprintSpeed)
        .field("doubleJump", &P::doubleJump)
        .field("airJump", &P::airJump)
        .field("airMove", &P::airMove)
        .field("stalkSpeed", &P::stalkSpeed)

        .field("motor", &P::motor)
        .field("controller", &P::controller)
        .op("DoubleJumping", &P::DoubleJumping);
}

void PlayerInputControllerC::Start() {
    motor = GetComponent<CharacterMotorC>();
    controller = GetComponent<engine::CharacterController>();
    if (!mainModel.get())
        if (auto* status = GetComponent<StatusC>()) mainModel = status->mainModel;
}

void PlayerInputControllerC::Update() {
    if (engine::Time::timeScale == 0.f) return;
    const float v = engine::Input::GetAxis("Vertical");
    engine::Transform* tr = transform();

    // With the stick fully forward, the quarter second of boost carries the animal about 2 units
    // up and 1 ahead.
    if (airJump) {
        if (auto* cc = controller.get())
            cc->Move(tr->rotation() * glm::vec3(0.f, 2.f, v) * kBoostScale * engine::Time::deltaTime);
        return;
    }

    CharacterMotorC* m = motor.get();
    if (!m) return;
    // Out of play (a panel up, a lost race, eating) the on-screen controls are hidden; keys
    // and pads must not move the animal on either, or it could still run over a finish line.
    if (!gameObject()->CompareTag("Player")) {
        // Written as zero because the motor's fields would otherwise keep the last frame's input.
        m->inputMoveDirection = glm::vec3(0.f);
        m->inputJump = false;
        SetStalking(false);
        return;
    }
    // Asked anew each frame, so leaving the ground or starting to swim ends the stalk even with
    // the button held.
    SetStalking(engine::Input::GetButton("Stalk") && m->grounded && !m->swimming);
    if (engine::Input::GetButtonDown("Jump") && !m->grounded && doubleJump) StartSequence(DoubleJumping());

    // Squared response: half the stick gives a quarter of the speed, for fine steps.
    glm::vec3 d(0.f, 0.f, v);
    float len = glm::length(d);
    // A zero axis skips the division by its length. Squaring keeps the direction: -0.5 becomes
    // -0.25.
    if (len > 0.f) {
        float k = std::min(1.f, len);
        d = d / len * (k * k);
    }
    m->inputMoveDirection = tr->rotation() * d;
    m->inputJump = engine::Input::GetButton("Jump");

    // Stalking outranks the run mode. When running with the default speeds, a stick at 0.4 gets a
    // limit of 6 and at 0.5 a limit of 12.
    if (stalking) {
        m->movement.maxForwardSpeed = stalkSpeed;
    } else if (!PlayerMecanimAnimationC::isRunning) {
        m->movement.maxForwardSpeed = walkSpeed;
    } else {
        m->movement.maxBackwardsSpeed = walkBackSpeed;
        m->movement.maxForwardSpeed = (v >= 0.5f || v <= -0.5f) ? sprintSpeed : walkSpeed;
    }
}

void PlayerInputControllerC::OnDisable() {
    // The flag is static, so it would stay set after this component stops updating.
    SetStalking(false);
}

void PlayerInputControllerC::SetStalking(bool on) {
    // The model is searched only when the state changes, although Update calls this every frame.
    if (on == stalking) return;
    stalking = on;
    // Low to the ground: the model crouches (the body's collider stays as it is).
    engine::SceneObject* model = mainModel.get() ? mainModel.get() : gameObject();
    if (auto* look = model->GetComponentInChildren<engine::AnimalModel>(true)) look->crouch = on ? 1.f : 0.f;
}

engine::Sequence PlayerInputControllerC::DoubleJumping() {
    // A press during the same flight ends here, since airMove stays set after the boost is over.
    if (airMove) co_return;
    airJump = true;
    airMove = true;
    if (auto* m = motor.get()) m->freezeGravity = true;
    co_await engine::Wait(kBoostSeconds);
    // The motor is fetched again because it may have gone during the wait.
    if (auto* m = motor.get()) m->freezeGravity = false;
    airJump = false;
}

void PlayerInputControllerC::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    if (!airMove || !hit.controller) return;
    // Touching a wall or ceiling does not count as landing; only contact from below allows the
    // next boost.
    if (!engine::HasFlag(hit.controller->collisionFlags(), engine::CollisionFlags::Below)) return;
    airMove = false;
    if (auto* m = motor.get()) m->freezeGravity = false;
}

ENGINE_COMPONENT(PlayerInputControllerC);

}  // namespace game
