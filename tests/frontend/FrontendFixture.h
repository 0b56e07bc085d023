/*
 * Loads a front-end scene on top of prepared saved progress and gives tests short ways to press
 * buttons, read texts and raise events. Front writes the numbers and coins, loads the scene and
 * steps two frames, so its scripts have started when the constructor returns. Objects are looked
 * up by path on each call, so the helpers keep working after a scene change.
 */
#pragma once
// The front-end scenes with saved progress set up before they load.
#include <initializer_list>
#include <string>
#include <utility>

#include "ads/AdsSequence.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/ScriptedInput.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/World.h"

namespace fetest {

using Saved = std::initializer_list<std::pair<const char*, int>>;

class Front {
  public:
    explicit Front(const std::string& scene = "MainMenu", Saved saved = {}, int coins = 0) {
        for (const auto& [key, value] : saved) engine::SavedProgress::SetInt(key, value);
        if (coins) engine::SavedProgress::AddCoins(coins);
        loaded = w.LoadScene(scene);
        w.Step(2);
    }

    engine::SceneObject* Obj(const std::string& path) const { return w.Find(path); }
    // A path that finds nothing counts as inactive, so a false result does not tell a hidden
    // object from a missing one.
    bool Active(const std::string& path) const {
        auto* o = Obj(path);
        return o && o->activeInHierarchy();
    }
    std::string Text(const std::string& path) const {
        auto* t = w.Get<engine::Text>(path);
        return t ? t->text : "<no text>";
    }
    // Clicks a button as the pointer would (nothing when it is not interactable), then steps.
    bool Click(const std::string& path, int frames = 1) {
        auto* b = w.Get<engine::Button>(path);
        const bool clicked = b && b->Click();
        w.Step(frames);
        return clicked;
    }
    // Raises the event directly, with no ad shown, so whoever listens for it gets the reward.
    static void VideoCompleted() { game::AdsSequence::onRewardedVideoAdCompletedEvent.Raise(); }
    // Escape pressed on one frame and let go on a later one.
    void TapEscape() {
        // Key times are in unscaled time, so the tap also works while the game is paused. The six
        // frames must reach past the release at 0.05 s.
        const float now = engine::Time::unscaledTime;
        engine::ScriptedInput::KeyDown(engine::KeyCode::Escape, now);
        engine::ScriptedInput::KeyUp(engine::KeyCode::Escape, now + 0.05f);
        w.Step(6);
    }
    static std::string SceneName() { return engine::SceneManager::ActiveSceneName(); }
    static int Int(const char* key, int def = 0) { return engine::SavedProgress::GetInt(key, def); }

    wktest::World w;
    bool loaded = false;
};

inline constexpr const char* kMenu = "MainMenuRoot";
inline constexpr const char* kPanel = "MainMenuRoot/MainPanel";
inline constexpr const char* kSel = "SelectionRoot";

}  // namespace fetest
