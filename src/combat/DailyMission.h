#pragma once
// One daily mission of the level's catalogue.
#include <string>

#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

struct DailyMission {
    engine::Ref<engine::SceneObject> Mission;  // start point and content
    int PlayerMaxLife = 250;
    std::string Objective;
    std::string TargetName;
    int MissionReward = 0;
    int EnemyKillInLevel = 0;
    int CheckPointsInLevel = 0;

    static void Reflect(engine::TypeInfo<DailyMission>& t);
};

}  // namespace game
