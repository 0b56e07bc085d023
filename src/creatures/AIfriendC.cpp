/*
 * Registers the three settings of a companion by name, so that they can be set from data.
 */
#include "creatures/AIfriendC.h"

#include "platform/core/Reflect.h"

namespace game {

void AIfriendC::Reflect(engine::TypeInfo<AIfriendC>& t) {
    t.field("freeze", &AIfriendC::freeze)
        .field("useMecanim", &AIfriendC::useMecanim)
        .field("followTarget", &AIfriendC::followTarget);
}

ENGINE_COMPONENT(AIfriendC);

}  // namespace game
