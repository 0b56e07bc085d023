#pragma once
// The player's contact handling (water to swim in, check points, hidden animals and mates,
// carcasses, drinking water), the eat and drink actions with their progress rings, the
// growth celebration that follows every level-up, and calling the clan and the pet.
#include <string>
#include <vector>

#include "combat/GrowthCelebration.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"

namespace engine {
class Animator;
class Button;
class Collider;
class Image;
}  // namespace engine

namespace game {

class QuestFlow;

class GamePlay : public GrowthCelebration {
  public:
    static inline engine::Ref<GamePlay> ins;

    engine::Ref<QuestFlow> questManager;
    engine::Ref<engine::SceneObject> mainModel;
    engine::Ref<engine::SceneObject> EatBtn, DrinkBtn;  // the first child carries the progress ring
    engine::Ref<engine::SceneObject> Eatable;           // the carcass within reach
    engine::Ref<engine::SceneObject> C_Effect;          // shown during the growth celebration
    // Played on the player's sound source: each second of a meal or a drink, at the level-up,
    // as the growth celebration starts, and when the player is revived.
    engine::AudioClip eatSound, drinkSound, levelUpSound, growthSound, reviveSound;
    engine::Ref<engine::SceneObject> FindParticles;  // shown for 1 s when something is found
    engine::Ref<engine::SceneObject> swimEffect;
    engine::Ref<engine::SceneObject> eatEffect;  // bits thrown up while eating
    engine::Ref<engine::SceneObject> LevelUpPopUp, HpEffext, MpEffect;
    engine::Ref<engine::SceneObject> heartEffect;  // shown for 5 s when a mate is found
    engine::Ref<engine::Animator> Anim;
    std::string ChangeAnim;  // clip played on growth and when the clan or the pet is called
    bool inAction = false;   // an eating action runs
    bool swimming = false;   // mirrors the animator's "Swiming" (the animator may be missing)

    static constexpr int kMealHealth = 15, kMealMana = 5, kDrinkHealth = 10, kDrinkMana = 5;
    static constexpr float kMealFood = 10.f, kDrinkWater = 20.f;
    static constexpr float kGravity = 10.f, kMaxFall = 20.f;  // the motor's once out of the water
    static constexpr float kReach = 4.f;  // a meal ends when the player is pushed this far away

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void StartEating(bool end);
    engine::Sequence Eating(engine::Ref<engine::SceneObject> obj);
    engine::Sequence StartDrinking();
    engine::Sequence UpgradePlayer() override;
    engine::Sequence ObjectOnOff(engine::Ref<engine::SceneObject> obj, float sec);
    void CallYourClan();
    void CallYourPet();

    static void Reflect(engine::TypeInfo<GamePlay>& t);

    // Plays `clip` once on the player's sound source (nothing when it is empty).
    void PlaySound(const engine::AudioClip& clip);

  private:
    engine::SceneObject* Model();
    void SetAnimBool(const char* name, bool v);
    void CancelMeal();
    void Swim(bool in, float surface);
    // The swimming volumes the body is inside. Water tiles abut, so crossing a seam enters the
    // next before it leaves the last: the body swims until it has left every one of them.
    std::vector<engine::Ref<engine::Collider>> swimVolumes_;
    // The progress ring of a button, from empty to full in 4 s of game time.
    // Fills the button's ring over 4 s, playing `sound` (a clip of this component) each second.
    engine::Sequence FillRing(engine::Ref<engine::SceneObject> btn, const engine::AudioClip* sound = nullptr);
    void ShowBubble(engine::Button* btn, int unlockAt);

    engine::Ref<engine::SceneObject> meal_;  // the carcass of the running meal
    int healthAtMeal_ = 0;
};

}  // namespace game
