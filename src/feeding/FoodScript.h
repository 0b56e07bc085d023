#pragma once
// Makes an animal play its idle clip when the player comes close.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class ClipPlayer;
class Collider;
}  // namespace engine

namespace game {

class FoodScript : public engine::Behaviour {
  public:
    engine::Ref<engine::ClipPlayer> Eat;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Reflect(engine::TypeInfo<FoodScript>& t);
};

}  // namespace game
