#pragma once
// What a control is to keyboard and pad navigation (UINavigation), authored in content:
//  primary  the control that takes the focus when its screen or panel comes up
//  cancel   the back key (Escape, pad B) presses it while it can be reached
//  skip     this object and everything under it are left out of navigation (the level's
//           action buttons: the pad's A and B are Jump and Fire2 there, not Submit and Cancel)
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class FocusRole : public Behaviour {
  public:
    bool primary = false;
    bool cancel = false;
    bool skip = false;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<FocusRole>& t);
};

}  // namespace engine
