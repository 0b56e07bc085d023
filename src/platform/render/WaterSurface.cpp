#include "platform/render/WaterSurface.h"

#include "platform/core/Reflect.h"

namespace engine {

void WaterSurface::Reflect(TypeInfo<WaterSurface>& t) {
    t.field("size", &WaterSurface::size)
        .field("shallowColor", &WaterSurface::shallowColor)
        .field("deepColor", &WaterSurface::deepColor)
        .field("waveHeight", &WaterSurface::waveHeight)
        .field("waveSpeed", &WaterSurface::waveSpeed);
}

ENGINE_COMPONENT(WaterSurface);

}  // namespace engine
