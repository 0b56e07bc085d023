/*
 * Shows an action's current inputs in the hint text and, when clicks is set, turns a press of that
 * action into a click on the object's Button.
 */
#include "platform/ui/ActionKey.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace engine {

void ActionKey::Reflect(TypeInfo<ActionKey>& t) {
    t.field("action", &ActionKey::action).field("clicks", &ActionKey::clicks).field("hint", &ActionKey::hint);
}
ENGINE_COMPONENT(ActionKey);

// shownFrame_ starts at -1000, so the first update fills the hint at once: 0 + 1000 >= 15.
void ActionKey::Update() {
    // The bindings change only in the settings panel: a few times a second is soon enough.
    if (Text* t = hint.get(); t && Time::frameCount - shownFrame_ >= 15) {
        t->text = PlayerSettings::Hint(action);
        shownFrame_ = Time::frameCount;
    }
    if (!clicks) return;
    // A name that is no key, such as "Jump", is looked up as a button.
    const std::optional<KeyCode> key = KeyCodeFromName(action);
    const bool pressed = key ? Input::GetKeyDown(*key) : Input::GetButtonDown(action);
    if (!pressed) return;
    if (auto* b = GetComponent<Button>(); b && b->IsInteractable()) b->Click();
}

}  // namespace engine
