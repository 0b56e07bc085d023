/*
 * Counts the fingers on the control, pressing when the count leaves 0 and releasing when it
 * returns to 0.
 */
#include "platform/ui/OnScreenButton.h"

#include "platform/core/Reflect.h"
#include "platform/input/Input.h"

namespace engine {

void OnScreenButton::OnPointerDown(const PointerEventData&) {
    if (fingers_++ > 0) return;
    if (!button.empty()) Input::PressButton(GetInstanceID(), button);
    if (key != KeyCode::None) Input::PressKey(GetInstanceID(), key);
}

void OnScreenButton::OnPointerUp(const PointerEventData&) {
    // A finger may lift after OnDisable has zeroed the count, which must not go negative.
    if (fingers_ == 0) return;
    if (--fingers_ == 0) Release();
}

void OnScreenButton::OnDisable() {
    if (fingers_ > 0) Release();
    fingers_ = 0;
}

void OnScreenButton::Release() {
    // Release passes the same instance ID as the press, so it ends this control's own hold.
    if (!button.empty()) Input::ReleaseButton(GetInstanceID(), button);
    if (key != KeyCode::None) Input::ReleaseKey(GetInstanceID(), key);
}

void OnScreenButton::Reflect(TypeInfo<OnScreenButton>& t) {
    t.field("button", &OnScreenButton::button).field("key", &OnScreenButton::key);
}

ENGINE_COMPONENT(OnScreenButton);

}  // namespace engine
