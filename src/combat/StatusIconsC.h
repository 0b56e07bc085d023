#pragma once
// A row of badges on the interface: each shows while the character suffers that abnormal
// state or enjoys that buff (poisoned, silenced, stunned, webbed, frozen; barrier, magic
// barrier, brave, faith). Badges not authored are simply not shown.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class StatusC;

class StatusIconsC : public engine::Behaviour {
  public:
    engine::Ref<StatusC> status;  // the player's when not set
    engine::Ref<engine::SceneObject> poison, silence, stun, web, iced;
    engine::Ref<engine::SceneObject> barrier, mbarrier, brave, faith;

    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<StatusIconsC>& t);
};

}  // namespace game
