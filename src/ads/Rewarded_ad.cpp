/*
 * Turns a button's click into a rewarded-video request for the placement in argu. Enabling adds
 * the listener, disabling takes it off, and listener_ carries the handle between the two.
 */
#include "ads/Rewarded_ad.h"

#include "ads/AdsSequence.h"
#include "platform/core/Reflect.h"

namespace game {

void Rewarded_ad::Reflect(engine::TypeInfo<Rewarded_ad>& t) {
    t.field("argu", &Rewarded_ad::argu).op("OnButtonClick", &Rewarded_ad::OnButtonClick);
}

// Subscribed while enabled, so a panel opened many times still asks once per click.
void Rewarded_ad::OnEnable() {
    auto* button = GetComponent<engine::Button>();
    if (!button || listener_) return;
    // The callback holds a Ref instead of this, so it can check that the component still exists.
    engine::Ref<Rewarded_ad> self(this);
    listener_ = button->onClick.AddListener([self] {
        if (auto* r = self.get()) r->OnButtonClick();
    });
}

void Rewarded_ad::OnDisable() {
    if (auto* button = GetComponent<engine::Button>(); button && listener_)
        button->onClick.RemoveListener(listener_);
    // Zero stands for "not subscribed" and lets the next OnEnable subscribe again.
    listener_ = 0;
}

void Rewarded_ad::OnButtonClick() {
    if (auto* ads = AdsSequence::instance.get()) ads->ShowRewardedAds(argu);
}

ENGINE_COMPONENT(Rewarded_ad);

}  // namespace game
