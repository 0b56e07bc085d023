/*
 * Exposes the terrain's six ground colours to reflection under their member names; choosing
 * between them by height and slope is not done here.
 */
#include "platform/render/TerrainLook.h"

#include "platform/core/Reflect.h"

namespace engine {

void TerrainLook::Reflect(TypeInfo<TerrainLook>& t) {
    t.field("grassColor", &TerrainLook::grassColor)
        .field("meadowColor", &TerrainLook::meadowColor)
        .field("rockColor", &TerrainLook::rockColor)
        .field("sandColor", &TerrainLook::sandColor)
        .field("lakeBedColor", &TerrainLook::lakeBedColor)
        .field("snowColor", &TerrainLook::snowColor);
}

ENGINE_COMPONENT(TerrainLook);

}  // namespace engine
