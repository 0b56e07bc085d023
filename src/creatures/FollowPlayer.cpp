/*
 * Moves a companion after its master with a small state machine. Start places it on the master and
 * prepares either an animator or a clip player; Update then switches between Idle and FollowMaster
 * by distance and steps along the route while following. Run changes the animation at those
 * switches, not on each frame.
 */
#include "creatures/FollowPlayer.h"

#include "combat/GlobalConditionC.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"

namespace game {

namespace {
constexpr int kHurtLayer = 10;
}

void FollowPlayer::Reflect(engine::TypeInfo<FollowPlayer>& t) {
    using F = FollowPlayer;
    t.field("master", &F::master)
        .field("mainModel", &F::mainModel)
        .field("useMecanim", &F::useMecanim)
        .field("isMate", &F::isMate)
        .field("animator", &F::animator)
        .field("detectRange", &F::detectRange)
        .field("startFollowDistance", &F::startFollowDistance)
        .field("masterDistance", &F::masterDistance)
        .field("RunSpeed", &F::RunSpeed)
        .field("WalkSpeed", &F::WalkSpeed)
        .field("speed", &F::speed)
        .field("movingAnimation", &F::movingAnimation)
        .field("idleAnimation", &F::idleAnimation)
        .field("hurtAnimation", &F::hurtAnimation)
        .field("freeze", &F::freeze)
        .field("followState", &F::followState)
        .field("hurtVoice", &F::hurtVoice);
}

void FollowPlayer::Start() {
    gameObject()->tag = "Friend";
    controller = GetComponent<engine::CharacterController>();
    // Must come before the animator and clip lookups below, which use mainModel without a check.
    if (!mainModel.get()) mainModel = gameObject();
    if (auto* m = master.get())
        transform()->SetPosition(m->position());
    else
        engine::Log::Info("Please Assign It's Master first");
    followState = AIStatef::Idle;
    if (useMecanim) {
        if (!animator.get()) animator = mainModel->GetComponentInChildren<engine::Animator>(true);
        if (auto* a = animator.get()) a->SetBool("run", false);
    } else {
        clips_ = mainModel->GetComponentInChildren<engine::ClipPlayer>(true);
        if (auto* clips = clips_.get()) {
            if (!idleAnimation.empty()) clips->Play(idleAnimation);
            // The clip player may have no state by that name, so the result is tested before its
            // layer is set.
            if (auto* hurt = hurtAnimation.empty() ? nullptr : clips->state(hurtAnimation))
                hurt->layer = kHurtLayer;
        }
    }
    speed = WalkSpeed;
}

// Gives the master's x and z at the follower's own height. Without a master the result is the
// origin, which a caller cannot tell from a real position.
glm::vec3 FollowPlayer::GetMasterPosition() const {
    const engine::Transform* m = master.get();
    if (!m) return glm::vec3(0.f);
    return {m->position().x, transform()->position().y, m->position().z};
}

void FollowPlayer::Run(bool run) {
    if (useMecanim) {
        if (auto* a = animator.get()) a->SetBool("run", run);
    } else if (auto* clips = clips_.get()) {
        const std::string& clip = run ? movingAnimation : idleAnimation;
        if (!clip.empty()) clips->Play(clip);
    }
}

void FollowPlayer::Update() {
    engine::Transform* m = master.get();
    // Being frozen leaves followState as it is, so the follower later carries on from the same
    // state.
    if (!m || freeze || GlobalConditionC::freezeAll) return;
    engine::Transform* self = transform();
    const float d = glm::distance(m->position(), self->position());
    if (followState == AIStatef::FollowMaster) {
        // Chosen anew on each following frame: with a detectRange of 50 it runs at 7 from 25 units
        // on and walks at 3 below that.
        speed = d >= detectRange * 0.5f ? RunSpeed : WalkSpeed;
        if (d > masterDistance) {
            // Looks at the master (or the path's next corner on the way), so it climbs and
            // descends after it.
            const glm::vec3 next = route_.Next(self->position(), m->position());
            // A corner on the way keeps its x and z but takes the master's height, so the
            // follower's pitch is set by the master and not by the corner.
            self->LookAt(next == m->position() ? next : glm::vec3(next.x, m->position().y, next.z));
            const glm::vec3 step = self->forward() * speed * engine::Time::deltaTime;
            auto* cc = controller.get();
            // Without a working controller the position is written directly, and nothing stops the
            // follower at obstacles.
            if (cc && cc->isActiveAndEnabled())
                cc->Move(step);
            else
                self->SetPosition(self->position() + step);
        } else {
            followState = AIStatef::Idle;
            Run(false);
        }
        return;
    }
    glm::vec3 flat = m->position() - self->position();
    flat.y = 0.f;
    // Starting at 2 units but stopping at 1 keeps it from flickering between the states: at 1.5 an
    // idle follower stays put while a moving one walks on. Pausing matters only inside the start
    // distance, where that same 1.5 sets it off.
    if (d >= startFollowDistance || (followState == AIStatef::Pausing && glm::length(flat) <= detectRange)) {
        followState = AIStatef::FollowMaster;
        Run(true);
    }
}

ENGINE_COMPONENT(FollowPlayer);

}  // namespace game
