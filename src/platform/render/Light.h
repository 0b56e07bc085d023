#pragma once
// The sun: a directional light shining along its object's forward (+Z) axis,
// with a sky/ground ambient term so unlit sides never go black.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Light : public Behaviour {
  public:
    glm::vec3 color{1.f, 0.96f, 0.88f};
    float intensity = 1.f;
    glm::vec3 ambientSky{0.45f, 0.52f, 0.62f};
    glm::vec3 ambientGround{0.28f, 0.25f, 0.2f};
    float shadowStrength = 0.55f;  // darkness of the contact shadows under props and animals

    // World direction the light travels (from the sun towards the ground).
    [[nodiscard]] glm::vec3 direction() const;

    static void Reflect(TypeInfo<Light>& t);
};

}  // namespace engine
