#pragma once
// Shakes its object's rotation, fading out frame by frame.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class ShakeObject : public engine::Behaviour {
  public:
    glm::vec3 originPosition{0.f};
    glm::quat originRotation{1.f, 0.f, 0.f, 0.f};
    float ShakeDuration = 5.f;
    float shake_decay = 0.002f;  // per frame
    float shake_intensity = 0.3f;
    bool StartShake = false;
    float temp_shake_intensity = 0.f;
    float currentTime = 0.f;

    void Shake();
    void Update() override;
    static void Reflect(engine::TypeInfo<ShakeObject>& t);
};

}  // namespace game
