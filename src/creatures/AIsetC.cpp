#include "creatures/AIsetC.h"

#include "platform/core/Reflect.h"
#include "platform/ui/Canvas.h"

namespace game {

void AIsetC::Reflect(engine::TypeInfo<AIsetC>& t) {
    t.field("followTarget", &AIsetC::followTarget)
        .field("useMecanim", &AIsetC::useMecanim)
        .field("freeze", &AIsetC::freeze)
        .field("HealthCanvas", &AIsetC::HealthCanvas);
}

ENGINE_COMPONENT(AIsetC);

}  // namespace game
