#include "frontend/loading.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace game {

void loading::Reflect(engine::TypeInfo<loading>& t) {
    t.field("tipsPnl", &loading::tipsPnl).field("Tips", &loading::Tips).op("showTips", &loading::showTips);
}

void loading::Start() {
    StartSequence(LoadLevel());
}

void loading::showTips() {
    if (Tips.empty()) {
        engine::Log::Warning("loading: a tips panel without tips");
        return;
    }
    // The result is used directly as an index; three tips give the call Range(0, 3).
    const int i = engine::Random::Range(0, static_cast<int>(Tips.size()));
    if (auto* tip = Tips[static_cast<std::size_t>(i)].get()) tip->gameObject()->SetActive(true);
}

engine::Sequence loading::LoadLevel() {
    if (tipsPnl.get()) showTips();
    // Real time: a level left while paused must not leave the loading screen waiting forever.
    co_await engine::WaitRealtime(1.f);
    const std::string level = next.empty() ? "GamePlay" : next;
    next.clear();
    engine::SceneManager::LoadScene(level);
    // A level loaded ends this screen with its scene. Still here a frame later, it could not
    // be read (the log says why): back to the menu rather than "Loading..." for ever.
    co_await engine::NextFrame{};
    if (level == "MainMenu") co_return;
    engine::Log::Error("loading: \"" + level + "\" could not be loaded; back to the main menu");
    engine::SceneManager::LoadScene("MainMenu");
}

ENGINE_COMPONENT(loading);

}  // namespace game
