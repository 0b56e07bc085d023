/*
 * Makes the boulder's size, colour, roughness and seed reachable through reflection under their
 * member names.
 */
#include "platform/render/Rock.h"

#include "platform/core/Reflect.h"

namespace engine {

void Rock::Reflect(TypeInfo<Rock>& t) {
    t.field("size", &Rock::size)
        .field("color", &Rock::color)
        .field("roughness", &Rock::roughness)
        .field("seed", &Rock::seed);
}

ENGINE_COMPONENT(Rock);

}  // namespace engine
