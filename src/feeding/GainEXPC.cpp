/*
 * Start looks the player up by tag and passes expGain to its StatusC; if either is absent nothing
 * is paid and there is no retry.
 */
#include "feeding/GainEXPC.h"

#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void GainEXPC::Reflect(engine::TypeInfo<GainEXPC>& t) {
    t.field("expGain", &GainEXPC::expGain).field("player", &GainEXPC::player);
}

void GainEXPC::Start() {
    player = engine::FindWithTag("Player");
    if (engine::SceneObject* p = player.get())
        if (auto* s = p->GetComponent<StatusC>()) s->gainEXP(expGain);
}

ENGINE_COMPONENT(GainEXPC);

}  // namespace game
