#include "combat/AttackTriggerC.h"

#include "platform/core/Reflect.h"

namespace game {

void AttackTriggerC::Reflect(engine::TypeInfo<AttackTriggerC>& t) {
    t.field("Maincam", &AttackTriggerC::Maincam)
        .field("OtherCam", &AttackTriggerC::OtherCam)
        .field("mainModel", &AttackTriggerC::mainModel)
        .field("cameraZoomPoint", &AttackTriggerC::cameraZoomPoint)
        .field("useMecanim", &AttackTriggerC::useMecanim)
        .field("aimingType", &AttackTriggerC::aimingType)
        .field("isAttacking", &AttackTriggerC::isAttacking)
        .field("isCasting", &AttackTriggerC::isCasting)
        .field("flinch", &AttackTriggerC::flinch);
}

ENGINE_COMPONENT(AttackTriggerC);

}  // namespace game
