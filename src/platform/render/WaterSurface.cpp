/*
 * Tracks the enabled water surfaces and answers how high the water stands at a point, from that
 * same list.
 */
#include "platform/render/WaterSurface.h"

#include <cmath>
#include "platform/core/Reflect.h"

#include "platform/core/EnableOrder.h"

namespace engine {

void WaterSurface::Reflect(TypeInfo<WaterSurface>& t) {
    t.field("size", &WaterSurface::size)
        .field("shallowColor", &WaterSurface::shallowColor)
        .field("deepColor", &WaterSurface::deepColor)
        .field("waveHeight", &WaterSurface::waveHeight)
        .field("waveSpeed", &WaterSurface::waveSpeed);
}

void WaterSurface::OnEnable() {
    EnableOrder<WaterSurface>::Add(this);
}

void WaterSurface::OnDisable() {
    EnableOrder<WaterSurface>::Remove(this);
}

std::optional<float> WaterSurface::SurfaceAt(float x, float z) {
    std::optional<float> top;
    for (const WaterSurface* w : EnableOrder<WaterSurface>::Live()) {
        const glm::vec3 c = w->transform()->position();
        // size.y runs along Z, and the edge counts as covered: 40 metres centred at x 10 reaches x
        // 30. Only the object's position is used, so waves do not alter the answer.
        if (std::abs(x - c.x) > w->size.x * 0.5f || std::abs(z - c.z) > w->size.y * 0.5f) continue;
        if (!top || c.y > *top) top = c.y;
    }
    return top;
}

ENGINE_COMPONENT(WaterSurface);

}  // namespace engine
