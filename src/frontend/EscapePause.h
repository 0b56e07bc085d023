#pragma once
// The keyboard's way into the level's pause menu: Escape (or the controller's back button),
// on release, pauses through the quest controller when its pause button could be pressed, and
// resumes when the pause menu is open. Whichever way the menu opens, it lists the controls as
// they are bound now and frees the pointer for its buttons.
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
    engine::Ref<engine::Text> controlsText2;         // when set, the list's second half, beside the first
    engine::Ref<engine::SceneObject> settingsPanel;  // carries a SettingsPanel

    void OpenSettings();

    void Update() override;
    static void Reflect(engine::TypeInfo<EscapePause>& t);

  private:
    void Opened();
    bool shown_ = false;
};

}  // namespace game
