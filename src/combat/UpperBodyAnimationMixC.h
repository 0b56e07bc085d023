#pragma once
// Restricts chosen clips of the model's clip player to the upper body, so an attack can
// play over a walk.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class UpperBodyAnimationMixC : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> mainModel;  // StatusC.mainModel when not set
    engine::Ref<engine::Transform> upperBody;    // the upper-body bone
    std::vector<std::string> animationFile =
        std::vector<std::string>(1);  // clip names; the list ends at the first empty one

    void Start() override;

    static void Reflect(engine::TypeInfo<UpperBodyAnimationMixC>& t);
};

}  // namespace game
