/*
 * Starts a level by leaving its name in loading::next and then loading the Loading scene.
 */
#include "frontend/LevelChoice.h"

#include "frontend/loading.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"

namespace game {

void LevelChoice::Reflect(engine::TypeInfo<LevelChoice>& t) {
    t.op("Play", &LevelChoice::Play);
}

void LevelChoice::Play(const std::string& level) {
    if (level.empty()) {
        engine::Log::Warning("LevelChoice on \"" + name() +
                             "\": no level named; the loading screen plays GamePlay");
    }
    // Set before the scene is requested, so the name is there when loading begins. An empty name
    // is handed on as well.
    loading::next = level;
    engine::SceneManager::LoadScene("Loading");
}

ENGINE_COMPONENT(LevelChoice);

}  // namespace game
