#pragma once
// The sky behind everything: a vertical gradient with the sun's disc, and the
// distance fog that blends the far terrain into the horizon.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Skybox : public Behaviour {
  public:
    glm::vec3 zenithColor{0.26f, 0.47f, 0.78f};
    glm::vec3 horizonColor{0.72f, 0.83f, 0.92f};
    glm::vec3 groundColor{0.42f, 0.45f, 0.42f};
    float sunSize = 1.f;    // 0 hides the sun disc
    float fogStart = 60.f;  // metres from the camera
    float fogEnd = 260.f;

    static void Reflect(TypeInfo<Skybox>& t);
};

}  // namespace engine
