/*
 * Each frame turns the object by its three rates scaled by the frame's delta time, so the spin
 * keeps the same pace at any frame rate.
 */
#include "scene/RotateObjectC.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace game {

void RotateObjectC::Reflect(engine::TypeInfo<RotateObjectC>& t) {
    t.field("rotateX", &RotateObjectC::rotateX)
        .field("rotateY", &RotateObjectC::rotateY)
        .field("rotateZ", &RotateObjectC::rotateZ);
}

void RotateObjectC::Update() {
    transform()->Rotate(glm::vec3(rotateX, rotateY, rotateZ) * engine::Time::deltaTime);
}

ENGINE_COMPONENT(RotateObjectC);

}  // namespace game
