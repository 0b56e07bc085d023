/*
 * Moves its object at a constant velocity and flips all three components whenever the timer has
 * reached duration.
 */
#include "scene/UpDownObjectC.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace game {

void UpDownObjectC::Reflect(engine::TypeInfo<UpDownObjectC>& t) {
    t.field("moveX", &UpDownObjectC::moveX)
        .field("moveY", &UpDownObjectC::moveY)
        .field("moveZ", &UpDownObjectC::moveZ)
        .field("wait", &UpDownObjectC::wait)
        .field("duration", &UpDownObjectC::duration);
}

void UpDownObjectC::Update() {
    const float dt = engine::Time::deltaTime;
    transform()->Translate(glm::vec3(moveX, moveY, moveZ) * dt);
    // Tested before dt is added, so with dt 0.25 and duration 1 a leg has five moving frames: four
    // fill the timer, the fifth reverses.
    if (wait >= duration) {
        moveX = -moveX;
        moveY = -moveY;
        moveZ = -moveZ;
        wait = 0.f;
    } else {
        wait += dt;
    }
}

ENGINE_COMPONENT(UpDownObjectC);

}  // namespace game
