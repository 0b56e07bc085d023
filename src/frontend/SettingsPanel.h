#pragma once
// The settings panel: volumes, full screen, anti-aliasing, look, text size, language, key and
// controller bindings.
// The choices apply at once and are kept in the data folder (see PlayerSettings).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/services/Localization.h"

namespace game {

class SettingsPanel : public engine::Behaviour {
  public:
    // Hidden while the panel is open (the screen behind it), shown again when it closes.
    engine::Ref<engine::SceneObject> hideWhileOpen;
    // Asks for the difficulty over the screen behind while none has been chosen (the first start).
    bool askDifficulty = false;
    // The question waits while none of these can be reached (a panel such as the language's is
    // over them); empty: it never waits.
    std::vector<engine::Ref<engine::SceneObject>> askOver;

    // True while any settings panel is open: the screens behind leave the back key to it.
    [[nodiscard]] static bool AnyOpen();

    void Open();
    void Close();
    // 0 the settings, 1 the controls.
    void ShowPage(int page);
    [[nodiscard]] bool isOpen() const noexcept { return open_; }
    // Waits for the next key (or controller input when pad) to bind to `action`.
    void Listen(const std::string& action, bool pad);
    [[nodiscard]] const std::string& listeningFor() const noexcept { return listeningFor_; }
    [[nodiscard]] const std::string& message() const noexcept { return message_; }

    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void OnGUI() override;

    static void Reflect(engine::TypeInfo<SettingsPanel>& t);

  private:
    void SetOpen(bool open);
    void Changed(bool bindings = false);
    void GeneralPage(float x, float y, float w, float k);
    void ControlsPage(float x, float y, float w, float k);
    void DifficultyPrompt();
    bool open_ = false;
    std::string listeningFor_;  // the action waiting for a new key, or empty
    bool pad_ = false;          // waiting for a controller input instead of a key
    bool escapeCancelled_ = false;
    std::string message_;  // the term shown after a refused binding
    int page_ = 0;
    std::vector<engine::LanguageInfo> languages_;
};

}  // namespace game
