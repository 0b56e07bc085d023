#include "creatures/PatrollingAiC.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>

#include "combat/GlobalConditionC.h"
#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/CharacterController.h"

namespace game {

namespace {
constexpr float kFade = 0.2f;
constexpr float kLeg = 20.f;        // metres of a flight leg looked ahead along the mesh
constexpr float kSprintRamp = 1.f;  // seconds from the run to the full sprint

// What the animal may brush against without turning away: the ground and the rocks it stands on.
bool IsGround(const std::string& name) {
    // Terrain must match in full, the others may be any part of the name, and case counts:
    // BigRock_2 is ground, Terrain_2 is not.
    return name == "Terrain" || name.find("Rock") != std::string::npos ||
           name.find("floor") != std::string::npos || name.find("Stage") != std::string::npos;
}
}  // namespace

void PatrollingAiC::Reflect(engine::TypeInfo<PatrollingAiC>& t) {
    using P = PatrollingAiC;
    t.field("walkSpeed", &P::walkSpeed)
        .field("runSpeed", &P::runSpeed)
        .field("speed", &P::speed)
        .field("sprintSpeed", &P::sprintSpeed)
        .field("sprintTime", &P::sprintTime)
        .field("sprintRecover", &P::sprintRecover)
        .field("startle", &P::startle)
        .field("ai", &P::ai)
        .field("state", &P::state)
        .field("movingAnimation", &P::movingAnimation)
        .field("walkAnimation", &P::walkAnimation)
        .field("idleAnimation", &P::idleAnimation)
        .field("mainModel", &P::mainModel)
        .field("idleDuration", &P::idleDuration)
        .field("moveDuration", &P::moveDuration)
        .field("Duration", &P::Duration)
        .field("d2", &P::d2)
        .field("useMecanim", &P::useMecanim)
        .field("animator", &P::animator)
        .field("Run", &P::Run)
        .field("wait", &P::wait)
        .field("Target", &P::Target)
        .field("SelectedParticles", &P::SelectedParticles)
        .field("Player", &P::Player)
        .field("i", &P::i)
        .op("RandomTurning", &P::RandomTurning);
}

void PatrollingAiC::Awake() {
    if (auto* st = GetComponent<StatusC>()) {
        const engine::Ref<PatrollingAiC> self(this);
        // A slain animal patrols no more; an iced one stands.
        death_ = st->onDeath.Subscribe([self](StatusC&, std::string_view side) {
            if (auto* p = self.get(); p && side == "Enemy") p->SetEnabled(false);
        });
        iced_ = st->onIced.Subscribe([self](StatusC&) {
            if (auto* p = self.get()) {
                p->Run = false;
                p->idleDuration = 6.f;
                p->moveDuration = 0.f;
            }
        });
    }
}

void PatrollingAiC::Start() {
    if (auto* marker = Target.get()) marker->SetActive(false);
    ai = GetComponent<AIsetC>();
    AIsetC* a = ai.get();
    if (!a) engine::Log::Warning("PatrollingAiC on \"" + name() + "\": no AIsetC on the animal");
    mainModel = a && a->mainModel.get() ? a->mainModel.get() : gameObject();
    if (a) {
        useMecanim = a->useMecanim;
        movingAnimation = a->movingAnimation;
        idleAnimation = a->idleAnimation;
        walkAnimation = a->walkAnimation;
    }
    if (useMecanim)
        animator = a && a->animator.get() ? a->animator.get()
                                          : mainModel->GetComponentInChildren<engine::Animator>(true);
    if (!Player.get()) Player = engine::FindWithTag("Player");
    Duration = idleDuration;
    d2 = moveDuration;
    breath_ = sprintTime;
}

void PatrollingAiC::Breathe(float dt) {
    if (breath_ < 0.f) breath_ = sprintTime;
    if (Sprinting() && state == 1) {
        breath_ -= dt;
        if (breath_ <= 0.f) tired_ = true;
    } else {
        breath_ =
            std::min(sprintTime, breath_ + (sprintRecover > 0.f ? sprintTime / sprintRecover : 1e9f) * dt);
        if (tired_ && breath_ >= sprintTime * 0.5f) tired_ = false;
    }
}

void PatrollingAiC::Animate(const std::string& clip, bool run, bool walk) {
    // The Animator path ignores the clip name and always sets both flags, so the previous gait is
    // cleared with the same call.
    if (useMecanim) {
        if (auto* an = animator.get()) {
            an->SetBool("run", run);
            an->SetBool("walk", walk);
        }
        return;
    }
    if (clip.empty()) return;
    if (auto* clips = mainModel.get() ? mainModel->GetComponentInChildren<engine::ClipPlayer>(true) : nullptr)
        clips->CrossFade(clip, kFade);
}

void PatrollingAiC::Stand() {
    Animate(idleAnimation, false, false);
    state = 0;
    wait = 0.f;
}

void PatrollingAiC::Update() {
    if (Run && i == 0) {
        RandomTurning();
        i = 1;
    }
    if (GlobalConditionC::freezeAll) {
        Stand();
        return;
    }
    AIsetC* a = ai.get();
    if (a && a->followState != AIState::Idle) return;
    // Stunned, webbed or iced: it neither wanders nor flees until the state ends.
    if (const auto* st = status_.Get(gameObject()); st && st->freeze) return;
    const float dt = engine::Time::deltaTime;
    if (sprintSpeed > 0.f) Breathe(dt);
    if (!Run) startled_ = 0.f;
    if (startled_ > 0.f) {
        startled_ -= dt;
        return;
    }
    // On a flight's leg the sprint builds up over a second, and ends with the breath for it or
    // with the flight.
    if (state == 1 && sprintSpeed > runSpeed && speed >= runSpeed)
        speed = Sprinting() ? std::min(sprintSpeed, speed + (sprintSpeed - runSpeed) * dt / kSprintRamp)
                            : runSpeed;
    if (state == 1) {
        const glm::vec3 step = transform()->forward() * speed * dt;
        // Water ahead turns it away like a wall would; a fleeing animal first tries another way
        // away from its threat, then any way out (water may close every way away).
        if (a && a->Walk(step)) {
            blocked_ = 0;
            // At the end of the clear run a fleeing animal picks its next way away.
            legLeft_ -= glm::length(step);
            if (Run && legLeft_ <= 0.f) TurnAway();
        } else if (a && (++blocked_ > 1 || !TurnAway())) {
            Turn(180);
        }
    }
    if (wait >= idleDuration && state == 0) RandomTurning();
    if (wait >= moveDuration && state == 1) Stand();
    wait += dt;
}

void PatrollingAiC::Turn(int range) {
    // The yaw is an absolute heading in whole degrees and not an offset from the current one: a
    // range of 180 gives 0 to 179.
    const float yaw = static_cast<float>(engine::Random::Range(0, range));
    const glm::vec3 e = transform()->eulerAngles();
    transform()->SetEulerAngles({e.x, yaw, e.z});
}

bool PatrollingAiC::TurnAway() {
    if (!Run || !fleeFrom) return false;
    const glm::vec3 away = transform()->position() - *fleeFrom;
    if (away.x * away.x + away.z * away.z < 1e-4f) return false;
    const float straight = glm::degrees(std::atan2(away.x, away.z));
    float yaw = straight + static_cast<float>(engine::Random::Range(0, 61) - 30);
    legLeft_ = std::numeric_limits<float>::infinity();
    if (const engine::NavMesh* nav = engine::NavMesh::active()) {
        // Along the mesh: the drawn heading unless trees, rocks, a cliff or deep water soon stand
        // in it; then the clearest heading within 60 degrees of straight away.
        const glm::vec3 from = transform()->position();
        const auto clear = [&](float deg) {
            const float r = glm::radians(deg);
            return nav->ClearAhead(from, {std::sin(r), 0.f, std::cos(r)}, kLeg);
        };
        if (const std::optional<float> ahead = clear(yaw)) {
            float best = *ahead;
            if (best < kLeg * 0.5f)
                for (const float off : {0.f, -30.f, 30.f, -60.f, 60.f})
                    if (const float c = clear(straight + off).value_or(0.f); c > best + 0.5f) {
                        best = c;
                        yaw = straight + off;
                    }
            legLeft_ = std::max(best, 2.f);
        }
    }
    const glm::vec3 e = transform()->eulerAngles();
    transform()->SetEulerAngles({e.x, yaw, e.z});
    return true;
}

void PatrollingAiC::RandomTurning() {
    if (!TurnAway()) Turn(360);
    if (!movingAnimation.empty() && Run) {
        idleDuration = 0.f;
        speed = runSpeed;
        moveDuration = d2 + 5.f;
        Animate(movingAnimation, true, false);
    } else {
        i = 0;
        speed = walkSpeed;
        idleDuration = Duration;
        moveDuration = d2;
        Animate(walkAnimation, false, true);
    }
    wait = 0.f;
    state = 1;
}

void PatrollingAiC::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    if (hit.gameObject && !IsGround(hit.gameObject->name) && !TurnAway()) Turn(180);
}

ENGINE_COMPONENT(PatrollingAiC);

}  // namespace game
