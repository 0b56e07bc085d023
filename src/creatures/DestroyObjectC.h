#pragma once
// Removes a carcass `duration` seconds after it first updates; eating pauses the
// countdown and starts it again from 0 when the meal ends.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class DestroyObjectC : public engine::Behaviour {
  public:
    float duration = 0.f;
    engine::Ref<engine::SceneObject> DestroyEffect;  // optional template
    float c_time = 0.f;
    bool destroying = false;

    void Start() override;
    void Update() override;
    void DestroyEnemy(bool now);
    void DestroyMe();

    static void Reflect(engine::TypeInfo<DestroyObjectC>& t);
};

}  // namespace game
