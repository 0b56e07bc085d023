#pragma once
// A camera that circles a point, looking at it.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class RotateCameraAround : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> cam;         // the main camera when not set
    engine::Ref<engine::Transform> ObjectLookAt;  // this object when not set
    float speed = 10.f;                           // degrees per second

    void Start() override;
    void Update() override;
    static void Reflect(engine::TypeInfo<RotateCameraAround>& t);
};

}  // namespace game
