/*
 * Connects the button on the same object to the ad service, so that a click takes down the banner
 * and the pop-up.
 */
#include "ads/DestroyNativeBanner.h"

#include "ads/AdsSequence.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Button.h"

namespace game {

void DestroyNativeBanner::Reflect(engine::TypeInfo<DestroyNativeBanner>& t) {
    t.op("OnButtonClick", &DestroyNativeBanner::OnButtonClick);
}

void DestroyNativeBanner::OnEnable() {
    auto* button = GetComponent<engine::Button>();
    if (!button) return;
    engine::Ref<DestroyNativeBanner> self(this);
    // Captures a Ref instead of `this`, which could dangle if the button outlived the component.
    button->onClick.AddListener([self] {
        if (auto* d = self.get()) d->OnButtonClick();
    });
}

void DestroyNativeBanner::OnDisable() {
    // Clears every listener on the button, including those of other components. Without it, each
    // re-enable would add another call per click.
    if (auto* button = GetComponent<engine::Button>()) button->onClick.RemoveAllListeners();
}

void DestroyNativeBanner::OnButtonClick() {
    auto* ads = AdsSequence::instance.get();
    if (!ads) return;
    ads->DestroyBannerAds();
    ads->NativeDestroy();
}

ENGINE_COMPONENT(DestroyNativeBanner);

}  // namespace game
