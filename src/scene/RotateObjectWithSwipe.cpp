/*
 * Each fixed step applies one of two turns: one driven by the pointer while mouse button 1 is
 * held, otherwise a constant spin about the world's vertical.
 */
#include "scene/RotateObjectWithSwipe.h"

#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace game {

void RotateObjectWithSwipe::Reflect(engine::TypeInfo<RotateObjectWithSwipe>& t) {
    t.field("horizontalSpeed", &RotateObjectWithSwipe::horizontalSpeed)
        .field("verticalSpeed", &RotateObjectWithSwipe::verticalSpeed)
        .field("rotationSpeed", &RotateObjectWithSwipe::rotationSpeed);
}

void RotateObjectWithSwipe::FixedUpdate() {
    using engine::Input;
    if (Input::GetMouseButton(1)) {
        transform()->Rotate(glm::vec3(-verticalSpeed * Input::GetAxis("Mouse Y"),
                                      -horizontalSpeed * Input::GetAxis("Mouse X"), 0.f));
    } else {
        // No delta time is applied: rotationSpeed is the angle for one fixed step, so a different
        // step length changes the spin.
        transform()->Rotate(glm::vec3(0.f, 1.f, 0.f), rotationSpeed, engine::Space::World);
    }
}

ENGINE_COMPONENT(RotateObjectWithSwipe);

}  // namespace game
