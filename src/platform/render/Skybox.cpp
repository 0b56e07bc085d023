/*
 * Exposes the sky's gradient colours, sun size and fog distances to reflection under their member
 * names; the gradient and fog are not computed here.
 */
#include "platform/render/Skybox.h"

#include "platform/core/Reflect.h"

namespace engine {

void Skybox::Reflect(TypeInfo<Skybox>& t) {
    t.field("zenithColor", &Skybox::zenithColor)
        .field("horizonColor", &Skybox::horizonColor)
        .field("groundColor", &Skybox::groundColor)
        .field("sunSize", &Skybox::sunSize)
        .field("fogStart", &Skybox::fogStart)
        .field("fogEnd", &Skybox::fogEnd);
}

ENGINE_COMPONENT(Skybox);

}  // namespace engine
