#pragma once
// One cut scene: which quest (or daily mission) it plays before, its lines and its staging.
#include <string>
#include <vector>

#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

struct cutSceneManager {
    int UseInLevel = 0;
    bool ForDailyMission = false;
    std::vector<std::string> Dialogues;  // one entry per line; the text comes from the terms
    engine::Ref<engine::SceneObject> CutScene;

    static void Reflect(engine::TypeInfo<cutSceneManager>& t);
};

}  // namespace game
