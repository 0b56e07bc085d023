#pragma once
// The level's quest controller: picks the running quest or daily mission at level start,
// places and prepares the player, counts progress, runs completion and failure, and takes
// the player out of play and back in. One per level scene, reachable as QuestManager::ins.
#include <string>
#include <vector>

#include "combat/QuestFlow.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "quest/cutSceneManager.h"

namespace engine {
class Text;
class Button;
class Minimap;
}  // namespace engine

namespace game {

class StatusC;

class QuestManager : public QuestFlow {
  public:
    static inline engine::Ref<QuestManager> ins;

    engine::Ref<engine::SceneObject> WildAnimals, Clans;
    std::vector<engine::Ref<engine::SceneObject>> PlayerSkin;  // the first one gets the body texture
    std::vector<std::string> P_Tex;                            // body textures by "setTexture"
    std::vector<engine::Ref<engine::SceneObject>> Hats;        // by "setHat"
    std::vector<std::string> BasicInstructions;                // only the count is used
    engine::Ref<engine::SceneObject> CareSystem, careCanvas;
    engine::Ref<engine::SceneObject> InstructionPanel;
    engine::Ref<engine::SceneObject> QuestBtn;
    engine::Ref<engine::SceneObject> SuccessPanel, QuestEndPanel;
    engine::Ref<engine::SceneObject> pausePanel;
    engine::Ref<engine::SceneObject> YouDiedPnl;
    engine::Ref<engine::SceneObject> TargetPnl;  // its first child carries the target label
    engine::Ref<engine::SceneObject> TutorialPnl;
    engine::Ref<engine::SceneObject> Kid;
    engine::Ref<StatusC> status;
    engine::Ref<engine::Text> QuestDiscription, InstructionalDiscription, TargetText, scoreOnSuccess,
        scoreOnFail, CurrentScore;
    engine::Ref<engine::Button> resumeBtn, nextLevelBtn, DblRwrd, CareBtn;
    engine::Ref<engine::Text> ReviveReason;      // on the revive panel: what the animal died of
    engine::Ref<engine::SceneObject> QuestTray;  // shown while a quest of the chain is played
    engine::Ref<engine::Text> ChainText;         // on the tray: which quest of the chain it is
    bool withFriends = false, withKid = false, withPet = false;
    bool Failed = false;
    int cutSceneNo = 0;
    int textureValue = 0;
    engine::Ref<engine::Minimap> mapScript;
    std::vector<cutSceneManager> CutScenes;
    engine::Ref<engine::SceneObject> dialogPnl;
    std::vector<engine::Ref<engine::Text>> dialogueText;
    bool inCutScene = false;
    bool Test = false;  // development: override the saved progress at creation
    int ForTestLevel = 0, ForTestQuest = 0;
    int ad = 0;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Level start
    void StartUpChecks();
    void loadQuest();
    void ReadyPlayer();
    void StartGame();
    void TagPlayer(bool val) override;

    // Progress, completion and failure
    void CheckQuestProgress() override;
    engine::Sequence levelUp(float x);
    void QuestCompleted() override;
    void GainExp(int exp) override;
    void checkForQuest() override;
    void QuestFail() override;
    void saveData();
    void NextQuest();
    void RetryQuest();
    void ResetGame();
    void EatAnAnimal();
    void DrinkWater();
    void CallyourClan();
    void CallyourPet();
    void RaceLost();

    // In-level panels and commands
    void Pause();
    void Resume();
    engine::Sequence pauseToResume();
    // Bound to the opening animation of a panel: enables its buttons after x seconds of game
    // time, and the pause menu freezes the game only then.
    engine::Sequence waitForAnimation(float x);
    void GotoHome();
    void OpenCloseCare(bool val);
    void MagicAttack(int id);
    void NativeDestroy();

    // Rewards
    void WatchVideoForReviveAndReward(int val);
    void videoWatched();
    void RevivePlayer(bool useCash);
    void DoubleReward();
    static constexpr int kReviveCost = 1000;

    // Cut scenes
    engine::Sequence CutSceneController(int i);
    void SkipCutScene();
    static constexpr float kTypeDelay = 0.05f;  // per typed character
    static constexpr float kLinePause = 2.f;

    static void Reflect(engine::TypeInfo<QuestManager>& t);

  private:
    void PlacePlayerAt(engine::SceneObject* player, const engine::SceneObject* point);
    void SetInstructionTerm(const std::string& term);
    // The revive panel's line: starved, died of thirst, killed by whom.
    std::string DeathReason();
    void FollowOnMinimap(engine::SceneObject* target);
    // The clan or pet button: calls it in through the player, or says why not.
    void CallSummon(engine::SceneObject* out, engine::Button* btn, bool clan);
    // Hides cut scene `i`'s staging and the dialogue and loads the quest; once per cut scene.
    void EndCutScene(int i);

    engine::Subscription videoHandler_;
};

}  // namespace game
