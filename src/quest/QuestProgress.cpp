// Progress counting, completion, failure and leaving the attempt.
#include <string>

#include "analytics/FbAnalytics.h"
#include "combat/GameEvents.h"
#include "combat/StatusC.h"
#include "feeding/GamePlay.h"
#include "feeding/PlayerStatus.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SavedProgress;
using engine::SceneObject;

using engine::IsActive;

namespace {
// An empty reference is skipped, so callers can pass a label that the scene may not have set.
void SetText(const engine::Ref<engine::Text>& t, std::string s) {
    if (auto* p = t.get()) p->text = std::move(s);
}
// A record's target name in the player's language: its "Target_<name>" term where there is one,
// otherwise the name as the record gives it.
std::string TargetLabel(const std::string& name) {
    const std::string term = "Target_" + name;
    return engine::Localization::Has(term) ? engine::Localization::Get(term) : name;
}
// A record's objective in the player's language, the same way.
std::string ObjectiveText(const std::string& objective) {
    const std::string term = "Objective_" + objective;
    return engine::Localization::Has(term) ? engine::Localization::Get(term) : objective;
}
}  // namespace

// Refreshes the score and the target panel, then tests the goals and starts levelUp once they are
// met. The panel shows a single goal while completion needs them all, and the test runs even when
// the panel is hidden.
void QuestManager::CheckQuestProgress() {
    SetText(CurrentScore, std::to_string(currentScore));
    // While the saved "Tutorial" value is 0 the method ends after the score text, so nothing can
    // be completed.
    if (SavedProgress::GetInt("Tutorial", 0) == 0) return;
    // At most one of these two pointers is set. The code below relies on it: where mission is null
    // inside the panel block, quest is used without a further check.
    const game::DailyMission* mission = isInDailyMission ? CurrentMission() : nullptr;
    const QuestReqs* quest = isInDailyMission ? nullptr : CurrentQuestRecord();

    if (IsActive(TargetPnl) && (mission || quest)) {
        engine::Transform* panel = TargetPnl.get()->transform();
        if (panel->childCount() > 0) {
            if (auto* label = panel->GetChild(0)->gameObject()->GetComponent<engine::Text>())
                label->text = ObjectiveText(mission ? mission->Objective : quest->QuestObjective);
        }
        int count = 0, target = 0;
        // Stays true only if some goal is above zero; otherwise TargetText keeps the text it had.
        bool shown = true;
        const char* kind = "Progress_Reached";
        if (mission) {
            // The first goal above zero wins. A mission with 3 check points and 5 kills shows only
            // the check points, though both must be reached to complete it.
            if (mission->CheckPointsInLevel > 0)
                count = checkPoints, target = mission->CheckPointsInLevel;
            else if (mission->EnemyKillInLevel > 0)
                count = enemyDead, target = mission->EnemyKillInLevel, kind = "Progress_Hunted";
            else
                shown = false;
        } else {
            if (quest->CheckPointsInLevel > 0)
                count = checkPoints, target = quest->CheckPointsInLevel;
            else if (quest->EnemyKillInLevel > 0)
                count = enemyDead, target = quest->EnemyKillInLevel, kind = "Progress_Hunted";
            else if (quest->EatsInLevel > 0)
                count = EatCount, target = quest->EatsInLevel, kind = "Progress_Eaten";
            else
                shown = false;
        }
        // "Deer hunted: 1 of 3", never a bare "1 - 3" that reads like a score.
        if (shown)
            SetText(TargetText, engine::Localization::Format(
                                    kind, {TargetLabel(mission ? mission->TargetName : quest->TargetName),
                                           std::to_string(count), std::to_string(target)}));
    }

    // With neither a mission nor a quest record this stays false, so an attempt without a record
    // never completes here.
    bool met = false;
    if (mission) {
        met = enemyDead >= mission->EnemyKillInLevel && checkPoints >= mission->CheckPointsInLevel;
    } else if (quest) {
        // A goal of zero is met by a count of zero, so unused goals do not hold the quest back.
        // With 3 kills, 0 eats and 0 check points asked for, the third kill alone completes it.
        met = enemyDead >= quest->EnemyKillInLevel && EatCount >= quest->EatsInLevel &&
              checkPoints >= quest->CheckPointsInLevel;
    }
    // The condition stays true on later calls, which start the sequence again; isCompleted in
    // levelUp ends those repeats.
    if (met && !Failed) StartSequence(levelUp(0.5f));
}

// Runs the ending in steps: hide the controls, wait x seconds, switch cameras, wait 1.5 seconds,
// then book the completion and grant experience. With the 0.5 passed by CheckQuestProgress, the
// booking comes about 2 seconds after the goal is met.
engine::Sequence QuestManager::levelUp(float x) {
    SetActive(GameBtns, false);
    SetActive(mapPnl, false);
    if (isCompleted) co_return;
    // Set before the first wait, so that a second sequence started during the pause stops at the
    // check above. Set any later, the reward could be paid twice.
    isCompleted = true;
    if (auto* p = ControlledPlayer(); p && p->activeSelf()) TagPlayer(false);
    co_await engine::Wait(x);

    SetActive(MainCam, false);
    SetActive(TargetPnl, false);
    SetActive(OtherCam, true);
    co_await engine::Wait(1.5f);

    if (IsActive(CareSystem)) {
        SetActive(CareSystem, false);
        if (auto* p = ControlledPlayer()) p->SetActive(true);
        // Opening the care screen hid the interface the controls sit in (OpenCloseCare): the
        // success panel is part of it.
        if (auto* g = GameBtns.get())
            if (auto* parent = g->transform()->parent()) parent->gameObject()->SetActive(true);
    }
    // The finished stage is switched off before QuestCompleted moves currentQuest on to the
    // following record.
    if (isInDailyMission) {
        if (auto* m = CurrentMission()) SetActive(m->Mission, false);
    } else if (auto* q = CurrentQuestRecord()) {
        SetActive(q->Quest, false);
    }
    if (!status.get())
        if (auto* p = ControlledPlayer()) status = p->GetComponent<StatusC>();
    const StatusC* s = status.get();
    // Booking happens at once for a mission, for a player without a status, or while experience is
    // below its cap: 80 of 100 books here, 100 of 100 waits with expGained set.
    if (isInDailyMission || !s || s->exp < s->maxExp) {
        QuestCompleted();
    } else {
        // Experience is capped at the quest's level: the bonus below levels the player up,
        // and the growth celebration books the completion when it ends.
        expGained = true;
    }
    // Comes last, so that expGained is already set when the bonus reaches gainEXP.
    GainExp(engine::Random::Range(25, 90));
}

// Advances currentQuest first, then adds the bonus, saves, pays the coins and announces the
// result. From the increment on, the quest just finished is currentQuest - 1.
void QuestManager::QuestCompleted() {
    expGained = false;
    currentQuest += 1;
    // With 10 records, finishing index 8 makes currentQuest 9 and ends the chain, while finishing
    // index 7 goes on to the success panel. The cast comes before the subtraction, so an empty
    // list gives -1 and not a huge unsigned number.
    if (!isInDailyMission && currentQuest >= static_cast<int>(Quest.size()) - 1) {
        // The catalogue's last record is never played; "CurrentQuest" stays on the last one played.
        GameEnd = true;
        SetActive(QuestEndPanel, true);
        currentScore += 1000;
    } else {
        if (auto* b = pauseBtn.get()) b->interactable = false;
        SetActive(SuccessPanel, true);
        if (!isInDailyMission) {
            currentScore += engine::Random::Range(100, 300);
            SavedProgress::SetInt("CurrentQuest", currentQuest);
        } else {
            SavedProgress::SetInt("DM_Progress", 2);
            SavedProgress::SetInt("Current_DM", currentQuest);
            // A mission pays the reward of the one that follows it in play; after the last,
            // play starts again at the first.
            if (!DailyMission.empty()) {
                // With 5 missions, finishing index 1 pays the reward of record 2. Finishing index
                // 4 makes currentQuest 5, which is past the end, so record 0 pays.
                const std::size_t next = static_cast<std::size_t>(currentQuest) < DailyMission.size()
                                             ? static_cast<std::size_t>(currentQuest)
                                             : 0;
                currentScore += DailyMission[next].MissionReward;
            }
        }
    }
    // Pays the whole score of the attempt, bonus included, so it must follow the additions above.
    // DoubleReward later pays currentScore once more and counts on this first payment.
    SavedProgress::AddCoins(currentScore);
    SetText(scoreOnSuccess, std::to_string(currentScore));
    GameEvents::QuestDone done;
    done.index = currentQuest - 1;
    done.daily = isInDailyMission;
    done.chainEnd = GameEnd;
    if (isInDailyMission) {
        // The bounds check leaves done.race at its default when the index has no record.
        if (done.index >= 0 && static_cast<std::size_t>(done.index) < DailyMission.size())
            done.race = DailyMission[static_cast<std::size_t>(done.index)].CheckPointsInLevel > 0;
    } else if (done.index >= 0 && static_cast<std::size_t>(done.index) < Quest.size()) {
        done.race = Quest[static_cast<std::size_t>(done.index)].CheckPointsInLevel > 0;
    }
    // Raised after the progress and the coins are stored, so a subscriber that reads them sees the
    // new values.
    GameEvents::questCompleted.Raise(done);
    if (auto* fb = FbAnalytics::f_base.get())
        fb->LogLevelSuccess("Level: " + std::to_string(currentQuest), currentScore);
}

// Only the first character earns experience, and only in quests; a mission or another C_Player
// value leaves the status untouched.
void QuestManager::GainExp(int exp) {
    if (isInDailyMission || C_Player != 0 || Player.empty()) return;
    if (auto* p = Player[0].get())
        if (auto* s = p->GetComponent<StatusC>()) s->gainEXP(exp);
}

void QuestManager::checkForQuest() {
    if (auto* gp = GamePlay::ins.get()) {
        if (auto* fx = gp->C_Effect.get(); fx && fx->activeSelf()) fx->SetActive(false);
    }
    // The status is looked up on first need and then kept, as in levelUp, DeathReason and
    // saveData.
    if (!status.get())
        if (auto* p = ControlledPlayer()) status = p->GetComponent<StatusC>();
    if (auto* s = status.get()) PlayerLevel = s->level;
    // A daily mission's index is no quest index: growing during a mission must not restart it.
    if (isInDailyMission) return;
    // The level must equal SetAfterLevel exactly: a quest set after level 5 starts here at level
    // 5, not at 4 or 6.
    if (const QuestReqs* q = CurrentQuestRecord(); q && PlayerLevel == q->SetAfterLevel) {
        SetActive(mapPnl, false);
        StartUpChecks();
    }
}

// Works in two steps, told apart by whether RevivePanel is showing. The first call offers the
// revive; a call while the offer is still open makes the failure final and pays the score
// collected so far.
void QuestManager::QuestFail() {
    if (IsActive(RevivePanel)) {
        SetActive(RevivePanel, false);
        SetActive(FailurePanel, true);
        SetText(scoreOnFail, std::to_string(currentScore));
        // Keeps CheckQuestProgress from starting levelUp, even if the counters meet the goals
        // afterwards.
        Failed = true;
        SavedProgress::AddCoins(currentScore);
        return;
    }
    SetActive(RevivePanel, true);
    SetText(ReviveReason, DeathReason());
    SetActive(FailurePanel, false);
    SetActive(YouDiedPnl, false);
    TagPlayer(false);
    SetActive(mapPnl, false);
    SetActive(GameBtns, false);
    // Logged when the offer opens. The return above keeps the call that closes the offer from
    // logging the same death again.
    if (auto* fb = FbAnalytics::f_base.get())
        fb->LogLevelFail("Level: " + std::to_string(currentQuest), currentScore);
}

// Picks the sentence in a fixed order: an emptied need first, then the last attacker, then the
// general text. A starving player who was also bitten is therefore told of the hunger.
std::string QuestManager::DeathReason() {
    const PlayerStatus* needs = PlayerStatus::ins.get();
    const std::string need = needs ? needs->EmptiedNeed() : "";
    if (need == "hunger") return engine::Localization::Get("Revive_Starved");
    if (need == "thirst") return engine::Localization::Get("Revive_Thirst");
    if (!status.get())
        if (auto* p = ControlledPlayer()) status = p->GetComponent<StatusC>();
    // An attacker without a "Species_" term appears under its raw name, so a new species still
    // gives a full sentence.
    if (const StatusC* s = status.get(); s && !s->lastHitBy.empty()) {
        const std::string term = "Species_" + s->lastHitBy;
        return engine::Localization::Format(
            "Revive_Killed",
            {engine::Localization::Has(term) ? engine::Localization::Get(term) : s->lastHitBy});
    }
    return engine::Localization::Get("Revive_Died");
}

void QuestManager::saveData() {
    SceneObject* p = ControlledPlayer();
    // Nothing is stored during a daily mission, so status changes made there do not reach the
    // saved values through this method.
    if (!p || isInDailyMission) return;
    if (!status.get())
        if (auto* s = p->GetComponent<StatusC>()) status = s;
    if (auto* s = status.get()) {
        SavedProgress::SetInt("Level", s->level);
        SavedProgress::SetInt("HP", s->maxHealth);
        SavedProgress::SetInt("MP", s->maxMana);
        SavedProgress::SetInt("Exp", s->exp);
        SavedProgress::SetInt("MaxExp", s->maxExp);
    }
}

void QuestManager::NextQuest() {
    SetActive(SuccessPanel, false);
    // Must come before the scene load, because the values are read from the player's component in
    // the current scene.
    saveData();
    // The time scale is a global value, so a pause left in it would carry over into the loaded
    // scene.
    engine::Time::timeScale = 1.f;
    if (isInDailyMission)
        engine::SceneManager::LoadScene("MainMenu");
    else
        engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneName());
}

// Stores the status but leaves "CurrentQuest" as it was, so experience gained in the attempt is
// kept while the quest number does not move.
void QuestManager::RetryQuest() {
    saveData();
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneName());
}

// Only the quest number goes back to 0; the saved level, experience and coins are not touched
// here.
void QuestManager::ResetGame() {
    SavedProgress::SetInt("CurrentQuest", 0);
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneName());
}

void QuestManager::EatAnAnimal() {
    SceneObject* p = ControlledPlayer();
    if (auto* gp = p ? p->GetComponentInChildren<GamePlay>(true) : nullptr) gp->StartEating(false);
}

void QuestManager::DrinkWater() {
    SceneObject* p = ControlledPlayer();
    auto* gp = p ? p->GetComponentInChildren<GamePlay>(true) : nullptr;
    // Returns before StopAllSequences, so running sequences are not cut off when there is no
    // GamePlay to drink with.
    if (!gp) return;
    StopAllSequences();
    StartSequence(gp->StartDrinking());
}

namespace {
// A summon button's bubble (its first child) with a sentence, hidden again after 1.5 s.
engine::SceneObject* Bubble(engine::Button* btn) {
    if (!btn || btn->transform()->childCount() == 0) return nullptr;
    return btn->transform()->GetChild(0)->gameObject();
}
}  // namespace

// Only the first character can summon. For the others the button's bubble shows a refusal, and
// without a bubble nothing happens.
void QuestManager::CallSummon(SceneObject* out, engine::Button* btn, bool clan) {
    if (C_Player == 0) {
        // Already out: the button is spent for this scene.
        if (out && out->activeSelf()) {
            if (btn) btn->interactable = false;
            return;
        }
        SceneObject* p = ControlledPlayer();
        if (auto* gp = p ? p->GetComponentInChildren<GamePlay>(true) : nullptr) {
            if (clan)
                gp->CallYourClan();
            else
                gp->CallYourPet();
        }
        return;
    }
    // A press while the bubble is showing is ignored, so each showing has a single timer to hide
    // it.
    if (SceneObject* bubble = Bubble(btn); bubble && !bubble->activeSelf()) {
        if (auto* t = bubble->GetComponent<engine::Text>())
            t->text = engine::Localization::Get(clan ? "summon.clanRefused" : "summon.petLocked");
        bubble->SetActive(true);
        StartSequence(TextInfo(bubble, 1.5f));
    }
}

void QuestManager::CallyourClan() {
    // The first companion stands for the whole clan: once it is active, the button is spent.
    CallSummon(companions.empty() ? nullptr : companions.front().get(), ClanBtn.get(), true);
}

void QuestManager::CallyourPet() {
    CallSummon(Pet.get(), PetBtn.get(), false);
}

// Goes straight to the failure panel, without the revive offer or the coin payment that QuestFail
// makes.
void QuestManager::RaceLost() {
    SetActive(FailurePanel, true);
    SetActive(mapPnl, false);
    SetActive(GameBtns, false);
    SetActive(QuestBtn, false);
    TagPlayer(false);
}

}  // namespace game
