/*
 * Lets other gameplay code ask the quest controller for its running records without knowing the
 * concrete quest manager. The three lookups test their index against the matching list before
 * using it, so callers must handle nullptr, while TextInfo is a free-standing timer that the
 * caller starts on its own component.
 */
#include "combat/QuestFlow.h"

#include "platform/core/Reflect.h"

namespace game {

void QuestReqs::Reflect(engine::TypeInfo<QuestReqs>& t) {
    t.field("SetAfterLevel", &QuestReqs::SetAfterLevel)
        .field("Quest", &QuestReqs::Quest)
        .field("QuestObjective", &QuestReqs::QuestObjective)
        .field("TargetName", &QuestReqs::TargetName)
        .field("EnemyKillInLevel", &QuestReqs::EnemyKillInLevel)
        .field("EatsInLevel", &QuestReqs::EatsInLevel)
        .field("CheckPointsInLevel", &QuestReqs::CheckPointsInLevel);
}

void DailyMission::Reflect(engine::TypeInfo<DailyMission>& t) {
    t.field("Mission", &DailyMission::Mission)
        .field("PlayerMaxLife", &DailyMission::PlayerMaxLife)
        .field("Objective", &DailyMission::Objective)
        .field("TargetName", &DailyMission::TargetName)
        .field("MissionReward", &DailyMission::MissionReward)
        .field("EnemyKillInLevel", &DailyMission::EnemyKillInLevel)
        .field("CheckPointsInLevel", &DailyMission::CheckPointsInLevel);
}

engine::Sequence QuestFlow::TextInfo(engine::Ref<engine::SceneObject> info, float sec) {
    co_await engine::Wait(sec);
    // The reference is read after the wait, so a panel destroyed in the meantime is skipped.
    if (auto* o = info.get()) o->SetActive(false);
}

QuestReqs* QuestFlow::CurrentQuestRecord() {
    if (currentQuest < 0 || currentQuest >= static_cast<int>(Quest.size())) return nullptr;
    // This points into the vector itself, so don't keep it across a change to the list.
    return &Quest[static_cast<std::size_t>(currentQuest)];
}

// currentQuest indexes both lists; isInDailyMission tells which lookup applies.
game::DailyMission* QuestFlow::CurrentMission() {
    if (currentQuest < 0 || currentQuest >= static_cast<int>(DailyMission.size())) return nullptr;
    return &DailyMission[static_cast<std::size_t>(currentQuest)];
}

engine::SceneObject* QuestFlow::ControlledPlayer() const {
    if (C_Player < 0 || C_Player >= static_cast<int>(Player.size())) return nullptr;
    return Player[static_cast<std::size_t>(C_Player)].get();
}

}  // namespace game
