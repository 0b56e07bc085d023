/*
 * Registers the light's colour, ambient and shadow settings for reflection, and derives its
 * direction from the object's transform, so turning the object turns the light.
 */
#include "platform/render/Light.h"

#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"

namespace engine {

glm::vec3 Light::direction() const {
    return glm::normalize(transform()->forward());
}

void Light::Reflect(TypeInfo<Light>& t) {
    t.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambientSky", &Light::ambientSky)
        .field("ambientGround", &Light::ambientGround)
        .field("shadowStrength", &Light::shadowStrength);
}

ENGINE_COMPONENT(Light);

}  // namespace engine
