#pragma once
// Escape (or the controller's back button), on release, pauses the level and opens the pause
// panel, which lists the controls as they are bound now; released again it resumes.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Text;
}

namespace game {

class EscapePause : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> pausePanel;
    engine::Ref<engine::Text> controlsText;          // filled with the bindings when the panel opens
    engine::Ref<engine::SceneObject> settingsPanel;  // carries a SettingsPanel

    [[nodiscard]] bool paused() const noexcept { return paused_; }
    void Pause();
    void Resume();
    void GoHome();
    void OpenSettings();

    void Update() override;
    static void Reflect(engine::TypeInfo<EscapePause>& t);

  private:
    bool paused_ = false;
};

}  // namespace game
