/*
 * Keeps one rewarded video unit for the adapter's whole life and loads it again and again, passing
 * the unit id with each load. OnEvent runs on the frame thread, where it publishes the load state
 * as text in adAvailable, starts the next load and reports an earned reward to the service.
 */
#include "ads/AdmobrewardedInit.h"

#include "ads/AdRequest.h"
#include "ads/AdsSequence.h"
#include "ads/adAvailable.h"
#include "platform/core/Log.h"

namespace game {

using engine::ads::AdEventType;

AdmobrewardedInit::AdmobrewardedInit(AdsSequence& service) : AdNetworkAdapter(service, "AdMob") {}

void AdmobrewardedInit::initialize(const std::string& id) {
    // Kept because the later reloads, from OnEvent and ShowAdmob, have no id of their own.
    adID = id;
    Requestrewarded(id);
}

void AdmobrewardedInit::Requestrewarded(const std::string& adUnitId) {
    // Created once; a different id on a later call reaches the unit only through the load below.
    if (!rewarded)
        rewarded = sdk().CreateUnit(engine::ads::AdFormat::Rewarded, adUnitId,
                                    OnFrameThread([this](const engine::ads::AdEvent& e) { OnEvent(e); }));
    LoadWithRequest(*rewarded, adUnitId);
}

void AdmobrewardedInit::Loadreward() {
    if (TestAds()) {
        engine::Log::Info("Admob Rewarded Test_Ads");
        Requestrewarded(TestUnit("rewarded"));
    } else if (!rewarded || !rewarded->IsLoaded()) {
        // A video that is already loaded is kept, not requested again.
        Requestrewarded(adID);
    }
    adAvailable::AdmobRewardLoaded = "called";
}

bool AdmobrewardedInit::ShowAdmob() {
    if (rewarded && rewarded->IsLoaded() && rewarded->Show()) return true;
    Requestrewarded(adID);
    return false;
}

void AdmobrewardedInit::OnEvent(const engine::ads::AdEvent& e) {
    switch (e.type) {
        case AdEventType::Loaded:
            engine::Log::Info("HandlerewardedLoaded event received");
            adAvailable::AdmobRewardLoaded = "Loaded";
            break;
        // Not retried here; the next Loadreward or ShowAdmob call asks again.
        case AdEventType::FailedToLoad:
            engine::Log::Info("HandlerewardedFailedToLoad event received with message: " + e.message);
            adAvailable::AdmobRewardLoaded = "Failed";
            break;
        case AdEventType::Opened:
            engine::Log::Info("HandlerewardedOpened event received");
            // The next one loads while this one plays.
            Requestrewarded(adID);
            break;
        case AdEventType::Rewarded:
            // The reward hangs on this event and not on Closed, so closing a video without it pays
            // nothing.
            if (auto* s = service()) s->onRewardedVideoAdCompleted();
            break;
        case AdEventType::Closed:
            engine::Log::Info("HandlerewardedClosed event received");
            break;
        case AdEventType::FailedToShow:
            Requestrewarded(adID);
            break;
    }
}

}  // namespace game
