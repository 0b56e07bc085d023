#pragma once
// A panel that shows the banner and the cross-promotion pop-up while it is open.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class ShowNativeBanner : public engine::Behaviour {
  public:
    int BanerArgue = 0;  // 0 fixed-size, 1 full-width
    int Nativeargu = 0;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeInfo<ShowNativeBanner>& t);
};

}  // namespace game
