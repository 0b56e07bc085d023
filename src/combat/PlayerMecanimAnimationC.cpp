#include "combat/PlayerMecanimAnimationC.h"

#include <algorithm>

#include "combat/AttackTriggerC.h"
#include "combat/GlobalConditionC.h"
#include "combat/StatusC.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"

namespace game {

namespace {
constexpr float kRunDrain = 3.f;       // mana per second while running forward
constexpr float kRefill = 6.f;         // mana per second otherwise
constexpr float kTooTiredToRun = 5.f;  // below this the animal drops to a walk
// The gap between the two limits stops the mode from flickering. After dropping out just below 5,
// refilling at 6 per second takes about 0.8 seconds to allow a run again.
constexpr float kRestedToRun = 10.f;   // a walk turns into a run only from here

// A static flag would otherwise carry the run mode across a Reset.
[[maybe_unused]] const bool kResetHook = [] {
    engine::Engine::AddHook(
        engine::Phase::Reset, 0, [] { PlayerMecanimAnimationC::isRunning = false; },
        "PlayerMecanimAnimationC");
    return true;
}();
}  // namespace

void PlayerMecanimAnimationC::Reflect(engine::TypeInfo<PlayerMecanimAnimationC>& t) {
    using P = PlayerMecanimAnimationC;
    t.field("player", &P::player)
        .field("mainModel", &P::mainModel)
        .field("animator", &P::animator)
        .field("controller", &P::controller)
        .field("moveHorizontalState", &P::moveHorizontalState)
        .field("moveVerticalState", &P::moveVerticalState)
        .field("jumpState", &P::jumpState)
        .field("hurtState", &P::hurtState)
        .field("attacking", &P::attacking)
        .field("flinch", &P::flinch)
        .field("Stats", &P::Stats)
        .op("AttackAnimation", &P::AttackAnimation)
        .op("PlayAnim", &P::PlayAnim)
        .op("RunOrWalk", &P::RunOrWalk);
}

void PlayerMecanimAnimationC::Start() {
    if (!player.get()) player = gameObject();
    AttackTriggerC* attack = GetComponent<AttackTriggerC>();
    // AttackTriggerC's choice replaces a mainModel that was set beforehand; a preset one counts
    // only when that component is absent.
    if (attack) mainModel = attack->mainModel.get() ? attack->mainModel.get() : attack->gameObject();
    if (auto* model = mainModel.get()) {
        // The stats sit on the model or on the body that carries it.
        Stats = model->GetComponentInParent<StatusC>();
    }
    // Reached only with neither AttackTriggerC nor a preset model. From here on mainModel is set,
    // which the dereference below relies on.
    if (!mainModel.get()) {
        mainModel = gameObject();
        if (!Stats.get()) Stats = GetComponent<StatusC>();
    }
    if (!animator.get()) animator = mainModel->GetComponentInChildren<engine::Animator>(true);
    if (auto* p = player.get()) controller = p->GetComponent<engine::CharacterController>();
    if (attack) attack->useMecanim = true;
    // The flag is static, so a new player would otherwise inherit the run mode of the previous
    // one.
    isRunning = false;
}

void PlayerMecanimAnimationC::Update() {
    engine::Animator* anim = animator.get();
    if (auto* attack = GetComponent<AttackTriggerC>()) {
        attacking = attack->isCasting;
        flinch = attack->flinch;
    }
    if (anim) anim->SetBool(hurtState, flinch);
    if (attacking || flinch || GlobalConditionC::freezeAll || GlobalConditionC::freezePlayer) return;

    auto* cc = controller.get();
    if (anim && cc && cc->isGrounded()) {
        anim->SetFloat(moveHorizontalState, engine::Input::GetAxis("Horizontal"));
        anim->SetFloat(moveVerticalState, engine::Input::GetAxis("Vertical"));
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) RunOrWalk();
    HoldToRun();
    // Restarting the state every frame the button is held would freeze it on its first frame.
    if (anim && engine::Input::GetAxis("Jump") != 0.f) {
        const bool inJump = anim->GetCurrentAnimatorStateInfo().IsName(jumpState) ||
                            anim->GetNextAnimatorStateInfo().IsName(jumpState);
        if (!inJump) anim->Play(jumpState);
    }

    StatusC* stats = Stats.get();
    if (!stats) return;
    const float dt = engine::Time::deltaTime;
    if (isRunning && engine::Input::GetAxis("Vertical") > 0.f) {
        stats->mana -= kRunDrain * dt;
        if (stats->mana < kTooTiredToRun) RunOrWalk();
    } else if (stats->mana < static_cast<float>(stats->maxMana)) {
        stats->mana = std::min(stats->mana + kRefill * dt, static_cast<float>(stats->maxMana));
    }
}

// A toggle. Starting to run is refused below 10 mana and leaves the animator untouched; without
// stats there is no limit. Stopping always succeeds.
void PlayerMecanimAnimationC::RunOrWalk() {
    if (!isRunning) {
        if (auto* stats = Stats.get(); stats && stats->mana < kRestedToRun) return;
        isRunning = true;
    } else {
        isRunning = false;
    }
    if (auto* anim = animator.get()) anim->SetBool("isRunning", isRunning);
}

// A held Shift keeps asking to run: a tired animal drops to a walk as the rule says and runs
// again as soon as it is rested enough, and letting go walks. A run started with R is not
// ended by a Shift the player merely tapped.
void PlayerMecanimAnimationC::HoldToRun() {
    if (engine::Input::GetKeyDown(engine::KeyCode::LeftShift)) runHeld_ = !isRunning;
    if (!runHeld_) return;
    if (!engine::Input::GetKey(engine::KeyCode::LeftShift)) {
        runHeld_ = false;
        if (isRunning) RunOrWalk();
        return;
    }
    if (!isRunning) RunOrWalk();
}

void PlayerMecanimAnimationC::AttackAnimation(std::string anim) {
    if (auto* a = animator.get()) a->Play(anim);
}

void PlayerMecanimAnimationC::PlayAnim(std::string anim) {
    if (auto* a = animator.get()) a->Play(anim);
}

void PlayerMecanimAnimationC::SetWeaponType(int val, const std::string& idle) {
    if (auto* a = animator.get()) {
        a->SetInteger("weaponType", val);
        a->Play(idle);
    }
}

ENGINE_COMPONENT(PlayerMecanimAnimationC);

}  // namespace game
