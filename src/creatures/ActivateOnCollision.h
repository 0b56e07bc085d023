#pragma once
// Wakes a random-sized group of sleeping animals when the player comes near and puts
// the group to sleep again when the player leaves.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine

namespace game {

class ActivateOnCollision : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::Transform>> Objects;
    float activeDistance = 45.f;  // radius of the sphere volume
    bool stopCollision = false;
    std::vector<int> dontWorkInLevel;
    bool useInDM = false;
    int dontWorkInDM = 0;
    bool hasLegendaryAnimal = false;
    int x = 0;  // size of the last woken group

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    engine::Sequence TextInfo(engine::Ref<engine::SceneObject> info, float sec);

    static void Reflect(engine::TypeInfo<ActivateOnCollision>& t);
};

}  // namespace game
