#include "platform/services/MinimapMarker.h"

#include "platform/core/EnableOrder.h"
#include "platform/core/Reflect.h"

namespace engine {

void MinimapMarker::Reflect(TypeInfo<MinimapMarker>& t) {
    t.field("icon", &MinimapMarker::icon)
        .field("color", &MinimapMarker::color)
        .field("visible", &MinimapMarker::visible)
        .field("clampToEdge", &MinimapMarker::clampToEdge)
        .field("radius", &MinimapMarker::radius)
        .field("label", &MinimapMarker::label)
        .op("Hide", &MinimapMarker::Hide)
        .op("Show", &MinimapMarker::Show);
}
ENGINE_COMPONENT(MinimapMarker);

// The map walks the enabled markers every frame; keeping them listed spares a scene scan.
void MinimapMarker::OnEnable() {
    EnableOrder<MinimapMarker>::Add(this);
}
void MinimapMarker::OnDisable() {
    EnableOrder<MinimapMarker>::Remove(this);
}

}  // namespace engine
