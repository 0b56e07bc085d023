#pragma once
// The player's attack controller: the melee combo while the attack key is held, the
// equipped skill on "Fire2", the two special skills of the level's buttons with their
// charges in saved progress, aiming of the attack point, and the hurt reaction.
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"
#include "platform/core/Transform.h"

namespace game {

class QuestFlow;
class GrowthCelebration;
class StatusC;

enum class AimType { Normal = 0, Raycast = 1 };
enum class whileAtk { MeleeFwd = 0, Immobile = 1, WalkFree = 2 };

struct SkillSetting {
    std::string skillName;
    std::string icon;                              // sprite name
    engine::Ref<engine::SceneObject> skillPrefab;  // carries BulletStatusC
    engine::Ref<engine::Transform> AttackPoint;    // where it is placed; the attack point when not set
    std::string skillAnimation;                    // clip or animator state
    int manaCost = 10;
    float castTime = 0.5f;
    float skillDelay = 0.3f;
    std::string description;
    engine::Ref<engine::SceneObject> castEffect;  // effect template
    std::string sendMsg;                          // sent by name to the own object when it starts
    whileAtk whileAttack = whileAtk::Immobile;
    static void Reflect(engine::TypeInfo<SkillSetting>& t);
};

class AttackTriggerC : public engine::Behaviour {
  public:
    struct AtkSound {
        std::vector<engine::AudioClip> attackComboVoice = std::vector<engine::AudioClip>(3);
        engine::AudioClip magicCastVoice;
        engine::AudioClip hurtVoice;
        static void Reflect(engine::TypeInfo<AtkSound>& t);
    };

    static inline engine::Ref<AttackTriggerC> ins;  // the last one created

    engine::Ref<engine::SceneObject> mainModel;  // model child; the own object when not set
    engine::Ref<QuestFlow> QM;
    engine::Ref<GrowthCelebration> gameplay;
    engine::Ref<engine::Transform> attackPoint;      // place and heading of melee hits
    engine::Ref<engine::Transform> cameraZoomPoint;  // camera target in aiming mode
    engine::Ref<engine::SceneObject> attackPrefab;   // melee hit (carries BulletStatusC)
    bool useMecanim = false;
    whileAtk whileAttack = whileAtk::MeleeFwd;
    AimType aimingType = AimType::Normal;
    bool atkDelay = false;
    bool freeze = false;
    float attackSpeed = 0.15f;
    float nextFire = 0.f;
    float atkDelay1 = 0.1f;
    std::vector<std::string> attackCombo = std::vector<std::string>(3);  // clip names, in order
    float attackAnimationSpeed = 1.f;
    std::vector<SkillSetting> skill = std::vector<SkillSetting>(3);  // 0 fire ball, 1 energy ball
    bool isAttacking = false;                                        // an immobile melee attack runs
    std::string hurt;                                                // clip
    bool meleefwd = false;
    bool isCasting = false;                   // an attack or skill runs
    int c = 0;                                // next combo clip
    int conCombo = 0;                         // attack requests not yet served
    engine::Ref<engine::Transform> Maincam;   // the follow camera
    engine::Ref<engine::Transform> OtherCam;  // second camera, used while the player is out of play
    engine::Ref<engine::SceneObject> MaincamPrefab, attackPointPrefab;
    int str = 0, matk = 0;
    bool flinch = false;  // hit reaction in progress
    int skillEquip = 0;
    glm::vec3 knock{0.f};
    AtkSound sound;
    engine::Ref<engine::SceneObject> pet;
    engine::Ref<engine::SceneObject> castEff;
    int currentAttackId = 0;
    // Presentation values nothing reads.
    int skillIconSize = 80;
    std::string aimIcon;
    int aimIconSize = 40;
    std::string braveIcon, barrierIcon, faithIcon, magicBarrierIcon;
    bool trig = false, callMade = false;
    engine::Ref<engine::SceneObject> SpecialAttack;
    std::string specialAttackAnimation;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void MagicAttack(int id);
    // A skill button: casts skill `id` now if the key and right button could (no charges).
    void CastSkill(int id);
    void watchVideoReward();
    void UpdateAttacksLeft();
    void Flinch(glm::vec3 dir);
    void WhileAttackSet(int watk);

    engine::Sequence AttackCombo();
    engine::Sequence MeleeDash();
    engine::Sequence MagicSkill(int skillID);
    engine::Sequence KnockBack();
    engine::Sequence attackDisabler(int id);

    // The saved key of a special skill's charges.
    static std::string ChargeKey(int id) { return "AttackCount" + std::to_string(id); }

    static void Reflect(engine::TypeInfo<AttackTriggerC>& t);

  private:
    [[nodiscard]] StatusC* Status() const;
    [[nodiscard]] QuestFlow* Quest() const;
    [[nodiscard]] int ComboLength() const;
    void SetControl(bool on) const;
    void SetLockOn(bool on) const;
    void Aim();
    void PlayClip(const std::string& clip, int layer, float speed) const;
    void PlayVoice(const engine::AudioClip& clip) const;
    [[nodiscard]] float AnimatorLockTime() const;
    engine::SceneObject* Launch(engine::SceneObject* tpl, const engine::Transform* at);
    void ShowLocked(int id);

    int flinchFrame_ = -1;  // a hit tells the player directly and by message; one reaction
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::AimType> {
    static constexpr std::array<const char*, 2> names{"Normal", "Raycast"};
};
template <>
struct EnumNames<game::whileAtk> {
    static constexpr std::array<const char*, 3> names{"MeleeFwd", "Immobile", "WalkFree"};
};
}  // namespace engine
