/*
 * Loads the player's saved stats into the StatusC beside it and keeps the hunger and thirst
 * capacities, with their bars drawn as fractions of those capacities. setStatus does the loading;
 * UpgradeStatus raises the capacities, saves them and goes through setStatus again, so members,
 * bars and save agree afterwards. Other code reaches the component through ins, which is set in
 * Awake.
 */
#include "feeding/PlayerStatus.h"

#include "combat/HealthBarCanvasC.h"
#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Image.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SavedProgress;

void PlayerStatus::Reflect(engine::TypeInfo<PlayerStatus>& t) {
    t.field("EatStatus", &PlayerStatus::EatStatus)
        .field("DrinkStatus", &PlayerStatus::DrinkStatus)
        .field("EatStatusBar", &PlayerStatus::EatStatusBar)
        .field("DrinkStatusBar", &PlayerStatus::DrinkStatusBar)
        .field("CurrentEatStatus", &PlayerStatus::CurrentEatStatus)
        .field("CurrentDrinkStatus", &PlayerStatus::CurrentDrinkStatus)
        .field("Stats", &PlayerStatus::Stats)
        .op("setStatus", &PlayerStatus::setStatus)
        .op("UpgradeStatus", &PlayerStatus::UpgradeStatus);
}

void PlayerStatus::Awake() {
    ins = this;
}

void PlayerStatus::Start() {
    Stats = GetComponent<StatusC>();
}

// Another instance may have taken over ins in its own Awake, so only the current holder clears it.
void PlayerStatus::OnDestroy() {
    if (ins.get() == this) ins.reset();
}

void PlayerStatus::setStatus(bool keepNeeds) {
    // A call can come before Start has filled Stats, so the lookup is repeated here.
    if (!Stats.get()) Stats = GetComponent<StatusC>();
    StatusC* s = Stats.get();
    if (s) {
        s->maxHealth = SavedProgress::GetInt("HP", 75);
        s->maxMana = SavedProgress::GetInt("MP", 50);
        // Every load refills health and mana to their maximum; keepNeeds spares only hunger and
        // thirst.
        s->health = s->maxHealth;
        s->mana = static_cast<float>(s->maxMana);
        s->maxExp = SavedProgress::GetInt("MaxExp", 50);
        s->exp = SavedProgress::GetInt("Exp", 0);
        s->level = SavedProgress::GetInt("Level", 1);
        // A daily mission plays with its own life. The stats load after the mission was
        // set up, so without this the mission's life would never take effect.
        if (auto* qm = QuestManager::ins.get(); qm && qm->isInDailyMission) {
            if (const auto* m = qm->CurrentMission()) {
                s->maxHealth = m->PlayerMaxLife;
                s->health = m->PlayerMaxLife;
            }
        }
    }
    EatStatus = SavedProgress::GetInt("EatStat", 30);
    DrinkStatus = SavedProgress::GetInt("DrinkStat", 30);
    if (auto* hb = GetComponent<HealthBarCanvasC>()) hb->UpdateExp();
    if (auto* qm = QuestManager::ins.get(); qm && s) qm->PlayerLevel = s->level;
    if (!keepNeeds) {
        CurrentEatStatus = static_cast<float>(EatStatus);
        CurrentDrinkStatus = static_cast<float>(DrinkStatus);
    }
    // A current value of 15 with a capacity of 30 fills half the bar. A capacity of 0 shows an
    // empty bar instead of dividing by zero.
    if (auto* bar = DrinkStatusBar.get())
        bar->SetFillAmount(DrinkStatus != 0 ? CurrentDrinkStatus / DrinkStatus : 0.f);
    if (auto* bar = EatStatusBar.get())
        bar->SetFillAmount(EatStatus != 0 ? CurrentEatStatus / EatStatus : 0.f);
}

void PlayerStatus::UpgradeStatus() {
    EatStatus += 10;
    DrinkStatus += 10;
    // Both must be saved before setStatus, which reads them back: 30 becomes 40 here, and an
    // unsaved raise would be overwritten with 30. Passing false then fills both needs to the new
    // capacity.
    SavedProgress::SetInt("EatStat", EatStatus);
    SavedProgress::SetInt("DrinkStat", DrinkStatus);
    setStatus(false);
}

ENGINE_COMPONENT(PlayerStatus);

}  // namespace game
