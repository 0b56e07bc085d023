#pragma once
// The level's quest controller as the folders below the quest flow see it: the fights, the
// animals and the feeding read the running quest here, count their progress into it, reach
// the level's panels it holds and hand it completion and failure. QuestManager is the one
// implementation; it registers itself at Awake, so nothing below it walks the scene or
// includes the quest flow.
#include <vector>

#include "combat/DailyMission.h"
#include "combat/QuestReqs.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class QuestFlow : public engine::Behaviour {
  public:
    // The running level's controller; set and cleared with QuestManager::ins.
    static inline engine::Ref<QuestFlow> current;

    std::vector<engine::Ref<engine::SceneObject>> Player;  // entry 0 is the player animal
    std::vector<QuestReqs> Quest;
    std::vector<game::DailyMission> DailyMission;
    engine::Ref<engine::SceneObject> mapPnl;
    engine::Ref<engine::SceneObject> LevelMsg;
    engine::Ref<engine::SceneObject> RevivePanel, FailurePanel;
    engine::Ref<engine::SceneObject> MainCam, OtherCam;
    engine::Ref<engine::SceneObject> GameBtns;
    engine::Ref<engine::SceneObject> legendaryAnimalWarning;
    engine::Ref<engine::SceneObject> Pet;
    std::vector<engine::Ref<engine::SceneObject>> companions;
    engine::Ref<engine::Button> pauseBtn, ClanBtn, PetBtn, FireBallAttackBtn, EnergyBallAttackBtn;
    std::vector<engine::Ref<engine::Text>> AttacksLeft;
    engine::Ref<engine::SceneObject> AtkWatchVideoPnl;
    int currentQuest = 0;  // the running quest, or the running daily mission
    int enemyDead = 0;
    int checkPoints = 0;
    int EatCount = 0;
    bool isCompleted = false;
    int currentScore = 0;
    bool isInDailyMission = false;
    int C_Player = 0;
    int UnlockSkill_1_At = 0, UnlockSkill_2_At = 0;
    int Unlock_Clan_At = 0, Unlock_Pet_At = 0;
    int PlayerLevel = 0;
    bool GameEnd = false;
    bool expGained = false;  // completion waits for the growth celebration
    bool inLevelUp = false;

    virtual void TagPlayer(bool val) = 0;
    virtual void CheckQuestProgress() = 0;
    virtual void QuestCompleted() = 0;
    virtual void GainExp(int exp) = 0;
    virtual void checkForQuest() = 0;
    virtual void QuestFail() = 0;

    // Waits `sec` seconds of game time and deactivates `info`. Run it on the caller's own component.
    static engine::Sequence TextInfo(engine::Ref<engine::SceneObject> info, float sec);

    // The running records, or nullptr when the index is outside the catalogue.
    [[nodiscard]] QuestReqs* CurrentQuestRecord();
    [[nodiscard]] game::DailyMission* CurrentMission();
    // Player[C_Player], or nullptr.
    [[nodiscard]] engine::SceneObject* ControlledPlayer() const;
};

}  // namespace game
