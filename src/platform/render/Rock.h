#pragma once
// A boulder prop: a lumpy low-poly stone of roughly `size`, its shape chosen by `seed`.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Rock : public Behaviour {
  public:
    glm::vec3 size{1.5f, 1.f, 1.2f};  // metres
    glm::vec3 color{0.52f, 0.5f, 0.47f};
    float roughness = 0.25f;  // 0 smooth pebble .. 0.5 jagged
    int seed = 0;

    static void Reflect(TypeInfo<Rock>& t);
};

}  // namespace engine
