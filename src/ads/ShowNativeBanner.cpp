/*
 * Shows the cross-promotion pop-up and the banner when its object is enabled and takes both down
 * when it is disabled. Either service may be absent; its half is then skipped and the other still
 * runs.
 */
#include "ads/ShowNativeBanner.h"

#include "ads/AdsSequence.h"
#include "platform/core/Reflect.h"
#include "promo/Promo_Image.h"

namespace game {

void ShowNativeBanner::Reflect(engine::TypeInfo<ShowNativeBanner>& t) {
    t.field("BanerArgue", &ShowNativeBanner::BanerArgue).field("Nativeargu", &ShowNativeBanner::Nativeargu);
}

void ShowNativeBanner::OnEnable() {
    if (auto* promo = Promo_Image::ins.get()) promo->showPopUp();
    if (auto* ads = AdsSequence::instance.get()) ads->ShowBannerAds(BanerArgue);
}

void ShowNativeBanner::OnDisable() {
    if (auto* promo = Promo_Image::ins.get()) promo->destroyPopUp();
    if (auto* ads = AdsSequence::instance.get()) ads->DestroyBannerAds();
}

ENGINE_COMPONENT(ShowNativeBanner);

}  // namespace game
