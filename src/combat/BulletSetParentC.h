#pragma once
// A swing attached to its attacker for `duration` seconds; a wall stops it.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class BulletSetParentC : public engine::Behaviour {
  public:
    float duration = 1.f;  // seconds
    bool penetrate = false;
    engine::Ref<engine::SceneObject> hitEffect;  // taken from the hit carrier
    bool setRotation = false;
    glm::vec3 rotationSetTo{0.f};  // Euler degrees

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Reflect(engine::TypeInfo<BulletSetParentC>& t);
};

}  // namespace game
