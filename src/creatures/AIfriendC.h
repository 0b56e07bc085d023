#pragma once
// A fighting companion (clan members and the pet, tagged "Ally"): stays near its master,
// picks the nearest wild animal, chases it while the master is near, strikes it with
// combos of attack objects and runs back when it strays too far from the master.
#include <array>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavMesh.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class ClipPlayer;
}  // namespace engine

namespace game {

class StatusC;
class QuestFlow;

class AIfriendC : public engine::Behaviour {
  public:
    enum class AIStatef { Moving = 0, Pausing = 1, Escape = 2, Idle = 3, FollowMaster = 4 };
    enum class AIatkType { Immobile = 0, MeleeDash = 1 };
    static constexpr int kHurtLayer = 10;

    engine::Ref<engine::Transform> master;
    engine::Ref<engine::SceneObject> mainModel;
    bool useMecanim = false;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Transform> followTarget;
    engine::Ref<engine::Transform> Mate;  // the player animal: the target when no animal is left
    float approachDistance = 30.f;
    float detectRange = 100.f;
    float lostSight = 200.f;
    float speed = 4.f;
    std::string movingAnimation, idleAnimation;
    std::vector<std::string> attackAnimation = {""};
    std::string hurtAnimation;
    bool flinch = false;
    bool stability = false;
    bool freeze = false;  // a combo runs, or held still from outside
    engine::Ref<engine::SceneObject> attackPrefab;
    engine::Ref<engine::Transform> attackPoint;
    float attackCast = 0.5f;
    float attackDelay = 1.f;
    int continueAttack = 1;
    float continueAttackDelay = 0.8f;
    AIStatef followState = AIStatef::FollowMaster;
    float distance = 0.f;
    float masterDistance = 0.f;
    int atk = 0, mag = 0;
    bool cancelAttack = false;
    bool meleefwd = false;
    AIatkType attackType = AIatkType::Immobile;
    std::vector<engine::AudioClip> attackVoice = std::vector<engine::AudioClip>(3);
    engine::AudioClip hurtVoice;
    engine::Ref<engine::SceneObject> castEffect;
    engine::Ref<QuestFlow> Quest;
    std::string preyName;  // only wild animals whose names carry it are hunted; empty: any

    void Awake() override;
    void Start() override;
    void Update() override;

    [[nodiscard]] glm::vec3 GetDestination() const;
    [[nodiscard]] glm::vec3 GetMasterPosition() const;
    void FindClosest();
    engine::Sequence Attack();
    engine::Sequence MeleeDash();
    engine::Sequence KnockBack();
    void CheckDistance();
    void Flinch(glm::vec3 dir);
    // Told by the status (see StatusC::TellAi).
    void StopAtDeath(StatusC& s);
    void ShotFlinch(glm::vec3 dir);

    static void Reflect(engine::TypeInfo<AIfriendC>& t);

  private:
    void PlayIdle();
    void PlayMoving();
    void PlayNow(const std::string& clip);
    void Face(glm::vec3 p);
    void Forward(float step);
    [[nodiscard]] float Flat(const engine::Transform* t) const;
    [[nodiscard]] bool TargetIsMate() const;
    // The target when it is a wild animal; companions strike nothing else.
    [[nodiscard]] engine::Transform* Prey() const;
    [[nodiscard]] engine::ClipPlayer* Clips() const;

    engine::Ref<StatusC> status_;
    engine::Ref<engine::CharacterController> controller_;
    engine::Ref<engine::AudioSource> voice_;
    engine::Ref<engine::ClipPlayer> clips_;
    engine::Subscription death_, flinch_;
    engine::NavRoute route_;  // round trees and rocks to its target or its master
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::AIfriendC::AIStatef> {
    static constexpr std::array<const char*, 5> names{"Moving", "Pausing", "Escape", "Idle", "FollowMaster"};
};
template <>
struct EnumNames<game::AIfriendC::AIatkType> {
    static constexpr std::array<const char*, 2> names{"Immobile", "MeleeDash"};
};
}  // namespace engine
