#include "combat/AttackTriggerC.h"

namespace game {

void AttackTriggerC::Reflect(engine::TypeInfo<AttackTriggerC>& t) {
    t.field("Maincam", &AttackTriggerC::Maincam).field("OtherCam", &AttackTriggerC::OtherCam);
}

ENGINE_COMPONENT(AttackTriggerC);

}  // namespace game
