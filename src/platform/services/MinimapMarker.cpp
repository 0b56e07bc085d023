#include "platform/services/MinimapMarker.h"

namespace engine {

void MinimapMarker::Reflect(TypeInfo<MinimapMarker>& t) {
    t.field("icon", &MinimapMarker::icon)
        .field("color", &MinimapMarker::color)
        .field("visible", &MinimapMarker::visible)
        .field("clampToEdge", &MinimapMarker::clampToEdge)
        .op("Hide", &MinimapMarker::Hide)
        .op("Show", &MinimapMarker::Show);
}
ENGINE_COMPONENT(MinimapMarker);

}  // namespace engine
