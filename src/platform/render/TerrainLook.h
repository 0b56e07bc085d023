#pragma once
// The colours the renderer paints a terrain with, by height and slope. Put it next
// to the TerrainCollider; without one the terrain gets the default meadow colours.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class TerrainLook : public Behaviour {
  public:
    glm::vec3 grassColor{0.36f, 0.55f, 0.24f};
    glm::vec3 meadowColor{0.52f, 0.62f, 0.3f};
    glm::vec3 rockColor{0.5f, 0.47f, 0.43f};
    glm::vec3 sandColor{0.78f, 0.72f, 0.55f};
    glm::vec3 lakeBedColor{0.38f, 0.36f, 0.28f};
    glm::vec3 snowColor{0.93f, 0.94f, 0.96f};

    static void Reflect(TypeInfo<TerrainLook>& t);
};

}  // namespace engine
