#pragma once
// A part of a larger attack that deals its parent's damage.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class BulletChildGetDamageC : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> master;  // carries the parent attack's hit carrier

    void Start() override;

    static void Reflect(engine::TypeInfo<BulletChildGetDamageC>& t);
};

}  // namespace game
