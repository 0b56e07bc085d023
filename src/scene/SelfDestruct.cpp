/*
 * Schedules the removal once, in Start, so changing selfdestruct_in afterwards has no effect;
 * exactly 0 schedules nothing.
 */
#include "scene/SelfDestruct.h"

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void SelfDestruct::Reflect(engine::TypeInfo<SelfDestruct>& t) {
    t.field("selfdestruct_in", &SelfDestruct::selfdestruct_in);
}

void SelfDestruct::Start() {
    if (selfdestruct_in != 0.f) engine::Destroy(gameObject(), selfdestruct_in);
}

ENGINE_COMPONENT(SelfDestruct);

}  // namespace game
