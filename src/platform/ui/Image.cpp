/*
 * Keeps the fill amount in range and registers the image's fields, with fillAmount going through
 * its setter so loaded values are clamped too.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    // NaN is tested first because clamp would return it unchanged; 1.5 becomes 1 and -0.2 becomes
    // 0.
    fillAmount_ = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f);
}

void Image::Reflect(TypeInfo<Image>& t) {
    t.base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::type)  // "type" names the component in content
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect)
        .property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
}

ENGINE_COMPONENT(Image);

}  // namespace engine
