/*
 * Loads one AppLovin interstitial as soon as the service supplies an identifier and shows it on
 * request. Until that load has finished, ShowInterstitial answers false and the service moves on
 * to its next network.
 */
#include "ads/ApplovinInit.h"

#include "ads/AdsSequence.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace game {

ApplovinInit::ApplovinInit(AdsSequence& service) : AdNetworkAdapter(service, "AppLovin") {}

void ApplovinInit::initialize(const std::string& id) {
    sdk().Initialize(id, false);
    // The SDK's messages go to the service's object by name; the game handles none of them.
    if (auto* s = AdsSequence::instance.get())
        engine::Log::Debug("AppLovin: listener " + s->gameObject()->name);
    interstitial_ = sdk().CreateUnit(engine::ads::AdFormat::Interstitial, id,
                                     OnFrameThread([](const engine::ads::AdEvent& e) {
                                         // Only a failed load is logged; other events pass
                                         // silently.
                                         if (e.type == engine::ads::AdEventType::FailedToLoad)
                                             engine::Log::Info("AppLovin: load failed: " + e.message);
                                     }));
    interstitial_->Load();
}

bool ApplovinInit::ShowInterstitial() {
    // The unit is null until initialize has run, so the tests must keep this order.
    return interstitial_ && interstitial_->IsLoaded() && interstitial_->Show();
}

}  // namespace game
