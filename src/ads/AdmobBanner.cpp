/*
 * Loads AdMob banners and shows them when they are ready. Both requests take the same path: fill
 * in a layout, let Create drop the old banner and make the new unit, store it, then start the
 * load. The Loaded event, handled on the frame thread, puts the banner on screen.
 */
#include "ads/AdmobBanner.h"

#include "platform/core/Log.h"

namespace game {

namespace {
// Density-independent pixels on the 1080-high reference canvas of a landscape phone.
constexpr float kDp = 2.75f;
// On the canvas this comes to 32 * 2.75 = 88 units.
constexpr float kSmartBannerHeightDp = 32.f;
}  // namespace

AdmobBanner::AdmobBanner(AdsSequence& service) : AdNetworkAdapter(service, "AdMob") {}

std::shared_ptr<engine::ads::AdUnit> AdmobBanner::Create(const std::string& unit,
                                                         const engine::ads::BannerLayout& layout) {
    Drop();
    // A banner appears as soon as it has loaded.
    auto self = std::make_shared<std::weak_ptr<engine::ads::AdUnit>>();
    // The listener must exist before the unit it shows, so it captures a shared slot that is
    // filled once the unit is made. The slot holds a weak pointer, so the listener never keeps its
    // own unit alive.
    auto view = sdk().CreateUnit(engine::ads::AdFormat::Banner, unit,
                                 OnFrameThread([self](const engine::ads::AdEvent& e) {
                                     // Fails once nothing owns the unit, so a late event for a
                                     // dropped banner shows nothing.
                                     auto v = self->lock();
                                     if (!v) return;
                                     if (e.type == engine::ads::AdEventType::Loaded) v->Show();
                                     if (e.type == engine::ads::AdEventType::FailedToLoad)
                                         engine::Log::Info("Admob banner failed to load: " + e.message);
                                 }));
    view->banner = layout;
    *self = view;
    return view;
}

void AdmobBanner::RequestBanner(const std::string& id) {
    std::string unit = id;
    if (TestAds()) {
        engine::Log::Info("Admob banner Test_Ads");
        unit = TestUnit("banner");
    }
    engine::ads::BannerLayout layout;
    layout.position = engine::ads::BannerPosition::Custom;
    // With the default adSize of 400 by 60 the banner sits at 82.5, 687.5 and measures 1100 by 165
    // canvas units.
    layout.x = 30.f * kDp;
    layout.y = 250.f * kDp;
    layout.width = adSize.x * kDp;
    layout.height = adSize.y * kDp;
    bannerView = Create(unit, layout);
    bannerView->Load();
}

void AdmobBanner::RequestBannerLoding(const std::string& id) {
    engine::ads::BannerLayout layout;
    layout.position = engine::ads::BannerPosition::Top;
    layout.height = kSmartBannerHeightDp * kDp;
    bannerViewloading = Create(id, layout);
    bannerViewloading->Load();
}

void AdmobBanner::DestroyBanner() {
    engine::Log::Info("destroyed");
    Drop();
}

// Clears both kinds of banner, whichever is up, and does nothing when there is none.
void AdmobBanner::Drop() {
    if (bannerView) {
        bannerView->Hide();
        bannerView->Destroy();
        bannerView.reset();
    }
    if (bannerViewloading) {
        bannerViewloading->Hide();
        bannerViewloading->Destroy();
        bannerViewloading.reset();
    }
}

}  // namespace game
