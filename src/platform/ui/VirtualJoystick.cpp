/*
 * Turns one finger's position into a stick value no longer than 1 and feeds it to two input axes.
 * A press stores the finger's id in pointer_, and drags and releases with another id are ignored.
 * Values pass through Feed, which updates the axes and the handle together, while OnDisable
 * withdraws the axis sources directly.
 */
#include "platform/ui/VirtualJoystick.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void VirtualJoystick::Feed(glm::vec2 v) {
    value_ = v;
    if (!horizontalAxis.empty()) Input::SetAxisSource(GetInstanceID(), horizontalAxis, v.x);
    if (!verticalAxis.empty()) Input::SetAxisSource(GetInstanceID(), verticalAxis, v.y);
    if (auto* h = handle.get()) {
        if (auto* rt = h->GetComponent<RectTransform>()) rt->anchoredPosition = v * movementRange;
    }
}

void VirtualJoystick::OnPointerDown(const PointerEventData& e) {
    if (pointer_ >= 0) return;  // one finger steers at a time
    pointer_ = e.pointerId;
    // The press counts as a first drag, so the stick reacts before the finger moves. pointer_ must
    // be set by then, or OnDrag would reject the event.
    OnDrag(e);
}

void VirtualJoystick::OnDrag(const PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    glm::vec2 centre = ScreenRectOf(gameObject()).center();
    // At 2 pixels per unit and a movementRange of 100 the range is 200 px: 100 px off centre reads
    // 0.5, and 300 px reads 1.5, cut to 1 below. The floor keeps a movementRange of 0 from zeroing
    // the divisor.
    glm::vec2 range = PixelsPerUnitOf(gameObject()) * std::max(movementRange, 1e-3f);
    glm::vec2 v = (e.position - centre) / range;
    float len = glm::length(v);
    // A zero scale can still make the division infinite or NaN. NaN would fail both length
    // comparisons and reach the axes, hence the explicit test.
    if (!std::isfinite(len) || len < deadZone)
        v = glm::vec2(0.f);
    else if (len > 1.f)
        v /= len;
    Feed(v);
}

void VirtualJoystick::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    pointer_ = -1;
    Feed(glm::vec2(0.f));
}

// Bypasses Feed: the axis sources are removed instead of set to 0, and the handle stays where it
// was.
void VirtualJoystick::OnDisable() {
    pointer_ = -1;
    value_ = glm::vec2(0.f);
    if (!horizontalAxis.empty()) Input::ClearAxisSource(GetInstanceID(), horizontalAxis);
    if (!verticalAxis.empty()) Input::ClearAxisSource(GetInstanceID(), verticalAxis);
}

void VirtualJoystick::Reflect(TypeInfo<VirtualJoystick>& t) {
    t.field("horizontalAxis", &VirtualJoystick::horizontalAxis)
        .field("verticalAxis", &VirtualJoystick::verticalAxis)
        .field("movementRange", &VirtualJoystick::movementRange)
        .field("deadZone", &VirtualJoystick::deadZone)
        .field("handle", &VirtualJoystick::handle);
}

ENGINE_COMPONENT(VirtualJoystick);

}  // namespace engine
