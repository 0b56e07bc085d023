/*
 * Brings a level from saved progress to play: it settles which chain quest or daily mission
 * applies, prepares the player, then hands over control. Awake fixes currentQuest,
 * isInDailyMission, PlayerLevel and GameEnd, and the later steps branch on them, so they must be
 * set before StartUpChecks runs. StartUpChecks ends in the tutorial panel, a cut scene or
 * loadQuest; a cut scene calls loadQuest itself when it ends. loadQuest leaves the player placed
 * but out of play behind the instruction panel, and StartGame puts the player in play. A chain
 * quest is staged only while PlayerLevel equals its SetAfterLevel; otherwise the level runs
 * without one.
 */
#include "quest/QuestManager.h"

#include "ads/AdsSequence.h"
#include "combat/AttackTriggerC.h"
#include "combat/StatusC.h"
#include "creatures/AIfriendC.h"
#include "creatures/AIsetC.h"
#include "creatures/FollowPlayer.h"
#include "feeding/GamePlay.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/AnimalModel.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Localization.h"
#include "platform/services/Localize.h"
#include "platform/services/Minimap.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

using engine::SavedProgress;
using engine::SceneObject;

void cutSceneManager::Reflect(engine::TypeInfo<cutSceneManager>& t) {
    t.field("UseInLevel", &cutSceneManager::UseInLevel)
        .field("ForDailyMission", &cutSceneManager::ForDailyMission)
        .field("Dialogues", &cutSceneManager::Dialogues)
        .field("CutScene", &cutSceneManager::CutScene);
}

// Members missing from QuestManager's own declaration, such as Player or Quest, are inherited, so
// &Q::Player is a pointer to a base-class member and field() has to accept that type. The private
// helpers, videoHandler_ and ins are left unregistered.
void QuestManager::Reflect(engine::TypeInfo<QuestManager>& t) {
    using Q = QuestManager;
    t.field("Player", &Q::Player)
        .field("Quest", &Q::Quest)
        .field("DailyMission", &Q::DailyMission)
        .field("WildAnimals", &Q::WildAnimals)
        .field("Clans", &Q::Clans)
        .field("PlayerSkin", &Q::PlayerSkin)
        .field("P_Tex", &Q::P_Tex)
        .field("Hats", &Q::Hats)
        .field("BasicInstructions", &Q::BasicInstructions)
        .field("mapPnl", &Q::mapPnl)
        .field("CareSystem", &Q::CareSystem)
        .field("careCanvas", &Q::careCanvas)
        .field("LevelMsg", &Q::LevelMsg)
        .field("InstructionPanel", &Q::InstructionPanel)
        .field("QuestBtn", &Q::QuestBtn)
        .field("SuccessPanel", &Q::SuccessPanel)
        .field("QuestEndPanel", &Q::QuestEndPanel)
        .field("pausePanel", &Q::pausePanel)
        .field("RevivePanel", &Q::RevivePanel)
        .field("FailurePanel", &Q::FailurePanel)
        .field("YouDiedPnl", &Q::YouDiedPnl)
        .field("MainCam", &Q::MainCam)
        .field("OtherCam", &Q::OtherCam)
        .field("GameBtns", &Q::GameBtns)
        .field("TargetPnl", &Q::TargetPnl)
        .field("QuestTray", &Q::QuestTray)
        .field("ChainText", &Q::ChainText)
        .field("legendaryAnimalWarning", &Q::legendaryAnimalWarning)
        .field("TutorialPnl", &Q::TutorialPnl)
        .field("Pet", &Q::Pet)
        .field("Kid", &Q::Kid)
        .field("companions", &Q::companions)
        .field("status", &Q::status)
        .field("QuestDiscription", &Q::QuestDiscription)
        .field("InstructionalDiscription", &Q::InstructionalDiscription)
        .field("TargetText", &Q::TargetText)
        .field("ReviveReason", &Q::ReviveReason)
        .field("scoreOnSuccess", &Q::scoreOnSuccess)
        .field("scoreOnFail", &Q::scoreOnFail)
        .field("CurrentScore", &Q::CurrentScore)
        .field("pauseBtn", &Q::pauseBtn)
        .field("resumeBtn", &Q::resumeBtn)
        .field("nextLevelBtn", &Q::nextLevelBtn)
        .field("DblRwrd", &Q::DblRwrd)
        .field("ClanBtn", &Q::ClanBtn)
        .field("PetBtn", &Q::PetBtn)
        .field("CareBtn", &Q::CareBtn)
        .field("FireBallAttackBtn", &Q::FireBallAttackBtn)
        .field("EnergyBallAttackBtn", &Q::EnergyBallAttackBtn)
        .field("AttacksLeft", &Q::AttacksLeft)
        .field("AtkWatchVideoPnl", &Q::AtkWatchVideoPnl)
        .field("currentQuest", &Q::currentQuest)
        .field("enemyDead", &Q::enemyDead)
        .field("checkPoints", &Q::checkPoints)
        .field("EatCount", &Q::EatCount)
        .field("withFriends", &Q::withFriends)
        .field("withKid", &Q::withKid)
        .field("withPet", &Q::withPet)
        .field("isCompleted", &Q::isCompleted)
        .field("Failed", &Q::Failed)
        .field("currentScore", &Q::currentScore)
        .field("isInDailyMission", &Q::isInDailyMission)
        .field("cutSceneNo", &Q::cutSceneNo)
        .field("textureValue", &Q::textureValue)
        .field("C_Player", &Q::C_Player)
        .field("UnlockSkill_1_At", &Q::UnlockSkill_1_At)
        .field("UnlockSkill_2_At", &Q::UnlockSkill_2_At)
        .field("Unlock_Clan_At", &Q::Unlock_Clan_At)
        .field("Unlock_Pet_At", &Q::Unlock_Pet_At)
        .field("mapScript", &Q::mapScript)
        .field("CutScenes", &Q::CutScenes)
        .field("dialogPnl", &Q::dialogPnl)
        .field("dialogueText", &Q::dialogueText)
        .field("inCutScene", &Q::inCutScene)
        .field("PlayerLevel", &Q::PlayerLevel)
        .field("GameEnd", &Q::GameEnd)
        .field("expGained", &Q::expGained)
        .field("inLevelUp", &Q::inLevelUp)
        .field("Test", &Q::Test)
        .field("ForTestLevel", &Q::ForTestLevel)
        .field("ForTestQuest", &Q::ForTestQuest)
        .field("ad", &Q::ad)
        .op("StartUpChecks", &Q::StartUpChecks)
        .op("loadQuest", &Q::loadQuest)
        .op("ReadyPlayer", &Q::ReadyPlayer)
        .op("StartGame", &Q::StartGame)
        .op("TagPlayer", &Q::TagPlayer)
        .op("CheckQuestProgress", &Q::CheckQuestProgress)
        .op("levelUp", &Q::levelUp)
        .op("QuestCompleted", &Q::QuestCompleted)
        .op("GainExp", &Q::GainExp)
        .op("checkForQuest", &Q::checkForQuest)
        .op("QuestFail", &Q::QuestFail)
        .op("saveData", &Q::saveData)
        .op("NextQuest", &Q::NextQuest)
        .op("RetryQuest", &Q::RetryQuest)
        .op("ResetGame", &Q::ResetGame)
        .op("EatAnAnimal", &Q::EatAnAnimal)
        .op("DrinkWater", &Q::DrinkWater)
        .op("CallyourClan", &Q::CallyourClan)
        .op("CallyourPet", &Q::CallyourPet)
        .op("RaceLost", &Q::RaceLost)
        .op("Pause", &Q::Pause)
        .op("Resume", &Q::Resume)
        .op("pauseToResume", &Q::pauseToResume)
        .op("waitForAnimation", &Q::waitForAnimation)
        .op("GotoHome", &Q::GotoHome)
        .op("OpenCloseCare", &Q::OpenCloseCare)
        .op("MagicAttack", &Q::MagicAttack)
        .op("NativeDestroy", &Q::NativeDestroy)
        .op("WatchVideoForReviveAndReward", &Q::WatchVideoForReviveAndReward)
        .op("videoWatched", &Q::videoWatched)
        .op("RevivePlayer", &Q::RevivePlayer)
        .op("DoubleReward", &Q::DoubleReward)
        .op("CutSceneController", &Q::CutSceneController)
        .op("SkipCutScene", &Q::SkipCutScene);
}

// The order matters: the test values go in before anything is read back, and all progress fields
// are settled before StartUpChecks, which may run loadQuest within the same call.
void QuestManager::Awake() {
    ins = this;
    current = ins;
    SetActive(mapPnl, true);
    // This overwrites the saved progress itself, so the values remain after the run. ForTestQuest
    // shows only when no daily mission is in progress, because that branch reads "Current_DM"
    // instead.
    if (Test) {
        SavedProgress::SetInt("Level", ForTestLevel);
        SavedProgress::SetInt("CurrentQuest", ForTestQuest);
        SavedProgress::SetInt("Exp", 0);
    }
    SetActive(QuestEndPanel, false);
    if (SavedProgress::GetInt("DM_Progress", 0) == 1) {
        isInDailyMission = true;
        currentQuest = SavedProgress::GetInt("Current_DM", 0);
        // With an empty mission list the saved index is kept, as there is no mission 0 to fall
        // back on; loadQuest then reports the missing mission.
        if (!CurrentMission() && !DailyMission.empty()) {
            // The turn of missions starts again at the first one.
            engine::Log::Warning("QuestManager: saved daily mission " + std::to_string(currentQuest) +
                                 " is not in this level's " + std::to_string(DailyMission.size()) +
                                 " missions; playing mission 0");
            currentQuest = 0;
        }
    } else {
        currentQuest = SavedProgress::GetInt("CurrentQuest", 0);
        // Only the value in memory is corrected here; the saved one stays as it was.
        if (currentQuest < 0) {
            engine::Log::Error("QuestManager: saved \"CurrentQuest\" " + std::to_string(currentQuest) +
                               " is not a quest index; playing quest 0");
            currentQuest = 0;
        }
        // An index past the end is kept and means the chain is finished. With 10 quests, 9 is the
        // last one and 10 sets GameEnd.
        if (currentQuest >= static_cast<int>(Quest.size())) GameEnd = true;
    }
    PlayerLevel = SavedProgress::GetInt("Level", 1);
    enemyDead = 0;
    EatCount = 0;
    currentScore = 0;
    // Pausing stays blocked through the tutorial, cut scene and instruction panel, until StartGame
    // enables the button.
    if (auto* b = pauseBtn.get()) b->interactable = false;
    StartUpChecks();
    FollowOnMinimap(Player.empty() ? nullptr : Player[0].get());
    if (auto* ads = AdsSequence::instance.get()) ads->DestroyBannerAds();
}

// Awake switched the map panel on, so it is active only from there to here; StartGame shows it
// again when play begins.
void QuestManager::Start() {
    SetActive(mapPnl, false);
}

// The handler holds a Ref instead of a bare this, so a video that completes after the manager is
// gone finds null and does nothing. OnDisable releases the subscription, which keeps it to one per
// enabled period.
void QuestManager::OnEnable() {
    engine::Ref<QuestManager> self(this);
    videoHandler_ = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([self] {
        if (auto* q = self.get()) q->videoWatched();
    });
}

void QuestManager::OnDisable() {
    videoHandler_.Release();
}

// The references are cleared only if they still name this object: when another manager's Awake has
// already replaced them, they must survive this one's destruction.
void QuestManager::OnDestroy() {
    if (ins.get() == this) ins.reset();
    if (current.get() == this) current.reset();
}

void QuestManager::StartUpChecks() {
    SetActive(TargetPnl, false);
    // Until "Tutorial" is saved as 1, only the panel is shown: no cut scene is looked up and no
    // quest is loaded on this path.
    if (SavedProgress::GetInt("Tutorial", 0) != 1) {
        SetActive(TutorialPnl, true);
        return;
    }
    const QuestReqs* quest = CurrentQuestRecord();
    // The first match in list order wins. A chain scene also needs the quest to be due: for quest
    // 2 with SetAfterLevel 5, a scene with UseInLevel 2 plays at level 5 but not at level 4. A
    // daily mission scene ignores the level.
    for (std::size_t i = 0; i < CutScenes.size(); ++i) {
        const cutSceneManager& cs = CutScenes[i];
        const bool match = isInDailyMission ? cs.UseInLevel == currentQuest && cs.ForDailyMission
                                            : !cs.ForDailyMission && cs.UseInLevel == currentQuest && quest &&
                                                  PlayerLevel == quest->SetAfterLevel;
        if (!match) continue;
        cutSceneNo = static_cast<int>(i);
        // Raised before the sequence starts, because the check below would otherwise load the
        // quest alongside the scene, and SkipCutScene ignores calls while it is false.
        inCutScene = true;
        StartSequence(CutSceneController(cutSceneNo));
        break;
    }
    if (!inCutScene) loadQuest();
}

// Both pointers must be non-null; the callers check them. The quest or mission object itself
// serves as the start point, so its position and facing matter in the level layout.
void QuestManager::PlacePlayerAt(SceneObject* player, const SceneObject* point) {
    player->transform()->SetPosition(point->transform()->position());
    player->transform()->SetRotation(point->transform()->rotation());
}

// Sets the stage without starting play: the player is placed, untagged and without controls, and
// the instruction panel opens. StartGame undoes this holding state.
void QuestManager::loadQuest() {
    SetActive(QuestBtn, false);
    currentScore = 0;
    engine::Time::timeScale = 1.f;
    // At most one of the two is non-null. Both are null when the index has no record, and the
    // player then stays where the level put it.
    QuestReqs* quest = isInDailyMission ? nullptr : CurrentQuestRecord();
    game::DailyMission* mission = isInDailyMission ? CurrentMission() : nullptr;
    // The quest's objects stay hidden behind the instructions; StartGame shows them if the quest
    // is due.
    if (quest) SetActive(quest->Quest, false);
    if (auto* o = WildAnimals.get(); o && !o->activeSelf()) o->SetActive(true);
    if (auto* o = Clans.get(); o && !o->activeSelf()) o->SetActive(true);

    // Must precede ControlledPlayer(), so that the level starts with animal 0 whichever one was
    // controlled before.
    C_Player = 0;
    SceneObject* player = ControlledPlayer();
    if (!player) {
        engine::Log::Error("QuestManager on \"" + name() + "\": no player 0; the level cannot start");
        return;
    }
    // Looked up before the branches below, since the mission's life values, the level bonus and
    // ReadyPlayer all go through status.
    status = player->GetComponent<StatusC>();
    if (isInDailyMission) {
        if (mission) {
            if (auto* point = mission->Mission.get()) PlacePlayerAt(player, point);
            // A daily mission replaces both current and maximum health, so the player starts it
            // full: PlayerMaxLife 300 gives 300 of 300. A chain quest leaves health alone.
            if (auto* s = status.get()) {
                s->health = mission->PlayerMaxLife;
                s->maxHealth = mission->PlayerMaxLife;
            }
        } else {
            engine::Log::Error("QuestManager: the level has no daily missions");
        }
    } else if (quest) {
        if (auto* point = quest->Quest.get()) PlacePlayerAt(player, point);
    } else {
        engine::Log::Warning("QuestManager: quest " + std::to_string(currentQuest) +
                             " is past the catalogue; the player stays where the level put it");
    }
    // Switched on only after placing, so a player that was inactive appears at the start point
    // directly.
    player->SetActive(true);
    TagPlayer(false);

    // The player's own cameras replace the ones set on the manager. This has to come before the
    // switching below, or the wrong pair would be toggled.
    if (auto* attack = player->GetComponentInChildren<AttackTriggerC>(true)) {
        if (auto* cam = attack->Maincam.get()) MainCam = cam->gameObject();
        if (auto* cam = attack->OtherCam.get()) OtherCam = cam->gameObject();
    }
    SetActive(MainCam, false);
    SetActive(OtherCam, true);
    SetActive(GameBtns, false);
    // The level bonus and the texture bonus from ReadyPlayer add up: level 7 with texture 2 raises
    // addAtk by 9.
    if (auto* s = status.get()) s->addAtk += PlayerLevel;
    if (C_Player == 0) ReadyPlayer();

    if (auto* panel = InstructionPanel.get()) {
        panel->SetActive(true);
        // Mission 3 gives "DM3". Quest 4 at its level gives "Level 4 Ins", where the number is the
        // quest index, not the player's level. When the chain is finished or the quest is not yet
        // due, a random general hint such as "B_Ins2" is shown.
        if (isInDailyMission) {
            SetInstructionTerm("DM" + std::to_string(currentQuest));
        } else if (GameEnd || !quest || PlayerLevel != quest->SetAfterLevel) {
            const int r = engine::Random::Range(0, static_cast<int>(BasicInstructions.size()));
            SetInstructionTerm("B_Ins" + std::to_string(r));
        } else {
            SetInstructionTerm("Level " + std::to_string(currentQuest) + " Ins");
        }
    }
    isCompleted = false;
}

// Applies the saved hat and body texture to the player. It relies on status having been set by
// loadQuest; without it the look still changes but no bonus is added.
void QuestManager::ReadyPlayer() {
    textureValue = SavedProgress::GetInt("setTexture", 0);
    const int hat = SavedProgress::GetInt("setHat", 0);
    // With nothing saved the index is 0, so the first hat is worn. A level without hats passes
    // silently.
    if (hat >= 0 && hat < static_cast<int>(Hats.size())) {
        SetActive(Hats[static_cast<std::size_t>(hat)], true);
    } else if (!Hats.empty()) {
        engine::Log::Error("QuestManager: saved \"setHat\" " + std::to_string(hat) + " is not one of the " +
                           std::to_string(Hats.size()) + " hats; none is worn");
    }
    // An empty P_Tex lets any index from 0 up through, so the attack bonus still counts where no
    // textures are listed. With 4 textures, 3 is accepted and 4 is refused.
    if (textureValue < 0 || (!P_Tex.empty() && textureValue >= static_cast<int>(P_Tex.size()))) {
        // Neither the look nor the attack bonus of a texture that does not exist.
        engine::Log::Error("QuestManager: saved \"setTexture\" " + std::to_string(textureValue) +
                           " is not one of the " + std::to_string(P_Tex.size()) + " body textures");
        textureValue = 0;
        return;
    }
    // The upper bound is tested again because an empty P_Tex passes the check above, and indexing
    // it would read out of range.
    if (textureValue < static_cast<int>(P_Tex.size()) && !PlayerSkin.empty()) {
        const std::string& tex = P_Tex[static_cast<std::size_t>(textureValue)];
        if (auto* skin = PlayerSkin[0].get()) {
            if (auto* mesh = skin->GetComponent<engine::MeshRenderer>()) mesh->material.mainTexture = tex;
            if (auto* model = skin->GetComponent<engine::AnimalModel>()) model->look.bodyTexture = tex;
        }
    }
    if (auto* s = status.get()) s->addAtk += textureValue;
}

// Ends the holding state left by loadQuest: stages the quest or mission, swaps the cameras back,
// then returns the player, the controls and the pause button.
void QuestManager::StartGame() {
    SetActive(InstructionPanel, false);
    if (isInDailyMission) {
        if (auto* m = CurrentMission()) {
            SetActive(m->Mission, true);
            if (auto* t = QuestDiscription.get()) t->text = m->Objective;
            // With both counts at zero there is nothing to count, and the target panel stays
            // hidden as StartUpChecks left it.
            if (m->EnemyKillInLevel > 0 || m->CheckPointsInLevel > 0) {
                SetActive(TargetPnl, true);
                CheckQuestProgress();
            }
        }
    } else if (auto* q = CurrentQuestRecord(); q && !GameEnd && PlayerLevel == q->SetAfterLevel) {
        // Reached only when the quest is due. Otherwise neither quest objects nor tray appear, but
        // the player still enters play below.
        SetActive(q->Quest, true);
        SetActive(QuestTray, true);
        // The index counts from 0 and the label from 1: currentQuest 2 of 10 quests passes "3" and
        // "10".
        if (auto* t = ChainText.get())
            t->text = engine::Localization::Format(
                "QuestOfChain", {std::to_string(currentQuest + 1), std::to_string(Quest.size())});
        if (q->EnemyKillInLevel > 0 || q->CheckPointsInLevel > 0 || q->EatsInLevel > 0) {
            SetActive(TargetPnl, true);
            CheckQuestProgress();
        }
    }
    FollowOnMinimap(ControlledPlayer());
    SetActive(OtherCam, false);
    SetActive(MainCam, true);
    SetActive(mapPnl, true);
    TagPlayer(true);
    SetActive(GameBtns, true);
    if (auto* b = pauseBtn.get()) b->interactable = true;
}

// Takes the player out of play (false) or back in (true), together with clan, pet and kid. The
// false call records who was out in withFriends, withPet and withKid, and the true call brings
// back those whose flag is set. The flags are raised here but not lowered.
void QuestManager::TagPlayer(bool val) {
    // Hides the eat and drink offers in both directions, but leaves them alone while an action is
    // running.
    if (auto* gp = GamePlay::ins.get(); gp && !gp->inAction) {
        if (auto* b = gp->EatBtn.get(); b && b->activeSelf()) b->SetActive(false);
        if (auto* b = gp->DrinkBtn.get(); b && b->activeSelf()) b->SetActive(false);
    }
    SceneObject* player = ControlledPlayer();
    if (val) {
        if (player) player->tag = "Player";
        // One flag stands for the whole clan; members that are already active are passed over.
        if (withFriends) {
            for (const auto& c : companions) {
                auto* o = c.get();
                if (!o || o->activeSelf()) continue;
                o->SetActive(true);
                if (auto* ai = o->GetComponent<AIfriendC>()) ai->freeze = false;
            }
        }
        if (auto* pet = Pet.get(); withPet && pet) {
            pet->SetActive(true);
            if (auto* ai = pet->GetComponent<AIfriendC>()) ai->freeze = false;
        }
        if (auto* kid = Kid.get(); kid && withKid) {
            kid->SetActive(true);
            if (auto* f = kid->GetComponent<FollowPlayer>()) f->freeze = false;
        }
        return;
    }
    // Without the "Player" tag, lookups by that tag no longer find the animal. Enemies may already
    // hold it as their target, which the tag does not change, so the loop below clears that too.
    if (player) player->tag = "Untagged";
    for (SceneObject* enemy : engine::FindGameObjectsWithTag("Enemy"))
        if (auto* ai = enemy->GetComponent<AIsetC>()) ai->followTarget.reset();
    for (const auto& c : companions) {
        auto* o = c.get();
        if (!o || !o->activeSelf()) continue;
        o->SetActive(false);
        withFriends = true;
    }
    // The flag is set only if the pet is active now, so a pet that was never called does not turn
    // up on return.
    if (auto* pet = Pet.get(); pet && pet->activeSelf()) {
        withPet = true;
        if (auto* ai = pet->GetComponent<AIfriendC>()) ai->freeze = true;
        pet->SetActive(false);
    }
    if (auto* kid = Kid.get(); kid && kid->activeSelf()) {
        withKid = true;
        if (auto* f = kid->GetComponent<FollowPlayer>()) f->freeze = true;
        kid->SetActive(false);
    }
}

// Where the label has a Localize component, the term goes through it, because the component sets
// the label's text itself and could replace a directly written one.
void QuestManager::SetInstructionTerm(const std::string& term) {
    auto* text = InstructionalDiscription.get();
    if (!text) return;
    if (auto* loc = text->GetComponent<engine::Localize>())
        loc->SetTerm(term);
    else
        text->text = engine::Localization::Get(term);
}

// A null target is passed on as it is; Awake does this when the level lists no player. StartGame
// later points the map at the controlled animal.
void QuestManager::FollowOnMinimap(SceneObject* target) {
    if (auto* map = mapScript.get()) map->SetTarget(target);
}

ENGINE_COMPONENT(QuestManager);

}  // namespace game
