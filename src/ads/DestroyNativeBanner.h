#pragma once
// A button that removes the banner and the cross-promotion pop-up.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class DestroyNativeBanner : public engine::Behaviour {
  public:
    void OnEnable() override;
    void OnDisable() override;
    void OnButtonClick();

    static void Reflect(engine::TypeInfo<DestroyNativeBanner>& t);
};

}  // namespace game
