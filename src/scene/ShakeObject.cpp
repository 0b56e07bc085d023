/*
 * Jitters an object's rotation around the pose saved by Shake. Shake arms the effect, and Update
 * runs it until the intensity or the time is used up; calling Shake again restarts it from the
 * rotation held at that moment.
 */
#include "scene/ShakeObject.h"

#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace game {

void ShakeObject::Reflect(engine::TypeInfo<ShakeObject>& t) {
    t.field("originPosition", &ShakeObject::originPosition)
        .field("ShakeDuration", &ShakeObject::ShakeDuration)
        .field("shake_decay", &ShakeObject::shake_decay)
        .field("shake_intensity", &ShakeObject::shake_intensity)
        .field("StartShake", &ShakeObject::StartShake)
        .field("temp_shake_intensity", &ShakeObject::temp_shake_intensity)
        .field("currentTime", &ShakeObject::currentTime)
        .op("Shake", &ShakeObject::Shake);
}

void ShakeObject::Shake() {
    originPosition = transform()->position();
    originRotation = transform()->rotation();
    StartShake = true;
    temp_shake_intensity = shake_intensity;
    currentTime = 0.f;
}

void ShakeObject::Update() {
    if (!StartShake || temp_shake_intensity <= 0.f || currentTime >= ShakeDuration) return;
    auto offset = [this] {
        return engine::Random::Range(-temp_shake_intensity, temp_shake_intensity) * 0.1f;
    };
    // Starting from the saved rotation each frame keeps the offsets from piling up; the altered
    // quaternion must be normalised to be a rotation again.
    glm::quat q = originRotation;
    q.x += offset();
    q.y += offset();
    q.z += offset();
    q.w += offset();
    transform()->SetRotation(glm::normalize(q));
    // From 0.3 at 0.002 a frame, the shake fades in about 150 frames.
    temp_shake_intensity -= shake_decay;
    currentTime += engine::Time::deltaTime;
}

ENGINE_COMPONENT(ShakeObject);

}  // namespace game
