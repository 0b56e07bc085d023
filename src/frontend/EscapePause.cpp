#include "frontend/EscapePause.h"

#include "frontend/FrontEnd.h"
#include "frontend/SettingsPanel.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/Text.h"

namespace game {

void EscapePause::Reflect(engine::TypeInfo<EscapePause>& t) {
    t.field("pausePanel", &EscapePause::pausePanel)
        .field("controlsText", &EscapePause::controlsText)
        .field("settingsPanel", &EscapePause::settingsPanel)
        .op("Pause", &EscapePause::Pause)
        .op("Resume", &EscapePause::Resume)
        .op("GoHome", &EscapePause::GoHome)
        .op("OpenSettings", &EscapePause::OpenSettings);
}

void EscapePause::Update() {
    if (!engine::Input::GetKeyUp(engine::KeyCode::Escape) || SettingsPanel::AnyOpen()) return;
    if (paused_)
        Resume();
    else
        Pause();
}

void EscapePause::Pause() {
    paused_ = true;
    engine::Time::timeScale = 0.f;
    // The pointer is needed for the panel's buttons.
    engine::Cursor::lockState = engine::CursorLockMode::None;
    engine::Cursor::visible = true;
    std::string lines;
    for (const auto& a : engine::PlayerSettings::Actions()) {
        std::string inputs;
        for (const std::string& i : a.inputs) inputs += (inputs.empty() ? "" : ", ") + i;
        lines += engine::Localization::Get("Action_" + a.name) + ": " + inputs + "\n";
    }
    frontend::SetText(controlsText, lines);
    engine::SetActive(pausePanel, true);
}

void EscapePause::Resume() {
    paused_ = false;
    engine::Time::timeScale = 1.f;
    engine::SetActive(pausePanel, false);
}

void EscapePause::GoHome() {
    engine::Time::timeScale = 1.f;
    engine::SceneManager::LoadScene("MainMenu");
}

void EscapePause::OpenSettings() {
    if (auto* o = settingsPanel.get()) {
        if (auto* s = o->GetComponent<SettingsPanel>()) s->Open();
    }
}

ENGINE_COMPONENT(EscapePause);

}  // namespace game
