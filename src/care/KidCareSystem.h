#pragma once
// The kid care screen's controller: hunger and mood bars, the item stocks, the feeding,
// play and wash sequences that count towards the care quest, the item buttons and the
// step-by-step guide. Reachable as KidCareSystem::ins once the screen was first shown.
#include <string>
#include <vector>

#include <array>
#include "platform/core/Component.h"

#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"

namespace engine {
class Text;
class Image;
class Animator;
}  // namespace engine

namespace game {

class QuestManager;
class DragDropScript;

enum class Item_Type { None = 0, Toy = 1, Cake = 2, Bones = 3, Milk = 4, Wash = 5 };

class KidCareSystem : public engine::Behaviour {
  public:
    static inline engine::Ref<KidCareSystem> ins;

    engine::Ref<engine::SceneObject> MainCanvas, Kid, mainCam, eatEffect, washEffect, joyEffect,
        FoodDropEffect, BoneBeingEaten, ToyBeingPlayedWith, ToyDropEffect, GuidePnl;
    std::vector<std::string> instructions;  // localisation terms, one per guide step
    std::vector<engine::Ref<engine::SceneObject>> HandIcons;
    engine::Ref<engine::Text> BonesLeft, ToysLeft, WashLeft;
    int BonesCount = 0;
    int ToysCount = 0;
    int washCount = 0;
    engine::Ref<engine::Image> Hunger, Mood, MoodOnMain;
    engine::Ref<QuestManager> QM;
    engine::Ref<engine::Animator> anim;
    int step = 0;
    bool Tut = true;
    bool inAction = false;
    float cp = 0.f;
    float joys = 0.f;
    float m_wash = 0.f;
    float m_ball = 0.f;

    void Start() override;
    void OnDestroy() override;

    void UpdateStats();
    void CheckWhatIsPickedOrDropped(Item_Type Type, bool isDropped);
    void PerformAction(Item_Type Type, DragDropScript* Obj);
    void SetBtns();
    engine::Sequence BeginEating(engine::Ref<engine::SceneObject> obj, Item_Type type);
    engine::Sequence StartPlaying(engine::Ref<engine::SceneObject> obj);
    engine::Sequence StartWash(engine::Ref<engine::SceneObject> obj);
    engine::Sequence ResetItem(engine::Ref<DragDropScript> Obj);
    void watchVideoToGetItems(int id);
    void GiveReward(int id);
    void initiateTutorial();
    void nextStep();

    static void Reflect(engine::TypeInfo<KidCareSystem>& t);

  private:
    void SetAnim(const char* param, bool value);
    engine::Sequence FillMood();
    [[nodiscard]] int EatsInLevel() const;
    [[nodiscard]] int CheckPointsInLevel() const;
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::Item_Type> {
    static constexpr std::array<const char*, 6> names{"None", "Toy", "Cake", "Bones", "Milk", "Wash"};
};
}  // namespace engine
