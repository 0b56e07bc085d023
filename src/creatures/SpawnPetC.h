#pragma once
// On the attack object of a pet-summoning attack: replaces the attacker's pet with a new
// one, so a character has at most one pet.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class SpawnPetC : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> petPrefab;  // carries an AIfriendC
    float additionY = 0.3f;                      // height above this object at which the pet appears

    void Start() override;

    static void Reflect(engine::TypeInfo<SpawnPetC>& t);
};

}  // namespace game
