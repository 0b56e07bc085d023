/*
 * Drives a companion animal that follows its master and strikes wild animals near it. Update runs
 * each frame: it picks the nearest prey, falls back to the player animal when there is none, and
 * steps a small state machine that follows, idles, chases or stands by the target. Blows run
 * beside it as sequences: Attack sets freeze, which holds Update off during the combo, and ends in
 * CheckDistance, which chooses the next state or starts another combo. A hit taken goes through
 * Flinch, which sets cancelAttack and flinch so that the combo breaks off. Start must have run
 * first, since it looks up the parts the other methods use.
 */
#include "creatures/AIfriendC.h"

#include <cmath>
#include <limits>

#include "combat/BulletStatusC.h"
#include "combat/GlobalConditionC.h"
#include "combat/QuestFlow.h"
#include "combat/StatusC.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"

namespace game {

using S = AIfriendC::AIStatef;

namespace {
constexpr float kFollowStop = 7.f;     // stops this near the master
constexpr float kPausingLeash = 12.f;  // a companion standing by its target runs back beyond this
// Wider than kFollowStop, so the companion does not flicker between states: at 7.5 from the master
// it neither stops an idle rest nor, while following, counts as arrived.
constexpr float kIdleLeash = 8.f;
constexpr float kHeightGap = 4.f;  // targets further above or below are not chased
// Units per second; MeleeDash keeps it up for 0.2 s, so one dash covers about 1 unit.
constexpr float kDashSpeed = 5.f;
constexpr float kBackOff = 0.5f;  // while flinching
}  // namespace

void AIfriendC::Reflect(engine::TypeInfo<AIfriendC>& t) {
    using A = AIfriendC;
    // ShotFlinch sends the message "Flinch", the same name as the op registered here, so the two
    // strings have to change together.
    t.field("master", &A::master)
        .field("mainModel", &A::mainModel)
        .field("useMecanim", &A::useMecanim)
        .field("animator", &A::animator)
        .field("followTarget", &A::followTarget)
        .field("Mate", &A::Mate)
        .field("approachDistance", &A::approachDistance)
        .field("detectRange", &A::detectRange)
        .field("lostSight", &A::lostSight)
        .field("speed", &A::speed)
        .field("movingAnimation", &A::movingAnimation)
        .field("idleAnimation", &A::idleAnimation)
        .field("attackAnimation", &A::attackAnimation)
        .field("hurtAnimation", &A::hurtAnimation)
        .field("flinch", &A::flinch)
        .field("stability", &A::stability)
        .field("freeze", &A::freeze)
        .field("attackPrefab", &A::attackPrefab)
        .field("attackPoint", &A::attackPoint)
        .field("attackCast", &A::attackCast)
        .field("attackDelay", &A::attackDelay)
        .field("continueAttack", &A::continueAttack)
        .field("continueAttackDelay", &A::continueAttackDelay)
        .field("followState", &A::followState)
        .field("distance", &A::distance)
        .field("masterDistance", &A::masterDistance)
        .field("atk", &A::atk)
        .field("mag", &A::mag)
        .field("cancelAttack", &A::cancelAttack)
        .field("meleefwd", &A::meleefwd)
        .field("attackType", &A::attackType)
        .field("attackVoice", &A::attackVoice)
        .field("hurtVoice", &A::hurtVoice)
        .field("castEffect", &A::castEffect)
        .field("preyName", &A::preyName)
        .op("FindClosest", &A::FindClosest)
        .op("CheckDistance", &A::CheckDistance)
        .op("Flinch", &A::Flinch);
}

// A fallen companion stops; a posed body lies a while, then goes.
void AIfriendC::StopAtDeath(StatusC& s) {
    // Comes first and for both kinds of body; ShotFlinch also checks enabled, so a dead companion
    // ignores later shots.
    SetEnabled(false);
    if (!useMecanim) return;
    followTarget.reset();
    s.LieDead(5.f);
}

// Subscribed at once: an animal may die in the frame it appears, before it starts.
void AIfriendC::Awake() {
    // "Ally" is the side it listens for: a death or flinch announced under another side is dropped
    // in TellAi. The subscriptions last as long as the two members that hold them.
    if (auto* st = GetComponent<StatusC>()) st->TellAi(this, "Ally", death_, flinch_);
}

// A companion flinches from a shot only while its mind runs; the whole body hears it.
void AIfriendC::ShotFlinch(glm::vec3 dir) {
    if (enabled()) gameObject()->SendMessage("Flinch", dir);
}

// Finds the scene partners and own parts, then starts beside the master in FollowMaster. The model
// is settled before the status and the animation lookups, because both use it.
void AIfriendC::Start() {
    engine::SceneObject* self = gameObject();
    if (auto* p = engine::FindWithTag("Player")) Mate = p->transform();
    if (auto* e = engine::FindWithTag("Enemy")) followTarget = e->transform();
    self->tag = "Ally";
    Quest = engine::FindObjectOfType<QuestFlow>(true);
    if (!mainModel.get()) mainModel = self;
    status_ = GetComponent<StatusC>();
    controller_ = GetComponent<engine::CharacterController>();
    voice_ = GetComponent<engine::AudioSource>();
    // This component's model and animation mode overwrite those of the status, while attack values
    // flow the other way.
    if (StatusC* st = status_.get()) {
        st->mainModel = mainModel;
        st->useMecanim = useMecanim;
        atk = st->atk;
        mag = st->matk;
    }
    if (!master.get()) engine::Log::Info("Please Assign It's Master first");
    if (!attackPoint.get()) attackPoint = transform();
    // One blow per attack clip, whatever was set before. Attack indexes attackAnimation by blow
    // number without a check, so the count must not exceed the list.
    continueAttack = static_cast<int>(attackAnimation.size());
    followState = S::FollowMaster;
    if (!useMecanim) {
        clips_ = mainModel->GetComponentInChildren<engine::ClipPlayer>(true);
        if (auto* clips = clips_.get()) {
            if (!movingAnimation.empty()) clips->Play(movingAnimation);
            if (auto* hurt = hurtAnimation.empty() ? nullptr : clips->state(hurtAnimation))
                hurt->layer = kHurtLayer;
        }
    } else {
        // An assigned animator wins, then one on this object, then one within the model.
        if (!animator.get()) animator = GetComponent<engine::Animator>();
        if (!animator.get()) animator = mainModel->GetComponentInChildren<engine::Animator>(true);
        if (auto* a = animator.get()) a->SetBool("run", true);
    }
    // Begins on the master's spot, so the first free Update finds it within kFollowStop and turns
    // to Idle.
    if (auto* m = master.get()) transform()->SetPosition(m->position());
}

// Null in animator mode, so callers need only one check for both a missing player and the wrong
// mode.
engine::ClipPlayer* AIfriendC::Clips() const {
    return useMecanim ? nullptr : clips_.get();
}

void AIfriendC::PlayIdle() {
    if (useMecanim) {
        if (auto* a = animator.get()) a->SetBool("run", false);
    } else if (auto* clips = Clips(); clips && !idleAnimation.empty()) {
        clips->Play(idleAnimation);
    }
}

void AIfriendC::PlayMoving() {
    if (useMecanim) {
        if (auto* a = animator.get()) a->SetBool("run", true);
    } else if (auto* clips = Clips(); clips && !movingAnimation.empty()) {
        clips->Play(movingAnimation);
    }
}

void AIfriendC::PlayNow(const std::string& clip) {
    if (clip.empty()) return;
    if (useMecanim) {
        if (auto* a = animator.get()) a->Play(clip);
    } else if (auto* clips = Clips()) {
        clips->Play(clip);
    }
}

// The target's spot at this animal's own height, or its own position without a target, which means
// no movement.
glm::vec3 AIfriendC::GetDestination() const {
    const glm::vec3 own = transform()->position();
    const engine::Transform* t = followTarget.get();
    if (!t) return own;
    return {t->position().x, own.y, t->position().z};
}

// Without a master this gives the world origin, not the own position as GetDestination does, so
// the result means something only while master is set.
glm::vec3 AIfriendC::GetMasterPosition() const {
    const engine::Transform* m = master.get();
    if (!m) return glm::vec3(0.f);
    return {m->position().x, transform()->position().y, m->position().z};
}

// Distance on the ground, ignoring height: a target 3 along x, 4 along z and 10 above counts as 5.
// No target gives infinity, which fails every "near enough" test.
float AIfriendC::Flat(const engine::Transform* t) const {
    if (!t) return std::numeric_limits<float>::infinity();
    glm::vec3 d = t->position() - transform()->position();
    d.y = 0.f;
    return glm::length(d);
}

// Returns the current target only if it may be struck: tagged "Enemy" and, when preyName is set,
// with that text somewhere in its object name, matching case.
engine::Transform* AIfriendC::Prey() const {
    engine::Transform* t = followTarget.get();
    if (!t || !t->gameObject()->CompareTag("Enemy")) return nullptr;
    return preyName.empty() || t->gameObject()->name.find(preyName) != std::string::npos ? t : nullptr;
}

bool AIfriendC::TargetIsMate() const {
    const engine::Transform* t = followTarget.get();
    return t && t == Mate.get();
}

// Turns on the spot without tilting, as the point is first brought to own height. Points closer
// than 0.0001 units are ignored, because they give no direction to look in.
void AIfriendC::Face(glm::vec3 p) {
    engine::Transform* self = transform();
    p.y = self->position().y;
    const glm::vec3 d = p - self->position();
    if (d.x * d.x + d.z * d.z < 1e-8f) return;
    self->LookAt(p);
}

// Moves along the current facing, so callers steer with Face. The controller is preferred; without
// an active one the position is set directly.
void AIfriendC::Forward(float step) {
    const glm::vec3 move = transform()->forward() * step;
    auto* cc = controller_.get();
    if (cc && cc->isActiveAndEnabled()) {
        cc->Move(move);
    } else {
        transform()->SetPosition(transform()->position() + move);
    }
}

// Compares squared distances, which gives the same order without a root. Height counts and there
// is no range limit; with no match the old target stays, which is why callers check Prey
// afterwards.
void AIfriendC::FindClosest() {
    const glm::vec3 own = transform()->position();
    float best = std::numeric_limits<float>::infinity();
    engine::Transform* pick = nullptr;
    for (engine::SceneObject* e : engine::FindGameObjectsWithTag("Enemy")) {
        if (!preyName.empty() && e->name.find(preyName) == std::string::npos) continue;
        const glm::vec3 d = e->transform()->position() - own;
        const float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            pick = e->transform();
        }
    }
    if (pick) followTarget = pick;
}

void AIfriendC::Update() {
    if (!master.get()) return;
    StatusC* st = status_.get();
    const float dt = engine::Time::deltaTime;
    // Must precede the freeze test: Attack has freeze set during a dash, and the dash would not
    // move otherwise.
    if (meleefwd) {
        if (!(st && st->freeze)) Forward(kDashSpeed * dt);
        return;
    }
    // The own freeze belongs to a running Attack, the status one to the character's condition;
    // either stops all decisions and movement below.
    if (freeze || (st && st->freeze) || GlobalConditionC::freezeAll) return;
    // Set before the flinch return and on later frames too, so the animator also learns when the
    // flinch is over.
    if (useMecanim)
        if (auto* a = animator.get()) a->SetBool("hurt", flinch);
    if (flinch) {
        // Repeated each flinching frame, so a combo that began during the flinch and cleared the
        // flag is cancelled as well.
        cancelAttack = true;
        if (auto* cc = controller_.get(); cc && cc->isActiveAndEnabled())
            cc->SimpleMove(-transform()->forward() * kBackOff);
        return;
    }
    FindClosest();
    // A target that went away, or is no wild animal any more, leaves the player animal.
    if (!Prey()) followTarget = Mate;
    engine::Transform* target = followTarget.get();
    engine::Transform* m = master.get();

    switch (followState) {
        case S::Moving: {
            masterDistance = Flat(m);
            // The leash outranks the chase: with detectRange 10, prey is abandoned once the master
            // is more than 15 away.
            if (masterDistance > detectRange + 5.f) {
                followState = S::FollowMaster;
                PlayMoving();
                break;
            }
            const float d = target ? glm::distance(target->position(), transform()->position())
                                   : std::numeric_limits<float>::infinity();
            // Measured with height, while Pausing uses the ground distance. With approachDistance
            // 2, a target 1 away and 3 above is about 3.2 here and still chased, but 1 in Pausing
            // and within reach.
            if (d <= approachDistance) {
                followState = S::Pausing;
                PlayIdle();
                if (!TargetIsMate()) StartSequence(Attack());
            } else if (d < lostSight) {
                // Steps along the old facing and turns afterwards, so a new route heading takes
                // effect in the next frame.
                Forward(speed * dt);
                Face(route_.Next(transform()->position(), target->position()));
            } else {
                followState = S::Idle;
                PlayIdle();
            }
            break;
        }
        case S::Pausing:
            if (target) Face(target->position());
            distance = Flat(target);
            masterDistance = Flat(m);
            if (masterDistance > kPausingLeash) {
                followState = S::FollowMaster;
                PlayMoving();
            } else if (distance > approachDistance) {
                followState = S::Moving;
                PlayMoving();
            } else if (!TargetIsMate()) {
                // Standing by the player, a wild animal came within reach.
                StartSequence(Attack());
            }
            break;
        case S::Idle:
            distance = Flat(target);
            masterDistance = Flat(m);
            // The target can also be the player animal when there is no prey, so an idle companion
            // walks up to it. This test comes before the leash to the master.
            if (target && distance < detectRange &&
                std::abs(target->position().y - transform()->position().y) <= kHeightGap) {
                followState = S::Moving;
                PlayMoving();
            } else if (masterDistance > kIdleLeash) {
                followState = S::FollowMaster;
                PlayMoving();
            }
            break;
        case S::FollowMaster:
            // Prey is not considered here: the companion first gets within kFollowStop, then Idle
            // looks at targets again.
            if (glm::distance(m->position(), transform()->position()) > kFollowStop) {
                Forward(speed * dt);
                Face(route_.Next(transform()->position(), m->position()));
            } else {
                followState = S::Idle;
                PlayIdle();
            }
            break;
        case S::Escape:
            break;
    }
}

// Plays the combo blow by blow. Each blow freezes Update, waits out attackCast, then releases the
// attack object, so a hit during the cast can still stop it. Prey is checked again before each
// blow, and the combo ends early when the target dies or loses its tag.
engine::Sequence AIfriendC::Attack() {
    StatusC* st = status_.get();
    if (st) {
        // Read once per combo, so a buff gained between blows counts from the next combo on.
        atk = st->atk;
        mag = st->matk;
    }
    cancelAttack = false;
    int c = 0;
    if (flinch) co_await engine::NextFrame{};
    while (c < continueAttack && Prey()) {
        freeze = true;
        if (attackType == AIatkType::MeleeDash) StartSequence(MeleeDash());
        if (auto* t = followTarget.get()) Face(t->position());
        PlayNow(attackAnimation[static_cast<std::size_t>(c)]);
        engine::SetActive(castEffect, true);
        co_await engine::Wait(attackCast);
        // Fetched again because the status may have gone during the wait.
        st = status_.get();
        if (flinch || (st && st->freeze)) {
            freeze = false;
            c = continueAttack;
            co_await engine::NextFrame{};
        }
        // cancelAttack outlasts the flinch: a hit 0.1 s into a 0.5 s cast ends its flinch at 0.3
        // s, yet the blow is still dropped here at 0.5 s.
        if (cancelAttack && !(st && st->freeze)) {
            freeze = false;
            break;
        }
        // The voice list may be shorter than the clip list; blows beyond its end are silent.
        if (static_cast<std::size_t>(c) < attackVoice.size()) {
            if (auto* v = voice_.get(); v && !attackVoice[static_cast<std::size_t>(c)].empty()) {
                v->clip = attackVoice[static_cast<std::size_t>(c)];
                v->Play();
            }
        }
        if (auto* tpl = attackPrefab.get()) {
            engine::Transform* at = attackPoint.get() ? attackPoint.get() : transform();
            if (auto* clone = engine::Instantiate(tpl, at->position(), at->rotation()))
                if (auto* carrier = clone->GetComponentInChildren<BulletStatusC>(true))
                    carrier->Setting(atk, mag, "Player", gameObject());
        }
        ++c;
        co_await engine::Wait(continueAttackDelay);
    }
    engine::SetActive(castEffect, false);
    co_await engine::Wait(attackDelay);
    // Released only after attackDelay when the combo ran through, so Update cannot start another
    // Attack during the recovery.
    freeze = false;
    CheckDistance();
}

engine::Sequence AIfriendC::MeleeDash() {
    meleefwd = true;
    co_await engine::Wait(0.2f);
    meleefwd = false;
}

// Holds the flinch for 0.2 s; at kBackOff that is roughly 0.1 units backwards.
engine::Sequence AIfriendC::KnockBack() {
    flinch = true;
    co_await engine::Wait(0.2f);
    flinch = false;
}

// Decides what follows a combo: return to a distant master, rest without a target, strike again if
// prey is still in reach, else walk on. Striking again leaves followState as it was.
void AIfriendC::CheckDistance() {
    masterDistance = Flat(master.get());
    // A target that died during the combo is no target: only wild animals are struck.
    if (!Prey()) followTarget = Mate;
    engine::Transform* target = followTarget.get();
    if (masterDistance > detectRange + 5.f) {
        followState = S::FollowMaster;
        PlayMoving();
    } else if (!target) {
        PlayIdle();
        followState = S::Idle;
    } else if (glm::distance(target->position(), transform()->position()) <= approachDistance &&
               !TargetIsMate()) {
        Face(target->position());
        StartSequence(Attack());
    } else {
        followState = S::Moving;
        PlayMoving();
    }
}

// Reacts to a hit unless stability is set. The direction is not used: the animal faces its own
// target, so it backs away from that and not from the shooter. Ending in Moving makes it take up
// the chase once the flinch is over.
void AIfriendC::Flinch(glm::vec3 /*dir*/) {
    if (stability) return;
    StatusC* st = status_.get();
    // No cry from a hit that left no health.
    if (auto* v = voice_.get(); v && !hurtVoice.empty() && st && st->health > 0) {
        v->clip = hurtVoice;
        v->Play();
    }
    cancelAttack = true;
    if (auto* t = followTarget.get()) Face(t->position());
    StartSequence(KnockBack());
    PlayMoving();
    followState = S::Moving;
}

ENGINE_COMPONENT(AIfriendC);

}  // namespace game
