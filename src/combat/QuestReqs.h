#pragma once
// One quest of the chain, in the order of play.
#include <string>

#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

struct QuestReqs {
    int SetAfterLevel = 0;  // player level at which this quest runs
    // Start point of the player, and the quest's content (active only while it runs).
    engine::Ref<engine::SceneObject> Quest;
    std::string QuestObjective;
    std::string TargetName;  // target panel label and the fragment kills are matched against
    int EnemyKillInLevel = 0;
    int EatsInLevel = 0;
    int CheckPointsInLevel = 0;

    static void Reflect(engine::TypeInfo<QuestReqs>& t);
};

}  // namespace game
