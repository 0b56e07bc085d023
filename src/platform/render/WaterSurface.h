#pragma once
// A lake or river surface: a level rectangle centred on its object, drawn
// translucent with gentle waves. Tagging the object "Water" is up to the content.
// Walkers ask SurfaceAt where the water is, to keep out of it.
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class WaterSurface : public Behaviour {
  public:
    glm::vec2 size{40.f, 40.f};  // metres along X and Z
    glm::vec4 shallowColor{0.25f, 0.6f, 0.65f, 0.6f};
    glm::vec4 deepColor{0.06f, 0.22f, 0.38f, 0.85f};
    float waveHeight = 0.06f;  // metres
    float waveSpeed = 1.f;

    // The height of the highest live water surface over (x, z), if any covers it.
    [[nodiscard]] static std::optional<float> SurfaceAt(float x, float z);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<WaterSurface>& t);
};

}  // namespace engine
