/*
 * Switches a row of badge objects on and off so that each matches one flag of a StatusC.
 * LateUpdate first makes sure it has a status to read, then hands each badge and its flag to one
 * small helper. Reflect registers the same references by name.
 */
#include "combat/StatusIconsC.h"

#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void StatusIconsC::Reflect(engine::TypeInfo<StatusIconsC>& t) {
    using S = StatusIconsC;
    t.field("status", &S::status)
        .field("poison", &S::poison)
        .field("silence", &S::silence)
        .field("stun", &S::stun)
        .field("web", &S::web)
        .field("iced", &S::iced)
        .field("barrier", &S::barrier)
        .field("mbarrier", &S::mbarrier)
        .field("brave", &S::brave)
        .field("faith", &S::faith);
}

void StatusIconsC::LateUpdate() {
    // Searched again each frame while the reference is empty, so a player that appears late is
    // still found.
    if (!status.get())
        if (engine::SceneObject* p = engine::FindWithTag("Player")) status = p->GetComponent<StatusC>();
    const StatusC* s = status.get();
    auto show = [](const engine::Ref<engine::SceneObject>& badge, bool on) {
        // SetActive is called only on a change; an unset badge is skipped.
        if (engine::SceneObject* b = badge.get(); b && b->activeSelf() != on) b->SetActive(on);
    };
    // A character gone (or not yet there) shows nothing.
    show(poison, s && s->poison);
    show(silence, s && s->silence);
    show(stun, s && s->stun);
    show(web, s && s->web);
    show(iced, s && s->iced);
    show(barrier, s && s->barrier);
    show(mbarrier, s && s->mbarrier);
    show(brave, s && s->brave);
    show(faith, s && s->faith);
}

ENGINE_COMPONENT(StatusIconsC);

}  // namespace game
