/*
 * Draws a text label over a world point, raised by a counter that a looping sequence keeps
 * increasing. Start notes the birth time, books the object's removal and launches the sequence;
 * OnGUI reads the counter and the age at each redraw.
 */
#include "combat/DamagePopupC.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Screen.h"

namespace game {

void DamagePopupC::Reflect(engine::TypeInfo<DamagePopupC>& t) {
    t.field("targetScreenPosition", &DamagePopupC::targetScreenPosition)
        .field("damage", &DamagePopupC::damage)
        .field("fontStyle", &DamagePopupC::fontStyle)
        .field("duration", &DamagePopupC::duration)
        .field("glide", &DamagePopupC::glide);
}

void DamagePopupC::Start() {
    born_ = engine::Time::time;
    engine::Destroy(gameObject(), duration);
    StartSequence(Glide());
}

engine::Sequence DamagePopupC::Glide() {
    // Ends with the component: the sequence belongs to it.
    for (;;) {
        // Each 0.03 s wait adds two pixels, so a 0.5 s life fits about 16 steps: 50 grows to about
        // 82.
        co_await engine::Wait(0.03f);
        glide += 2;
    }
}

void DamagePopupC::OnGUI() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    glm::vec3 p = cam->WorldToScreenPoint(transform()->position());
    p.x -= 6.f;
    // Screen points count y from the bottom and the GUI from the top, hence the flip; subtracting
    // glide moves the label up.
    p.y = static_cast<float>(engine::Screen::height) - p.y - static_cast<float>(glide);
    targetScreenPosition = p;
    // The point is behind the camera; its projection would land at a meaningless place.
    if (p.z <= 0.f) return;
    engine::GUIStyle style = fontStyle;
    // Fades out over its life so it does not vanish abruptly.
    if (duration > 0.f) {
        const float age = engine::Time::time - born_;
        // Works on a copy of the style, so the fade does not compound between redraws. Age 0.25 of
        // 0.5 leaves half the alpha.
        style.normal.textColor.a *= std::clamp(1.f - age / duration, 0.f, 1.f);
    }
    engine::GUI::Label(engine::Rect{p.x, p.y, 200.f, 50.f}, damage, style);
}

ENGINE_COMPONENT(DamagePopupC);

}  // namespace game
