/*
 * Counts c_time up to duration and then removes the object in one of three ways. Start arms the
 * countdown, DestroyEnemy stops or restarts it, and Update calls DestroyMe when it runs out.
 * DestroyMe prefers the effect, then the falling body, then a plain delayed removal.
 */
#include "creatures/DestroyObjectC.h"

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {
constexpr float kDropTime = 5.f;    // a carcass falls for this long before it goes
constexpr float kEffectTime = 3.f;  // the destroy effect plays for this long
}  // namespace

void DestroyObjectC::Reflect(engine::TypeInfo<DestroyObjectC>& t) {
    t.field("duration", &DestroyObjectC::duration)
        .field("DestroyEffect", &DestroyObjectC::DestroyEffect)
        .field("c_time", &DestroyObjectC::c_time)
        .field("destroying", &DestroyObjectC::destroying)
        .op("DestroyEnemy", &DestroyObjectC::DestroyEnemy)
        .op("DestroyMe", &DestroyObjectC::DestroyMe);
}

void DestroyObjectC::Start() {
    destroying = true;
    c_time = 0.f;
}

void DestroyObjectC::Update() {
    if (!destroying) return;
    c_time += engine::Time::deltaTime;
    if (c_time < duration) return;
    // Cleared first, since the delayed removal keeps the object alive for a while and Update would
    // otherwise call DestroyMe again.
    destroying = false;
    DestroyMe();
}

void DestroyObjectC::DestroyEnemy(bool now) {
    destroying = now;
    // Reset for both values of now, so a pause also discards the time already counted.
    c_time = 0.f;
}

void DestroyObjectC::DestroyMe() {
    engine::SceneObject* self = gameObject();
    if (const engine::SceneObject* fx = DestroyEffect.get()) {
        engine::Instantiate(fx, transform()->position(), fx->transform()->rotation());
        // The object stays for the length of the effect, but its box no longer blocks anything.
        if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
        engine::Destroy(self, kEffectTime);
        return;
    }
    auto* body = GetComponent<engine::Rigidbody>();
    if (self->CompareTag("DeathBody") && body) {
        // A kinematic body ignores gravity, so both settings are needed for the fall.
        body->isKinematic = false;
        body->useGravity = true;
        engine::Destroy(self, kDropTime);
        return;
    }
    engine::Destroy(self, duration);
}

ENGINE_COMPONENT(DestroyObjectC);

}  // namespace game
