#pragma once
// The player's contact handling, eating, drinking and growth celebration. So far the
// singleton, the buttons and effects the quest flow reads, and the growth celebration
// that follows every level-up; eating and drinking come with their own work.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"

namespace engine {
class Animator;
}

namespace game {

class QuestManager;

class GamePlay : public engine::Behaviour {
  public:
    static inline engine::Ref<GamePlay> ins;

    engine::Ref<QuestManager> questManager;
    engine::Ref<engine::SceneObject> mainModel;
    engine::Ref<engine::SceneObject> EatBtn, DrinkBtn;
    engine::Ref<engine::SceneObject> C_Effect;      // shown during the growth celebration
    engine::Ref<engine::SceneObject> PopUpsPrefab;  // experience pop-up template
    engine::Ref<engine::SceneObject> LevelUpPopUp, HpEffext, MpEffect;
    engine::Ref<engine::Animator> Anim;
    std::string ChangeAnim;  // clip played on growth
    bool inAction = false;   // an eating action runs

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void StartEating(bool end);
    engine::Sequence StartDrinking();
    // The growth celebration; run on the player's status component.
    engine::Sequence UpgradePlayer();

    static void Reflect(engine::TypeInfo<GamePlay>& t);
};

}  // namespace game
