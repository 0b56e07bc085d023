/*
 * Keeps an interstitial loading ahead of the moment it is wanted. A request creates the unit and
 * starts its first load; after that the same unit is reloaded when it closes, when it fails to
 * show, or when ShowAdmob finds it not ready.
 */
#include "ads/AdmobInit.h"

#include "ads/AdRequest.h"
#include "platform/core/Log.h"

namespace game {

using engine::ads::AdEventType;

AdmobInit::AdmobInit(AdsSequence& service) : AdNetworkAdapter(service, "AdMob") {}

void AdmobInit::initialize(const std::string& id) {
    RequestInterstitial(id);
}

void AdmobInit::RequestInterstitial(const std::string& adUnitId) {
    std::string unit = adUnitId;
    if (TestAds()) {
        engine::Log::Info("Admob interstial Test_Ads");
        unit = TestUnit("interstitial");
    }
    if (interstitial) interstitial->Destroy();
    // Capturing this relies on OnFrameThread, which drops events once the service, and with it
    // this adapter, is gone.
    interstitial = sdk().CreateUnit(engine::ads::AdFormat::Interstitial, unit,
                                    OnFrameThread([this](const engine::ads::AdEvent& e) { OnEvent(e); }));
    // No id is passed, as the unit was given its own at creation.
    LoadWithRequest(*interstitial);
}

bool AdmobInit::ShowAdmob() {
    // Before the first request there is no unit to reload, so this returns false without starting
    // a load.
    if (!interstitial) return false;
    if (interstitial->IsLoaded() && interstitial->Show()) return true;
    LoadWithRequest(*interstitial);
    return false;
}

void AdmobInit::OnEvent(const engine::ads::AdEvent& e) {
    switch (e.type) {
        case AdEventType::Loaded:
            engine::Log::Info("HandleInterstitialLoaded event received");
            break;
        // No reload here: it would repeat for as long as loads fail. The next ShowAdmob call tries
        // again.
        case AdEventType::FailedToLoad:
            engine::Log::Info("HandleInterstitialFailedToLoad event received with message: " + e.message);
            break;
        case AdEventType::Opened:
            engine::Log::Info("HandleInterstitialOpened event received");
            break;
        case AdEventType::Closed:
            engine::Log::Info("HandleInterstitialClosed event received");
            // One ready for the next request.
            if (interstitial) LoadWithRequest(*interstitial);
            break;
        case AdEventType::FailedToShow:
            if (interstitial) LoadWithRequest(*interstitial);
            break;
        case AdEventType::Rewarded:
            break;
    }
}

}  // namespace game
