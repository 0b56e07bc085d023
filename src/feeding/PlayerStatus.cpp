/*
 * Runs the player's two needs, from the saved capacities to the drain of each frame. setStatus
 * loads stats and capacities from the saved progress and sets the bars outright; after that Update
 * eases each bar towards its need, drains the needs and has Warn post the messages. The attempt
 * fails on an empty bar, not on an empty need, so the failure comes a little after the need has
 * run out.
 */
#include "feeding/PlayerStatus.h"

#include <algorithm>
#include "combat/HealthBarCanvasC.h"
#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/services/Difficulty.h"

#include "combat/QuestFlow.h"
#include "platform/core/Time.h"
#include "platform/services/Localization.h"
#include "platform/services/PlayerSettings.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Image.h"
#include "platform/ui/MessageStack.h"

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
    current = ins;
}

void PlayerStatus::Start() {
    Stats = GetComponent<StatusC>();
}

namespace {
// Moves the bar the share t of the way to level / capacity. With t = 0.05 and a need of 15 of 30,
// a bar at 1.0 goes to 0.975, then to 0.95125. The steps shrink with the gap, so a bar would only
// creep towards a target of exactly 0; it gets there because a drained need goes on below zero.
void Glide(engine::Image* bar, float level, int capacity, float t) {
    if (!bar) return;
    const float target = capacity != 0 ? level / static_cast<float>(capacity) : 0.f;
    bar->SetFillAmount(bar->fillAmount() + (target - bar->fillAmount()) * t);
}

// A missing bar never counts as empty, so a need without one cannot fail the attempt.
bool Empty(const engine::Image* bar) {
    return bar && bar->fillAmount() <= 0.f;
}

bool Shown(const engine::Ref<engine::SceneObject>& o) {
    return o.get() && o->activeInHierarchy();
}
}  // namespace

void PlayerStatus::Update() {
    QuestFlow* qm = QuestFlow::current.get();
    if (qm) {
        // The care screen takes the player out of the level; its needs wait meanwhile.
        engine::SceneObject* p = qm->ControlledPlayer();
        if (p && !p->activeInHierarchy()) return;
    }
    // The fixed step, not the frame time: the bars settle even while the game is paused.
    const float t = std::clamp(engine::Time::fixedDeltaTime * 2.5f, 0.f, 1.f);
    Glide(EatStatusBar.get(), CurrentEatStatus, EatStatus, t);
    Glide(DrinkStatusBar.get(), CurrentDrinkStatus, DrinkStatus, t);
    // With either panel up, QuestFail is not called again every frame; the code then goes on to
    // the drain, which follows game time.
    if (qm && (Empty(EatStatusBar.get()) || Empty(DrinkStatusBar.get())) && !Shown(qm->FailurePanel) &&
        !Shown(qm->RevivePanel)) {
        qm->QuestFail();
        return;
    }
    // At a needsDrain of 1 a full hunger of 30 lasts 30 / 0.12 = 250 s. The needs have no floor at
    // zero, which Glide relies on.
    const float drain = engine::Difficulty::needsDrain * engine::Time::deltaTime;
    CurrentEatStatus -= kHungerDrain * drain;
    CurrentDrinkStatus -= kThirstDrain * drain;
    Warn(CurrentEatStatus, EatStatus, hungerWarned_, "Need_Hungry", "Need_Starving");
    Warn(CurrentDrinkStatus, DrinkStatus, thirstWarned_, "Need_Thirsty", "Need_Parched");
}

void PlayerStatus::Warn(float level, int capacity, int& warned, const char* low, const char* critical) {
    if (capacity <= 0) return;
    const float left = level / static_cast<float>(capacity);
    // With a capacity of 30 the marks lie at 7.5 and 3. A need that drops past both in one step
    // posts only the critical message.
    const int due = left <= 0.1f ? 2 : left <= 0.25f ? 1 : 0;
    if (due <= warned) {
        warned = due;  // eaten or drunk past a mark: warned again when it comes down to it
        return;
    }
    // Recorded before the stack is looked up: a warning that comes due without a message stack is
    // dropped, not posted later.
    warned = due;
    if (auto* stack = engine::MessageStack::Main())
        stack->Post(
            engine::Localization::Format(due == 2 ? critical : low, {engine::PlayerSettings::Hint("E")}),
            due == 2 ? 8.f : 6.f);
}

// Hunger is tested first and is the answer when both needs have run out. A capacity of 0 never
// counts as emptied.
const char* PlayerStatus::EmptiedNeed() const {
    if (EatStatus > 0 && CurrentEatStatus <= 0.f) return "hunger";
    if (DrinkStatus > 0 && CurrentDrinkStatus <= 0.f) return "thirst";
    return "";
}

// An amount of zero or less leaves its need alone. Food first makes up what the need has sunk
// below zero: from -1, a meal of 10 gives 9.
void PlayerStatus::Feed(float food, float water) {
    if (food > 0.f) CurrentEatStatus = std::min(CurrentEatStatus + food, static_cast<float>(EatStatus));
    if (water > 0.f)
        CurrentDrinkStatus = std::min(CurrentDrinkStatus + water, static_cast<float>(DrinkStatus));
}

void PlayerStatus::Refill() {
    CurrentEatStatus = static_cast<float>(EatStatus);
    CurrentDrinkStatus = static_cast<float>(DrinkStatus);
}

void PlayerStatus::OnDestroy() {
    // Cleared only while they still point here, so an instance whose Awake has since taken over
    // keeps its place.
    if (ins.get() == this) ins.reset();
    if (current.get() == this) current.reset();
}

// Health and mana are refilled on every call; keepNeeds spares only hunger and thirst, whose
// capacities are still reloaded.
void PlayerStatus::setStatus(bool keepNeeds) {
    // Fetched here too, as the call may come before Start has run.
    if (!Stats.get()) Stats = GetComponent<StatusC>();
    StatusC* s = Stats.get();
    if (s) {
        s->maxHealth = SavedProgress::GetInt("HP", 75);
        s->maxMana = SavedProgress::GetInt("MP", 50);
        s->health = s->maxHealth;
        s->mana = static_cast<float>(s->maxMana);
        s->maxExp = SavedProgress::GetInt("MaxExp", 50);
        s->exp = SavedProgress::GetInt("Exp", 0);
        s->level = SavedProgress::GetInt("Level", 1);
        // A daily mission plays with its own life. The stats load after the mission was
        // set up, so without this the mission's life would never take effect.
        if (auto* qm = QuestFlow::current.get(); qm && qm->isInDailyMission) {
            if (const auto* m = qm->CurrentMission()) {
                s->maxHealth = m->PlayerMaxLife;
                s->health = m->PlayerMaxLife;
            }
        }
    }
    EatStatus = SavedProgress::GetInt("EatStat", 30);
    DrinkStatus = SavedProgress::GetInt("DrinkStat", 30);
    if (auto* hb = GetComponent<HealthBarCanvasC>()) hb->UpdateExp();
    if (auto* qm = QuestFlow::current.get(); qm && s) qm->PlayerLevel = s->level;
    if (!keepNeeds) Refill();
    // Set directly, after any refill, so that the bars start at the right level instead of gliding
    // there.
    if (auto* bar = DrinkStatusBar.get())
        bar->SetFillAmount(DrinkStatus != 0 ? CurrentDrinkStatus / DrinkStatus : 0.f);
    if (auto* bar = EatStatusBar.get())
        bar->SetFillAmount(EatStatus != 0 ? CurrentEatStatus / EatStatus : 0.f);
}

void PlayerStatus::UpgradeStatus() {
    EatStatus += kGrowth;
    DrinkStatus += kGrowth;
    // Saved before setStatus, which reads both capacities back; otherwise the reload would undo
    // the growth.
    SavedProgress::SetInt("EatStat", EatStatus);
    SavedProgress::SetInt("DrinkStat", DrinkStatus);
    setStatus(false);
}

ENGINE_COMPONENT(PlayerStatus);

}  // namespace game
