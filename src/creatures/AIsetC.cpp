#include "creatures/AIsetC.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "platform/core/Reflect.h"
#include "platform/services/Difficulty.h"

#include "combat/BulletStatusC.h"
#include "combat/GlobalConditionC.h"
#include "combat/PlayerInputControllerC.h"
#include "combat/StatusC.h"
#include "creatures/PatrollingAiC.h"
#include "creatures/WorldLookup.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/WaterSurface.h"
#include "platform/ui/Canvas.h"

namespace game {

namespace {
constexpr float kFade = 0.2f;
constexpr float kGravity = 9.81f;
constexpr float kMaxFall = 20.f;
constexpr float kCastEffectTime = 0.5f;
constexpr float kAimStep = 0.3f;    // height difference from which the aim is raised
constexpr float kSideReach = 45.f;  // degrees either way of its side from which a pack member strikes
}  // namespace

void AIsetC::Reflect(engine::TypeInfo<AIsetC>& t) {
    using A = AIsetC;
    t.field("Agressive", &A::Agressive)
        .field("mainModel", &A::mainModel)
        .field("followTarget", &A::followTarget)
        .field("approachDistance", &A::approachDistance)
        .field("detectRange", &A::detectRange)
        .field("lostSight", &A::lostSight)
        .field("speed", &A::speed)
        .field("FleeAwayDistance", &A::FleeAwayDistance)
        .field("useMecanim", &A::useMecanim)
        .field("animator", &A::animator)
        .field("movingAnimation", &A::movingAnimation)
        .field("walkAnimation", &A::walkAnimation)
        .field("idleAnimation", &A::idleAnimation)
        .field("attackAnimation", &A::attackAnimation)
        .field("hurtAnimation", &A::hurtAnimation)
        .field("flinch", &A::flinch)
        .field("stability", &A::stability)
        .field("freeze", &A::freeze)
        .field("bulletPrefab", &A::bulletPrefab)
        .field("attackPoint", &A::attackPoint)
        .field("CastEffect", &A::CastEffect)
        .field("attackCast", &A::attackCast)
        .field("attackDelay", &A::attackDelay)
        .field("followState", &A::followState)
        .field("distance", &A::distance)
        .field("atk", &A::atk)
        .field("matk", &A::matk)
        .field("knock", &A::knock)
        .field("cancelAttack", &A::cancelAttack)
        .field("attacking", &A::attacking)
        .field("castSkill", &A::castSkill)
        .field("gos", &A::gos)
        .field("attackVoice", &A::attackVoice)
        .field("hurtVoice", &A::hurtVoice)
        .field("aimAtTarget", &A::aimAtTarget)
        .field("aimUpward", &A::aimUpward)
        .field("HealthCanvas", &A::HealthCanvas)
        .field("isPatrolling", &A::isPatrolling)
        .field("distance1", &A::distance1)
        .field("herdRadius", &A::herdRadius)
        .field("herdAlarm", &A::herdAlarm)
        .field("ambush", &A::ambush)
        .field("flank", &A::flank)
        .op("FindPlayer", &A::FindPlayer)
        .op("FindClosestEnemy", &A::FindClosestEnemy)
        .op("CheckDistance", &A::CheckDistance)
        .op("Flinch", &A::Flinch);
}

// A slain animal stops; a posed body lies a while, then goes. Its health panel goes quiet.
void AIsetC::StopAtDeath(StatusC& s) {
    SetEnabled(false);
    if (useMecanim) {
        followTarget.reset();
        s.LieDead(10.f);
    }
    if (auto* canvas = HealthCanvas.get()) {
        canvas->SetEnabled(false);
        if (auto* sound = canvas->GetComponent<engine::AudioSource>()) sound->SetEnabled(false);
    }
}

// Subscribed at once: an animal may die in the frame it appears, before it starts.
void AIsetC::Awake() {
    if (auto* st = GetComponent<StatusC>()) st->TellAi(this, "Enemy", death_, flinch_);
}

void AIsetC::ShotFlinch(glm::vec3 dir) {
    Flinch(dir);
}

void AIsetC::Start() {
    engine::SceneObject* self = gameObject();
    self->tag = "Enemy";
    // The health display starts hidden together with its sound; ShowHealthCanvas later switches
    // both as a pair.
    if (auto* canvas = self->GetComponentInChildren<engine::Canvas>(true)) {
        HealthCanvas = canvas;
        if (canvas->enabled()) canvas->SetEnabled(false);
        if (auto* sound = canvas->GetComponent<engine::AudioSource>()) sound->SetEnabled(false);
    }
    if (!attackPoint.get()) attackPoint = transform();
    if (!mainModel.get()) mainModel = self;
    status_ = GetComponent<StatusC>();
    patrol_ = GetComponent<PatrollingAiC>();
    controller_ = GetComponent<engine::CharacterController>();
    voice_ = GetComponent<engine::AudioSource>();
    // The status gets the resolved model, while attack values are copied from it once, so a later
    // change of the status's atk or matk does not reach this animal's strikes.
    if (StatusC* st = status_.get()) {
        st->useMecanim = useMecanim;
        st->mainModel = mainModel;
        atk = st->atk;
        matk = st->matk;
    }
    followState = AIState::Idle;
    if (!useMecanim) {
        clips_ = mainModel->GetComponentInChildren<engine::ClipPlayer>(true);
        if (auto* clips = clips_.get()) {
            if (!idleAnimation.empty()) clips->Play(idleAnimation);
            // A layer of its own lets the hurt clip play over the movement clips.
            if (auto* hurt = hurtAnimation.empty() ? nullptr : clips->state(hurtAnimation))
                hurt->layer = kHurtLayer;
        }
    } else if (!animator.get()) {
        animator = mainModel->GetComponentInChildren<engine::Animator>(true);
    }
    const PatrollingAiC* p = patrol_.get();
    // Remembers whether the animal patrolled from the start. FindPlayer uses this to tell a
    // regular patrol, which must go on after a flight, from one enabled only for fleeing.
    isPatrolling = p && p->enabled();
}

// Null in Animator mode, so callers need just one check before they touch clips.
engine::ClipPlayer* AIsetC::Clips() const {
    return useMecanim ? nullptr : clips_.get();
}

void AIsetC::PlayIdle() {
    if (useMecanim) {
        if (auto* a = animator.get()) a->SetBool("run", false);
    } else if (auto* clips = Clips(); clips && !idleAnimation.empty()) {
        clips->CrossFade(idleAnimation, kFade);
    }
}

void AIsetC::PlayMoving() {
    if (useMecanim) {
        if (auto* a = animator.get()) a->SetBool("run", true);
    } else if (auto* clips = Clips(); clips && !movingAnimation.empty()) {
        clips->CrossFade(movingAnimation, kFade);
    }
}

// Returns early when nothing changes, so it can be called every frame.
void AIsetC::ShowHealthCanvas(bool show) {
    engine::Canvas* canvas = HealthCanvas.get();
    if (!canvas || canvas->enabled() == show) return;
    canvas->SetEnabled(show);
    if (auto* sound = canvas->GetComponent<engine::AudioSource>()) sound->SetEnabled(show);
}

// Takes the target's x and z but the animal's own height, which makes the distance in Update a
// purely horizontal one. Without a target it gives the own position, a distance of 0, so Update
// leaves before using it in that case.
glm::vec3 AIsetC::GetDestination() const {
    const engine::Transform* t = followTarget.get();
    const glm::vec3 own = transform()->position();
    if (!t) return own;
    const glm::vec3 p = t->position();
    return {p.x, own.y, p.z};
}

// Includes the height difference, unlike the distance in Update. Infinity for a missing target
// fails any test against a finite upper limit.
float AIsetC::StraightDistance() const {
    const engine::Transform* t = followTarget.get();
    return t ? glm::distance(t->position(), transform()->position()) : std::numeric_limits<float>::infinity();
}

void AIsetC::FacePoint(glm::vec3 p) {
    engine::Transform* self = transform();
    const glm::vec3 own = self->position();
    p.y = own.y;
    const glm::vec3 d = p - own;
    // A point straight above, below or at the animal gives no direction to turn to, so the facing
    // stays as it is. The limit is squared: 1e-8 stands for 0.0001 units.
    if (d.x * d.x + d.z * d.z < 1e-8f) return;
    self->LookAt(p);
}

void AIsetC::FaceTarget() {
    if (const engine::Transform* t = followTarget.get()) FacePoint(t->position());
}

void AIsetC::Update() {
    StatusC* st = status_.get();
    if (st && st->dead) return;
    if (Agressive) {
        FindClosestEnemy();
    } else {
        detectRange = 0.f;
        FindPlayer();
    }
    if (useMecanim)
        if (auto* a = animator.get()) a->SetBool("hurt", flinch);
    const float dt = engine::Time::deltaTime;
    if (flinch) {
        if (auto* cc = controller_.get()) {
            cc->Move(knock * 6.f * dt);
            movedThisFrame_ = true;
        }
        return;
    }
    if (freeze || (st && st->freeze)) return;
    if (GlobalConditionC::freezeAll) {
        followState = AIState::Idle;
        PlayIdle();
        return;
    }
    if (!followTarget.get()) {
        pounced_ = false;  // it lies in wait again
        if (followState == AIState::Moving || followState == AIState::Pausing) {
            followState = AIState::Idle;
            PlayIdle();
        }
        return;
    }
    distance = glm::distance(transform()->position(), GetDestination());
    switch (followState) {
        case AIState::Idle:
            PlayIdle();
            followState = AIState::Moving;
            ShowHealthCanvas(true);
            break;
        case AIState::Pausing:
            PlayIdle();
            FaceTarget();
            if (distance > approachDistance) followState = AIState::Moving;
            break;
        case AIState::Moving:
            PlayMoving();
            // A pack member strikes from its own side, so it goes round to it first.
            if (distance <= approachDistance && (packSize_ < 2 || OnItsSide())) {
                followState = AIState::Pausing;
                StartSequence(Attack());
            } else if (distance < lostSight) {
                Walk(transform()->forward() * speed * dt);
                FacePoint(route_.Next(transform()->position(),
                                      packSize_ < 2 ? followTarget->position() : SlotPoint()));
            } else {
                if (st) st->health = st->maxHealth;
                followState = AIState::Idle;
                pounced_ = false;
                ShowHealthCanvas(false);
                PlayIdle();
            }
            break;
        case AIState::Patrol:
            break;
    }
}

void AIsetC::LateUpdate() {
    // Whatever did not walk this frame still drops onto the ground (fresh spawns, a ledge).
    if (!movedThisFrame_)
        if (const auto* cc = controller_.get(); cc && !cc->isGrounded()) Walk(glm::vec3(0.f));
    // Must be cleared last, because the falling Walk above sets it too.
    movedThisFrame_ = false;
}

// Writes depth only when there is both terrain and a water surface at this spot, so callers
// initialise it. Deep means more than half the controller's height: with a height of 1.2 the limit
// is 0.6, and without a controller it is 0.5.
bool AIsetC::DeepWaterAt(glm::vec3 feet, float* depth) const {
    const engine::TerrainCollider* terrain = engine::TerrainCollider::activeTerrain();
    if (!terrain) return false;
    const std::optional<float> surface = engine::WaterSurface::SurfaceAt(feet.x, feet.z);
    if (!surface) return false;
    const float ground = terrain->transform()->position().y + terrain->SampleHeight(feet.x, feet.z);
    *depth = *surface - ground;
    const auto* cc = controller_.get();
    return *depth > (cc ? cc->height : 1.f) * 0.5f;
}

// The terrain's position is its low corner and its size extends from there. Without a terrain no
// place counts as off the ground.
bool AIsetC::OffTheGround(glm::vec3 p) {
    const engine::TerrainCollider* terrain = engine::TerrainCollider::activeTerrain();
    if (!terrain) return false;
    const glm::vec3 base = terrain->transform()->position();
    const glm::vec3 size = terrain->terrain.size;
    return p.x < base.x || p.z < base.z || p.x > base.x + size.x || p.z > base.z + size.z;
}

bool AIsetC::Walk(glm::vec3 horizontal) {
    horizontal.y = 0.f;
    engine::Transform* self = transform();
    const float step = glm::length(horizontal);
    if (step > 0.f) {
        const glm::vec3 pos = self->position();
        // A refusal returns before the frame is marked as moved, so LateUpdate can still make the
        // animal fall.
        if (OffTheGround(pos + horizontal)) return false;
        // No swimming: a step into deep water is refused unless it leads out of deeper water.
        float ahead = 0.f;
        float here = 0.f;
        // With a limit of 0.5, a step from depth 1.0 to 0.8 is allowed as a way out, while one
        // from 0.3 to 0.8 is refused.
        if (DeepWaterAt(pos + horizontal, &ahead) && !(DeepWaterAt(pos, &here) && ahead < here)) return false;
    }
    movedThisFrame_ = true;
    auto* cc = controller_.get();
    // Without a working controller the animal is simply shifted; there is no gravity and no
    // collision on this path.
    if (!cc || !cc->isActiveAndEnabled()) {
        self->SetPosition(self->position() + horizontal);
        return true;
    }
    const float dt = engine::Time::deltaTime;
    float down = 0.f;
    if (cc->isGrounded()) {
        fallSpeed_ = 0.f;
        down = step;  // keeps to the ground down slopes of up to 45 degrees
    } else {
        // Fall speed builds up over frames and reaches the cap of 20 after about two seconds.
        // Touching the ground resets it, so the next fall starts from zero.
        fallSpeed_ = std::min(fallSpeed_ + kGravity * dt, kMaxFall);
        down = fallSpeed_ * dt;
    }
    cc->Move(horizontal - glm::vec3(0.f, down, 0.f));
    return true;
}

void AIsetC::FindPlayer() {
    if (engine::SceneObject* player = PlayerInPlay()) {
        gos = player;
        distance1 = glm::distance(player->transform()->position(), transform()->position());
        measured_ = true;
    } else {
        gos.reset();
    }
    if (Agressive || !measured_) return;
    PatrollingAiC* p = patrol_.get();
    alarmed_ = std::max(0.f, alarmed_ - engine::Time::deltaTime);
    // A stalking player is noticed at half the distance.
    const float notice = (PlayerInputControllerC::stalking ? FleeAwayDistance * 0.5f : FleeAwayDistance) *
                         engine::Difficulty::alertness;
    if (distance1 < notice) {
        if (p) {
            if (!isPatrolling && !p->enabled()) p->SetEnabled(true);
            const bool started = !p->Run;
            p->Run = true;
            if (auto* player = gos.get()) {
                p->FleeFrom(player->transform()->position());
                if (started) AlarmHerd(player->transform()->position());
                // Only a stalker comes this near unnoticed.
                if (started && distance1 < FleeAwayDistance * 0.5f) p->Startle();
            }
        }
        ShowHealthCanvas(true);
    }
    if (distance1 > (FleeAwayDistance + 5.f) * engine::Difficulty::alertness && alarmed_ <= 0.f) {
        if (p) {
            if (isPatrolling) {
                p->Run = false;
            } else if (p->enabled()) {
                p->Run = false;
                p->SetEnabled(false);
            }
        }
        ShowHealthCanvas(false);
    }
}

bool AIsetC::Wary() const {
    const PatrollingAiC* p = patrol_.get();
    return !Agressive && p && p->Run;
}

void AIsetC::Alarm(glm::vec3 threat) {
    const StatusC* st = status_.get();
    PatrollingAiC* p = patrol_.get();
    if (Agressive || !p || p->Run || (st && st->dead) || !isActiveAndEnabled()) return;
    if (!isPatrolling && !p->enabled()) p->SetEnabled(true);
    p->Run = true;
    p->FleeFrom(threat);
    alarmed_ = herdAlarm;
    ShowHealthCanvas(true);
}

void AIsetC::AlarmHerd(glm::vec3 threat) {
    if (herdRadius <= 0.f) return;
    const StatusC* own = status_.get();
    // Prey never search for targets: the search's list serves.
    engine::Physics::OverlapSphere(transform()->position(), herdRadius, found_, engine::Physics::kAllLayers,
                                   engine::QueryTriggerInteraction::Ignore);
    for (engine::Collider* c : found_) {
        engine::SceneObject* o = c->gameObject();
        if (o == gameObject() || !o->CompareTag("Enemy")) continue;
        auto* mate = o->GetComponent<AIsetC>();
        const auto* st = o->GetComponent<StatusC>();
        if (mate && st && own && st->characterName == own->characterName) mate->Alarm(threat);
    }
}

void AIsetC::FindClosestEnemy() {
    const StatusC* st = status_.get();
    float r = detectRange;
    if (st && st->health < st->maxHealth) r = detectRange + lostSight + 3.f;
    const glm::vec3 own = transform()->position();
    engine::Physics::OverlapSphere(own, r, found_, engine::Physics::kAllLayers,
                                   engine::QueryTriggerInteraction::Collide);
    float best = std::numeric_limits<float>::infinity();
    for (engine::Collider* c : found_) {
        engine::SceneObject* o = c->gameObject();
        if (!o->CompareTag("Player") && !o->CompareTag("Ally")) continue;
        const glm::vec3 d = o->transform()->position() - own;
        const float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            followTarget = o->transform();
        }
    }
    FindSlot();
}

void AIsetC::FindSlot() {
    packSize_ = 1;
    const engine::Transform* target = followTarget.get();
    const StatusC* own = status_.get();
    if (!flank || !target || !own) return;
    // The search's list holds the mates within range: each is counted by its controller.
    const AIsetC* first = this;
    int rank = 0;
    for (engine::Collider* c : found_) {
        auto* body = dynamic_cast<engine::CharacterController*>(c);
        engine::SceneObject* o = c->gameObject();
        if (!body || o == gameObject()) continue;
        const auto* mate = o->GetComponent<AIsetC>();
        const auto* st = o->GetComponent<StatusC>();
        if (!mate || !mate->flank || mate->followTarget.get() != target || !st || st->dead ||
            st->characterName != own->characterName)
            continue;
        ++packSize_;
        if (mate->GetInstanceID() < GetInstanceID()) ++rank;
        if (mate->GetInstanceID() < first->GetInstanceID()) first = mate;
    }
    const glm::vec3 from = first->transform()->position() - target->position();
    slotAngle_ = glm::degrees(std::atan2(from.x, from.z)) +
                 360.f * static_cast<float>(rank) / static_cast<float>(packSize_);
}

bool AIsetC::OnItsSide() const {
    const engine::Transform* t = followTarget.get();
    if (!t) return true;
    const glm::vec3 d = transform()->position() - t->position();
    const float side = glm::degrees(std::atan2(d.x, d.z));
    return std::abs(std::remainder(side - slotAngle_, 360.f)) < kSideReach;
}

glm::vec3 AIsetC::SlotPoint() const {
    const engine::Transform* t = followTarget.get();
    if (!t) return transform()->position();
    const float a = glm::radians(slotAngle_);
    return t->position() + glm::vec3(std::sin(a), 0.f, std::cos(a)) * approachDistance * 0.8f;
}

// Decides what follows a strike. The height difference counts here: a target 1.5 units ahead and 3
// above is about 3.35 away, out of the default reach of 2, although Update would measure 1.5.
void AIsetC::CheckDistance() {
    if (followTarget.get() && !GlobalConditionC::freezeAll) {
        if (StraightDistance() <= approachDistance) {
            FaceTarget();
            StartSequence(Attack());
        } else {
            followState = AIState::Moving;
            PlayMoving();
        }
        return;
    }
    followState = AIState::Idle;
    PlayIdle();
}

void AIsetC::AimAttackPoint() {
    engine::Transform* point = attackPoint.get();
    const engine::Transform* t = followTarget.get();
    if (!aimAtTarget || !point || !t) return;
    glm::vec3 p = t->position();
    // Raises the aim for a target clearly above or below the attack point. With the point at
    // height 1.0 and the target at 0.0, the aim goes to 0.8; at a difference of 0.2 it stays on
    // the target's position.
    if (std::abs(point->position().y - p.y) > kAimStep) p.y += aimUpward;
    point->LookAt(p);
}

void AIsetC::Launch(engine::SceneObject* tpl, bool allCarriers, float strength) {
    const engine::Transform* at = attackPoint.get();
    if (!tpl || !at) return;
    engine::SceneObject* hit = engine::Instantiate(tpl, at->position(), at->rotation());
    if (!hit) return;
    const auto set = [&](BulletStatusC* carrier) {
        carrier->Setting(atk, matk, "Enemy", gameObject());
        if (strength != 1.f)
            carrier->totalDamage = static_cast<int>(static_cast<float>(carrier->totalDamage) * strength);
    };
    if (allCarriers) {
        for (BulletStatusC* carrier : hit->GetComponentsInChildren<BulletStatusC>(true)) set(carrier);
    } else if (auto* carrier = hit->GetComponent<BulletStatusC>()) {
        set(carrier);
    }
}

void AIsetC::PlayNow(const std::string& clip) {
    if (clip.empty()) return;
    if (useMecanim) {
        if (auto* a = animator.get()) a->Play(clip);
    } else if (auto* clips = Clips()) {
        clips->Play(clip);
    }
}

engine::Sequence AIsetC::Attack() {
    const StatusC* st = status_.get();
    // A refused start leaves a pending flinch's cancel standing, or the strike it
    // interrupted would land after all.
    if (flinch || (st && st->freeze) || freeze || attacking) co_return;
    cancelAttack = false;
    attacking = true;
    freeze = true;
    const int n = static_cast<int>(attackAnimation.size());
    // The last of two or more clips is never chosen.
    const int pick = n > 1 ? engine::Random::Range(0, n - 1) : 0;
    if (n > 0) PlayNow(attackAnimation[static_cast<std::size_t>(pick)]);
    AimAttackPoint();
    // An ambusher's first strike on its target springs at once.
    const bool pounce = ambush && !pounced_;
    pounced_ = true;
    if (!pounce) co_await engine::Wait(attackCast);
    if (cancelAttack) {
        freeze = false;
        attacking = false;
        co_return;
    }
    if (attackVoice && !flinch)
        if (auto* v = voice_.get()) v->PlayOneShot(attackVoice);
    Launch(bulletPrefab.get(), true, pounce ? 2.f : 1.f);
    if (engine::Transform* fx = CastEffect.get()) {
        fx->gameObject()->SetActive(true);
        co_await engine::Wait(kCastEffectTime);
        if (engine::Transform* still = CastEffect.get()) still->gameObject()->SetActive(false);
    }
    co_await engine::Wait(attackDelay);
    attacking = false;
    freeze = false;
    CheckDistance();
}

// The clip name is taken by value because the sequence outlives the call, and ActivateSkill holds
// only a reference to its caller's string.
engine::Sequence AIsetC::UseSkill(engine::SceneObject* skill, float castTime, float delay, std::string anim,
                                  float MinDist, float MaxDist) {
    const StatusC* st = status_.get();
    if (flinch || !followTarget.get() || castSkill || (st && (st->silence || st->freeze))) co_return;
    const float d = StraightDistance();
    // Both ends of the range are allowed, and height counts in the distance.
    if (d < MinDist || d > MaxDist) co_return;
    cancelAttack = false;
    // The template may go while the cast runs.
    engine::Ref<engine::SceneObject> tpl = skill;
    castSkill = true;
    freeze = true;
    PlayNow(anim);
    AimAttackPoint();
    co_await engine::Wait(castTime);
    // Shares cancelAttack with Attack, so a hit during the cast stops the skill before it
    // launches.
    if (cancelAttack) {
        castSkill = false;
        freeze = false;
        co_return;
    }
    Launch(tpl.get(), false);
    co_await engine::Wait(delay);
    freeze = false;
    castSkill = false;
}

void AIsetC::ActivateSkill(engine::SceneObject* skill, float castTime, float delay, const std::string& anim,
                           float MinDist, float MaxDist) {
    StartSequence(UseSkill(skill, castTime, delay, anim, MinDist, MaxDist));
}

// Ends any wind-up, starts the knock and sends the animal back to Moving. The direction is not
// used; the push comes from knock.
void AIsetC::Flinch(glm::vec3 /*dir*/) {
    const StatusC* st = status_.get();
    // A body does not flinch.
    if (stability || (st && st->dead)) return;
    if (hurtVoice && st && st->health > 0)
        if (auto* v = voice_.get()) {
            v->clip = hurtVoice;
            v->Play();
        }
    cancelAttack = true;
    FaceTarget();
    StartSequence(KnockBack());
    if (auto* clips = Clips(); clips && !hurtAnimation.empty()) {
        clips->Play(hurtAnimation);
        // The moving clip fades in beneath the hurt clip's higher layer, ready for when that ends.
        if (!movingAnimation.empty()) clips->CrossFade(movingAnimation, kFade);
    }
    followState = AIState::Moving;
}

// Flinches for about 0.2 s and holds a running patrol for about 1.7 s in all.
engine::Sequence AIsetC::KnockBack() {
    float x = 0.f;
    flinch = true;
    if (PatrollingAiC* p = patrol_.get(); p && p->Run) {
        p->Run = false;
        x = p->moveDuration;
        p->idleDuration = 2.f;
        // Zero also marks the patrol as halted by a hit; the old value waits in x.
        p->moveDuration = 0.f;
    }
    co_await engine::Wait(0.2f);
    flinch = false;
    co_await engine::Wait(1.5f);
    // Restores only a patrol still marked as halted. If a second hit overlaps, the first sequence
    // to finish puts the duration back, and the later one finds it nonzero and leaves it alone.
    if (PatrollingAiC* p = patrol_.get(); p && p->moveDuration == 0.f) {
        p->Run = true;
        p->moveDuration = x;
        p->idleDuration = 0.f;
    }
}

ENGINE_COMPONENT(AIsetC);

}  // namespace game
