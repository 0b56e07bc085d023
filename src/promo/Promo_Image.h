#pragma once
// The cross-promotion pop-up. So far the singleton and the show and hide entry points the
// banner panels call; the links, downloads and the pop-up itself come with the ad document.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class Promo_Image : public engine::Behaviour {
  public:
    static inline engine::Ref<Promo_Image> ins;

    void Start() override;
    void OnDestroy() override;

    void showPopUp();
    void destroyPopUp();

    static void Reflect(engine::TypeInfo<Promo_Image>& t);
};

}  // namespace game
