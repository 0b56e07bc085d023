/*
 * Chooses a clip from the input axes each frame and cross-fades to it on the model's clip player.
 * The run and walk buttons do not choose clips: they change the playback speed and the static
 * isRunning flag, and AnimationSpeedSet carries the speed over to the clip states. Most steps go
 * through Clips, which needs mainModel, so TakeModel runs first in Start.
 */
#include "combat/PlayerAnimationC.h"

#include "combat/AttackTriggerC.h"
#include "combat/GlobalConditionC.h"
#include "combat/GrowthCelebration.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"

namespace game {

namespace {
constexpr float kFade = 0.2f;      // seconds
constexpr float kDeadZone = 0.1f;  // of the axes
constexpr int kHurtLayer = 5;
constexpr int kDoubleJumpLayer = 2;
constexpr float kRunButtonSpeed = 2.5f;
constexpr float kWalkButtonSpeed = 1.5f;

// Initialised at program start for its side effect alone: it registers the hook. isRunning is
// static and outlives any one component, so the Reset phase has to clear it.
[[maybe_unused]] const bool kResetHook = [] {
    engine::Engine::AddHook(
        engine::Phase::Reset, 0, [] { PlayerAnimationC::isRunning = false; }, "PlayerAnimationC");
    return true;
}();
}  // namespace

void PlayerAnimationC::Reflect(engine::TypeInfo<PlayerAnimationC>& t) {
    using P = PlayerAnimationC;
    t.field("runMaxAnimationSpeed", &P::runMaxAnimationSpeed)
        .field("backMaxAnimationSpeed", &P::backMaxAnimationSpeed)
        .field("sprintAnimationSpeed", &P::sprintAnimationSpeed)
        .field("player", &P::player)
        .field("mainModel", &P::mainModel)
        .field("gamePlay", &P::gamePlay)
        .field("idle", &P::idle)
        .field("run", &P::run)
        .field("right", &P::right)
        .field("left", &P::left)
        .field("back", &P::back)
        .field("jump", &P::jump)
        .field("jumpUp", &P::jumpUp)
        .field("hurt", &P::hurt)
        .field("doubleJump", &P::doubleJump)
        .field("runBtn", &P::runBtn)
        .field("walkBtn", &P::walkBtn)
        .op("runBtnPressed", &P::runBtnPressed)
        .op("walkBtnPressed", &P::walkBtnPressed)
        .op("AnimationSpeedSet", &P::AnimationSpeedSet)
        .op("DoubleJumpAnimation", &P::DoubleJumpAnimation);
}

// Looked up on each call, so a changed mainModel takes effect at once. The result can be null, and
// callers must check it.
engine::ClipPlayer* PlayerAnimationC::Clips() const {
    auto* model = mainModel.get();
    return model ? model->GetComponentInChildren<engine::ClipPlayer>(true) : nullptr;
}

// The attack component's model wins and the own object stands in for it; whatever mainModel held
// before is replaced.
void PlayerAnimationC::TakeModel() {
    auto* attack = GetComponent<AttackTriggerC>();
    engine::SceneObject* model = attack ? attack->mainModel.get() : nullptr;
    mainModel = model ? model : gameObject();
}

void PlayerAnimationC::Start() {
    if (!player.get()) player = gameObject();
    TakeModel();
    // PlayerMecanimAnimationC sets the same flag to true in its Start, so with both on one object
    // the later Start decides.
    if (auto* attack = GetComponent<AttackTriggerC>()) attack->useMecanim = false;
    AnimationSpeedSet();
    gamePlay = GetComponent<GrowthCelebration>();
    if (auto* clips = Clips())
        if (auto* s = clips->state(hurt)) s->layer = kHurtLayer;
}

// The clip states hold their own speed, so a new value in the speed fields has no effect until
// this runs. A clip the player does not have is skipped.
void PlayerAnimationC::AnimationSpeedSet() {
    TakeModel();
    engine::ClipPlayer* clips = Clips();
    if (!clips) return;
    for (const std::string* name : {&run, &right, &left})
        if (auto* s = clips->state(*name)) s->speed = runMaxAnimationSpeed;
    if (auto* s = clips->state(back)) s->speed = backMaxAnimationSpeed;
}

void PlayerAnimationC::Update() {
    if (engine::Time::timeScale == 0.f) return;
    engine::ClipPlayer* clips = Clips();
    if (!clips) return;
    // Tested before the ground check, so a frozen player goes to idle even in mid-air.
    if (GlobalConditionC::freezeAll || GlobalConditionC::freezePlayer) {
        clips->CrossFade(idle, kFade);
        return;
    }
    auto* body = player.get();
    auto* cc = body ? body->GetComponent<engine::CharacterController>() : nullptr;
    // In the air no clip is chosen, so a double jump clip is not faded out from here before
    // landing.
    if (!cc || !cc->isGrounded()) return;

    const float h = engine::Input::GetAxis("Horizontal");
    const float v = engine::Input::GetAxis("Vertical");
    // Sideways beats forward: 0.5 across with 1.0 ahead plays right. With both axes within 0.1 of
    // zero, idle stays chosen.
    const std::string* clip = &idle;
    if (h > kDeadZone)
        clip = &right;
    else if (h < -kDeadZone)
        clip = &left;
    else if (v > kDeadZone)
        clip = &run;
    else if (v < -kDeadZone)
        clip = &back;
    clips->CrossFade(*clip, kFade);
}

void PlayerAnimationC::runBtnPressed() {
    runMaxAnimationSpeed = kRunButtonSpeed;
    isRunning = true;
    SetActive(runBtn, false);
    SetActive(walkBtn, true);
    AnimationSpeedSet();
}

void PlayerAnimationC::walkBtnPressed() {
    runMaxAnimationSpeed = kWalkButtonSpeed;
    isRunning = false;
    SetActive(runBtn, true);
    SetActive(walkBtn, false);
    AnimationSpeedSet();
}

// The layer is set before Play, so the clip already has it when it starts.
void PlayerAnimationC::DoubleJumpAnimation() {
    engine::ClipPlayer* clips = Clips();
    if (!clips) return;
    if (auto* s = clips->state(doubleJump)) s->layer = kDoubleJumpLayer;
    clips->Play(doubleJump);
}

ENGINE_COMPONENT(PlayerAnimationC);

}  // namespace game
