#pragma once
// A flying projectile: moves along its own heading, goes after `duration` seconds, and
// bursts on the first animal it reaches.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class BulletShotC : public engine::Behaviour {
  public:
    float Speed = 20.f;
    glm::vec3 relativeDirection{0.f, 0.f, 1.f};
    float duration = 1.f;  // seconds
    std::string shooterTag = "Player";
    engine::Ref<engine::SceneObject> hitEffect;  // taken from the hit carrier

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Reflect(engine::TypeInfo<BulletShotC>& t);
};

}  // namespace game
