#include "combat/burnObjects.h"

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace game {

void burnObjects::Reflect(engine::TypeInfo<burnObjects>& t) {
    t.field("firePrefab", &burnObjects::firePrefab);
}

void burnObjects::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->isTrigger || !other->gameObject()->CompareTag("CanBurn")) return;
    if (auto* fire = firePrefab.get())
        engine::Instantiate(fire, other->gameObject()->transform()->position(),
                            fire->transform()->rotation());
    // Solid now, so it no longer reports contacts and cannot catch fire again.
    other->isTrigger = false;
    other->SettingsChanged();
}

ENGINE_COMPONENT(burnObjects);

}  // namespace game
