#pragma once
// Keeps an object on a joint of the model its parent's AnimalModel draws (a hat on the
// head): every frame, after the animals have chosen their clips, its local position and
// rotation follow the joint as posed. Without a model it stays where it was authored.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class ModelJoint : public Behaviour {
  public:
    std::string joint = "head";
    glm::vec3 offset{0.f};  // from the joint at rest, in the model's space (metres); moves with it

    void LateUpdate() override;

    static void Reflect(TypeInfo<ModelJoint>& t);
};

}  // namespace engine
