#pragma once
// A wild animal's behaviour, prey and predator alike. Predators (Agressive) look for the
// nearest "Player" or "Ally" in range, chase it and strike it with attack objects; prey
// never attack and take flight (through PatrollingAiC) when the player comes near. Hits
// make the animal flinch; health and death belong to its StatusC.
#include <array>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavMesh.h"

namespace engine {
class Animator;
class AudioSource;
class Canvas;
class CharacterController;
class ClipPlayer;
class Collider;
}  // namespace engine

namespace game {

class StatusC;
class PatrollingAiC;

enum class AIState { Moving = 0, Pausing = 1, Idle = 2, Patrol = 3 };

class AIsetC : public engine::Behaviour {
  public:
    static constexpr int kHurtLayer = 10;

    bool Agressive = false;
    engine::Ref<engine::SceneObject> mainModel;  // carries the clip player; the own object when not set
    engine::Ref<engine::Transform> followTarget;
    float approachDistance = 2.f;  // attack range
    float detectRange = 15.f;
    float lostSight = 100.f;  // chase limit
    float speed = 4.f;        // chase speed, units per second
    float FleeAwayDistance = 20.f;
    bool useMecanim = false;
    engine::Ref<engine::Animator> animator;
    std::string movingAnimation;  // clip names
    std::string walkAnimation;
    std::string idleAnimation;
    std::vector<std::string> attackAnimation;
    std::string hurtAnimation;
    bool flinch = false;
    bool stability = false;  // never flinches
    bool freeze = false;     // an attack or skill runs
    engine::Ref<engine::SceneObject> bulletPrefab;
    engine::Ref<engine::Transform> attackPoint;
    engine::Ref<engine::Transform> CastEffect;
    float attackCast = 0.3f;
    float attackDelay = 0.5f;
    AIState followState = AIState::Idle;
    float distance = 0.f;
    int atk = 0;
    int matk = 0;
    glm::vec3 knock{0.f};  // flinch displacement per 1/6 s
    bool cancelAttack = false;
    bool attacking = false;
    bool castSkill = false;
    engine::Ref<engine::SceneObject> gos;
    engine::AudioClip attackVoice;
    engine::AudioClip hurtVoice;
    bool aimAtTarget = true;
    float aimUpward = 0.8f;
    engine::Ref<engine::Canvas> HealthCanvas;
    bool isPatrolling = false;
    float distance1 = 0.f;  // to the player, measured by prey
    // A prey that takes flight alarms the mates of its species within herdRadius (0: it lives
    // alone), which flee with it for herdAlarm seconds however far the player is.
    float herdRadius = 0.f;
    float herdAlarm = 4.f;
    // A predator that lies in wait: the first strike on a new target comes without a wind-up
    // and lands twice as hard.
    bool ambush = false;
    // A pack hunter: the mates of its species that chase the same target spread round it, each
    // to a side of its own, and strike from there.
    bool flank = false;

    // A prey animal that has noticed the player: in flight, or alarmed by its herd.
    [[nodiscard]] bool Wary() const;
    // Told by a herd mate that took flight from `threat`.
    void Alarm(glm::vec3 threat);

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    [[nodiscard]] glm::vec3 GetDestination() const;
    void FindPlayer();
    void FindClosestEnemy();
    void CheckDistance();
    engine::Sequence Attack();
    void Flinch(glm::vec3 dir);
    // Told by the status (see StatusC::TellAi).
    void StopAtDeath(StatusC& s);
    void ShotFlinch(glm::vec3 dir);
    engine::Sequence KnockBack();
    engine::Sequence UseSkill(engine::SceneObject* skill, float castTime, float delay, std::string anim,
                              float MinDist, float MaxDist);
    void ActivateSkill(engine::SceneObject* skill, float castTime, float delay, const std::string& anim,
                       float MinDist, float MaxDist);

    // Moves the animal over the ground through its controller by `horizontal` (its y is
    // ignored): it drops onto the ground under gravity, and a step off the terrain or into
    // water deeper than its belly (and deeper than where it stands) is refused. False when refused.
    bool Walk(glm::vec3 horizontal);
    void PlayIdle();
    void PlayMoving();

    static void Reflect(engine::TypeInfo<AIsetC>& t);

  private:
    void FaceTarget();
    void FacePoint(glm::vec3 p);
    void ShowHealthCanvas(bool show);
    void AimAttackPoint();
    void PlayNow(const std::string& clip);
    void Launch(engine::SceneObject* tpl, bool allCarriers, float strength = 1.f);
    [[nodiscard]] float StraightDistance() const;
    engine::ClipPlayer* Clips() const;
    [[nodiscard]] bool DeepWaterAt(glm::vec3 feet, float* depth) const;
    // Beyond the edge of the level's terrain there is nothing to stand on.
    [[nodiscard]] static bool OffTheGround(glm::vec3 p);

    engine::Ref<StatusC> status_;
    engine::Ref<PatrollingAiC> patrol_;
    engine::Ref<engine::CharacterController> controller_;
    engine::Ref<engine::AudioSource> voice_;
    engine::Ref<engine::ClipPlayer> clips_;
    engine::Subscription death_, flinch_;
    float fallSpeed_ = 0.f;
    bool movedThisFrame_ = false;
    bool measured_ = false;  // distance1 has been measured once: prey do not flee from a player never seen
    float alarmed_ = 0.f;    // seconds a herd alarm still holds the flight
    bool pounced_ = false;   // the ambush's strike is spent on the current target
    void AlarmHerd(glm::vec3 threat);
    engine::NavRoute route_;  // a chase round trees, rocks and deep water
    // The pack's side for this one: the angle (degrees round the target, from the pack's
    // first member) and how many share the target; 1 when it hunts alone.
    float slotAngle_ = 0.f;
    int packSize_ = 1;
    void FindSlot();
    [[nodiscard]] glm::vec3 SlotPoint() const;
    [[nodiscard]] bool OnItsSide() const;
    std::vector<engine::Collider*> found_;  // reused by the target search and the herd alarm
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::AIState> {
    static constexpr std::array<const char*, 4> names{"Moving", "Pausing", "Idle", "Patrol"};
};
}  // namespace engine
