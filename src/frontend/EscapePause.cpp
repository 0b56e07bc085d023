/*
 * Lets the back input open and close the pause panel, and fills in the list of controls whenever
 * the panel opens. Update compares the panel with its state of the frame before, so an opening
 * from elsewhere also frees the cursor and refreshes the list.
 */
#include "frontend/EscapePause.h"

#include "frontend/FieldGuidePanel.h"
#include "frontend/FrontEnd.h"
#include "frontend/SettingsPanel.h"
#include "platform/core/Reflect.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/services/Minimap.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UINavigation.h"
#include "quest/QuestManager.h"

namespace game {

void EscapePause::Reflect(engine::TypeInfo<EscapePause>& t) {
    t.field("pausePanel", &EscapePause::pausePanel)
        .field("controlsText", &EscapePause::controlsText)
        .field("controlsText2", &EscapePause::controlsText2)
        .field("settingsPanel", &EscapePause::settingsPanel)
        .op("OpenSettings", &EscapePause::OpenSettings);
}

void EscapePause::Update() {
    const bool open = engine::IsActive(pausePanel);
    if (open && !shown_) Opened();
    shown_ = open;
    // An open settings or field guide panel keeps the press from also resuming the level beneath
    // it.
    if (!engine::UINavigation::BackPressed() || SettingsPanel::AnyOpen() || FieldGuidePanel::AnyOpen())
        return;
    // Escape over the full map closes the map, not the level.
    if (const auto* map = engine::Minimap::Main(); map && map->FullShownThisFrame()) return;
    QuestManager* qm = QuestManager::ins.get();
    if (!qm) return;
    if (open) {
        qm->Resume();
        shown_ = false;
        return;
    }
    // Only where the on-screen pause button would work: not over the instructions, a cut
    // scene or the end-of-attempt panels.
    const engine::Button* btn = qm->pauseBtn.get();
    if (!btn || !btn->interactable || !engine::IsActive(qm->GameBtns)) return;
    qm->Pause();
    // Marked as shown here, so the next Update does not take the panel for newly opened and run
    // Opened twice.
    shown_ = true;
    Opened();
}

void EscapePause::Opened() {
    engine::Cursor::lockState = engine::CursorLockMode::None;
    engine::Cursor::visible = true;
    // The actions of play with the keys that do them now, the pad's buttons after them.
    const auto actions = engine::PlayerSettings::PlayerActions();
    // With two texts the first takes the extra action: 9 actions split into 5 and 4. Without the
    // second text all go into the first.
    const std::size_t split = controlsText2.get() ? (actions.size() + 1) / 2 : actions.size();
    std::string lines, second;
    for (std::size_t n = 0; n < actions.size(); ++n) {
        const auto& a = actions[n];
        std::string keys, pad;
        for (const std::string& i : a.inputs) {
            // Inputs that start with "pad " go to the pad's list, the others to the keys.
            std::string& list = i.rfind("pad ", 0) == 0 ? pad : keys;
            list += (list.empty() ? "" : ", ") + engine::Localization::InputName(i);
        }
        // An action without a pad button falls back on PadStick. Keys come first with the pad in
        // brackets, as in "W   (A)"; if only one of them has text, it stands alone.
        if (pad.empty()) pad = engine::PlayerSettings::PadStick(a.name);
        (n < split ? lines : second) += engine::Localization::Get("Action_" + a.name) + ":  " +
                                        (keys.empty() ? pad : keys) +
                                        (keys.empty() || pad.empty() ? "" : "   (" + pad + ")") + "\n";
    }
    frontend::SetText(controlsText, lines);
    frontend::SetText(controlsText2, second);
}

void EscapePause::OpenSettings() {
    if (auto* o = settingsPanel.get()) {
        if (auto* s = o->GetComponent<SettingsPanel>()) s->Open();
    }
}

ENGINE_COMPONENT(EscapePause);

}  // namespace game
