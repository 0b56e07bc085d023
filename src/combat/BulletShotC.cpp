#include "combat/BulletShotC.h"

#include "combat/BulletStatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void BulletShotC::Reflect(engine::TypeInfo<BulletShotC>& t) {
    t.field("Speed", &BulletShotC::Speed)
        .field("relativeDirection", &BulletShotC::relativeDirection)
        .field("duration", &BulletShotC::duration)
        .field("shooterTag", &BulletShotC::shooterTag)
        .field("hitEffect", &BulletShotC::hitEffect);
}

void BulletShotC::Start() {
    if (auto* carrier = GetComponent<BulletStatusC>()) hitEffect = carrier->hitEffect;
    if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = true;
    engine::Destroy(gameObject(), duration);
}

void BulletShotC::Update() {
    engine::Transform* t = transform();
    t->SetPosition(t->position() + (t->rotation() * relativeDirection) * Speed * engine::Time::deltaTime);
}

void BulletShotC::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Enemy")) return;
    // The carrier decides what an animal does to its own hit: a penetrating one flies on,
    // and an animal's own projectile is not stopped by the animals around it.
    const auto* carrier = GetComponent<BulletStatusC>();
    if (carrier && (carrier->penetrate || carrier->shooterTag != "Player")) return;
    // A carrier that landed its hit has shown the effect already.
    if (!(carrier && carrier->spent()))
        if (auto* fx = hitEffect.get()) {
            const engine::Transform* v = other->gameObject()->transform();
            engine::Instantiate(fx, v->position(), v->rotation());
        }
    engine::Destroy(gameObject());
}

ENGINE_COMPONENT(BulletShotC);

}  // namespace game
