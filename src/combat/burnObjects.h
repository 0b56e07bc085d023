#pragma once
// Sets fire to what it touches that can burn; each thing ignites once.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class burnObjects : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> firePrefab;

    void OnTriggerEnter(engine::Collider* other) override;

    static void Reflect(engine::TypeInfo<burnObjects>& t);
};

}  // namespace game
