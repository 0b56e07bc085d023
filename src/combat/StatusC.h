#pragma once
// The stats and life of every fighting character: the player animal, its clan and pet
// ("Ally") and the wild animals ("Enemy"). Damage, healing, experience, level-ups and
// death all go through here; death is where a kill reaches the quest flow.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Animator;
}  // namespace engine

namespace game {

class QuestFlow;
class GrowthCelebration;

enum class Elementala { Normal = 0, Fire = 1, Ice = 2, Earth = 3, Lightning = 4 };

class StatusC : public engine::Behaviour {
  public:
    // Damage taken from one element, in percent of the reduced damage.
    struct elem {
        std::string elementName;
        int effective = 100;
        static void Reflect(engine::TypeInfo<elem>& t);
    };
    // Percentages 0..100; 100 makes the state impossible.
    struct Resist {
        int poisonResist = 0;
        int silenceResist = 0;
        int webResist = 0;
        int stunResist = 0;
        static void Reflect(engine::TypeInfo<Resist>& t);
    };
    struct HiddenStat {
        bool doubleJump = false;
        int drainTouch = 0;  // percent
        int autoGuard = 0;   // percent chance to refuse a hit
        int mpReduce = 0;    // percent
        static void Reflect(engine::TypeInfo<HiddenStat>& t);
    };

    std::string characterName;
    int characterId = 0;
    int level = 1;
    int atk = 0;
    int def = 0;
    int matk = 0;
    int mdef = 0;
    int exp = 0;
    int maxExp = 100;
    int maxHealth = 0;  // also the experience a slain wild animal pays
    int health = 0;
    int maxMana = 100;
    float mana = 100.f;
    int statusPoint = 0;
    int skillPoint = 0;
    bool dead = false;
    std::string lastHitBy;  // the species (else the name) of whoever hit this character last
    bool immortal = false;
    bool temp = false;
    engine::Ref<QuestFlow> Quest;
    engine::Ref<GrowthCelebration> manager;
    engine::Ref<engine::SceneObject> player;
    std::string popDamage;
    engine::Ref<engine::SceneObject> Popup;  // template carrying DamagePopupC
    engine::Ref<engine::SceneObject> mainModel;
    int addAtk = 0;
    int addDef = 0;
    int addMatk = 0;
    int addMdef = 0;
    engine::Ref<engine::SceneObject> deathBody;  // template of the corpse
    engine::AudioClip deathVoice;                // played once on the own sound source at death
    std::string DeathAnimation;                  // clip name
    std::string spawnPointName;
    int buffAtk = 0;
    int buffDef = 0;
    int buffMatk = 0;
    int buffMdef = 0;
    int weaponAtk = 0;
    int weaponMatk = 0;
    bool poison = false;
    bool iced = false;
    bool silence = false;
    bool web = false;
    bool stun = false;
    bool freeze = false;
    bool dodge = false;
    bool brave = false;
    bool barrier = false;
    bool mbarrier = false;
    bool faith = false;
    engine::Ref<engine::SceneObject> poisonEffect;
    engine::Ref<engine::SceneObject> silenceEffect;
    engine::Ref<engine::SceneObject> stunEffect;
    engine::Ref<engine::SceneObject> webbedUpEffect;
    std::string stunAnimation;  // clip names
    std::string webbedUpAnimation;
    std::string icedUpAnimation;
    std::vector<elem> elementEffective = std::vector<elem>(5);  // indexed by Elementala
    Resist statusResist;
    Resist eqResist;
    Resist totalResist;
    HiddenStat hiddenStatus;
    bool useMecanim = false;
    std::string sendMsgWhenDead;

    // Told on this character's death as an ally ("Ally") or a wild animal ("Enemy"), before
    // its body stops moving: the animal's own AI switches itself off here.
    engine::Event<StatusC&, std::string_view> onDeath;
    // Told when the ice takes hold: a patrolling animal stands still.
    engine::Event<StatusC&> onIced;
    // Told when a shot makes this wild animal ("Enemy") or ally ("Ally") flinch, with the
    // direction from the shooter: the animal's own AI reacts.
    engine::Event<glm::vec3, std::string_view> onShotFlinch;

    void Start() override;

    void CalculateStatus();
    // Both return what the pop-up shows: the damage dealt, "Evaded", "Invulnerable" or "Guard".
    std::string OnDamage(int amount, int element);
    std::string OnMagicDamage(int amount, int element);
    void Heal(int hp, int mp);
    void gainEXP(int gain);
    void LevelUp(int remainingEXP);
    void Death();
    // The name a player reads for this character: its species' term ("Species_" + characterName,
    // "Deer" / "Reh"), else characterName, else the object's name.
    [[nodiscard]] std::string DisplayName() const;
    // An animator-driven body falls, stops counting as anyone and is removed after `seconds`.
    void LieDead(float seconds);
    // Hands this character's death and shot flinches as `side` to the animal's AI, which has
    // StopAtDeath(StatusC&) and ShotFlinch(glm::vec3), for as long as the subscriptions live.
    template <class Ai>
    void TellAi(Ai* ai, std::string_view side, engine::Subscription& death, engine::Subscription& flinch) {
        const engine::Ref<Ai> self(ai);
        death = onDeath.Subscribe([self, side](StatusC& s, std::string_view who) {
            if (auto* a = self.get(); a && who == side) a->StopAtDeath(s);
        });
        flinch = onShotFlinch.Subscribe([self, side](glm::vec3 dir, std::string_view who) {
            if (auto* a = self.get(); a && who == side) a->ShotFlinch(dir);
        });
    }

    // Timed abnormal states and buffs. Each runs on this character and undoes itself; one
    // that is already running is neither stacked nor refreshed. Death ends them all.
    void ApplyAbnormalStat(int statId, float dur);      // 0 poison, 1 silence, 2 stun, 3 web, 4 iced
    void ApplyBuff(int statId, float dur, int amount);  // 1 barrier, 2 magic barrier, 3 brave, 4 faith
    engine::Sequence OnPoison(int hurtTime);
    engine::Sequence OnSilence(float dur);
    engine::Sequence OnStun(float dur);
    engine::Sequence OnWebbedUp(float dur);
    engine::Sequence OnIced(int hurtTime);
    engine::Sequence OnBarrier(int amount, float dur);
    engine::Sequence OnMagicBarrier(int amount, float dur);
    engine::Sequence OnBrave(int amount, float dur);
    engine::Sequence OnFaith(int amount, float dur);

    static void Reflect(engine::TypeInfo<StatusC>& t);

  private:
    // The animator that poses this character's body (its model's, else its own).
    engine::Animator* BodyAnimator() const;
    std::string TakeHit(int amount, int element, int defence, bool magic);
    int Effectiveness(int element) const;
    void DieAsPlayer();
    void DieAsAlly();
    void DieAsEnemy();
    void CountKill();
    bool ResistRoll(int resist) const;
    engine::SceneObject* AttachEffect(engine::SceneObject* tpl, bool ownRotation);
    void RemoveEffect(engine::Ref<engine::SceneObject>& fx);
    bool PlayStateClip(const std::string& clip);
    void StopStateClip(const std::string& clip);
    void Unfreeze();
    void ShowTint();
    engine::Sequence Immobilise(bool StatusC::*flag, int resist, engine::SceneObject* effectTpl,
                                bool ownRotation, std::string clip, float dur);
    engine::Sequence OnBuff(bool StatusC::*flag, int StatusC::*field, int amount, float dur);
    void EndStatesAndBuffs();

    engine::SequenceHandle levelMsgHide_;
    bool deathDone_ = false;  // Death ran and the character was not revived since
    // Bumped by death: a state or buff sequence started before it stops at its next wait.
    unsigned stateEpoch_ = 0;
    std::vector<engine::Ref<engine::SceneObject>> stateEffects_;  // clones shown by running states
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::Elementala> {
    static constexpr std::array<const char*, 5> names{"Normal", "Fire", "Ice", "Earth", "Lightning"};
};
}  // namespace engine
