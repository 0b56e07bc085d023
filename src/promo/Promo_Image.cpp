#include "promo/Promo_Image.h"

#include "platform/core/Reflect.h"
namespace game {

void Promo_Image::Reflect(engine::TypeInfo<Promo_Image>& t) {
    t.op("showPopUp", &Promo_Image::showPopUp).op("destroyPopUp", &Promo_Image::destroyPopUp);
}

void Promo_Image::Start() {
    ins = this;
}

void Promo_Image::OnDestroy() {
    if (ins.get() == this) ins.reset();
}

// No promotion entries exist yet.
void Promo_Image::showPopUp() {}
void Promo_Image::destroyPopUp() {}

ENGINE_COMPONENT(Promo_Image);

}  // namespace game
