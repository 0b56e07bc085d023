#pragma once
// A button that asks for a rewarded video at its placement.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/ui/Button.h"

namespace game {

class Rewarded_ad : public engine::Behaviour {
  public:
    int argu = 3;

    void OnEnable() override;
    void OnDisable() override;
    void OnButtonClick();

    static void Reflect(engine::TypeInfo<Rewarded_ad>& t);

  private:
    engine::ListenerHandle listener_ = 0;
};

}  // namespace game
