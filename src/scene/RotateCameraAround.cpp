/*
 * Orbits a camera around a target. Start fills unset references with the main camera and this
 * object's own transform, and Update does nothing while either is still missing.
 */
#include "scene/RotateCameraAround.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Camera.h"

namespace game {

void RotateCameraAround::Reflect(engine::TypeInfo<RotateCameraAround>& t) {
    t.field("cam", &RotateCameraAround::cam)
        .field("ObjectLookAt", &RotateCameraAround::ObjectLookAt)
        .field("speed", &RotateCameraAround::speed);
}

void RotateCameraAround::Start() {
    if (!cam.get()) {
        if (auto* main = engine::Camera::main()) cam = main->gameObject();
    }
    if (!ObjectLookAt.get()) ObjectLookAt = transform();
}

void RotateCameraAround::Update() {
    auto* c = cam.get();
    auto* target = ObjectLookAt.get();
    if (!c || !target) return;
    // Aiming anew each frame follows a moving target; the turn about the vertical axis through it
    // then keeps it in view.
    c->transform()->LookAt(*target);
    c->transform()->RotateAround(target->position(), glm::vec3(0.f, 1.f, 0.f),
                                 speed * engine::Time::deltaTime);
}

ENGINE_COMPONENT(RotateCameraAround);

}  // namespace game
