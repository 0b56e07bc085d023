/*
 * Start launches a sequence that waits DeactiveTime seconds and then switches the object off; the
 * object is not destroyed, so other code can switch it on again.
 */
#include "creatures/DeactivateAfterTime.h"

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

namespace game {

void DeactivateAfterTime::Reflect(engine::TypeInfo<DeactivateAfterTime>& t) {
    t.field("DeactiveTime", &DeactivateAfterTime::DeactiveTime);
}

void DeactivateAfterTime::Start() {
    StartSequence(HideLater());
}

engine::Sequence DeactivateAfterTime::HideLater() {
    co_await engine::Wait(DeactiveTime);
    gameObject()->SetActive(false);
}

ENGINE_COMPONENT(DeactivateAfterTime);

}  // namespace game
