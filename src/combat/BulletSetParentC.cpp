/*
 * Sets a swing up once at start: the hit effect comes from its carrier, the attacker becomes its
 * parent, and its removal is scheduled. After that, a trigger contact with a wall can end it
 * sooner.
 */
#include "combat/BulletSetParentC.h"

#include "combat/BulletStatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace game {

void BulletSetParentC::Reflect(engine::TypeInfo<BulletSetParentC>& t) {
    t.field("duration", &BulletSetParentC::duration)
        .field("penetrate", &BulletSetParentC::penetrate)
        .field("hitEffect", &BulletSetParentC::hitEffect)
        .field("setRotation", &BulletSetParentC::setRotation)
        .field("rotationSetTo", &BulletSetParentC::rotationSetTo);
}

void BulletSetParentC::Start() {
    auto* carrier = GetComponent<BulletStatusC>();
    if (carrier) hitEffect = carrier->hitEffect;
    // The turn is applied before the attachment below, which keeps the pose reached so far.
    if (setRotation) transform()->SetEulerAngles(rotationSetTo);
    // The swing stays where the attack point put it and moves with its attacker.
    if (auto* s = carrier ? carrier->shooter.get() : nullptr) transform()->SetParent(s->transform(), true);
    engine::Destroy(gameObject(), duration);
}

void BulletSetParentC::OnTriggerEnter(engine::Collider* other) {
    // A penetrating swing passes walls and lives out its duration.
    if (penetrate || !other || !other->gameObject()->CompareTag("Wall")) return;
    if (auto* fx = hitEffect.get()) engine::Instantiate(fx, transform()->position(), transform()->rotation());
    engine::Destroy(gameObject());
}

ENGINE_COMPONENT(BulletSetParentC);

}  // namespace game
