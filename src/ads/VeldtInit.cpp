#include "ads/VeldtInit.h"

#include "ads/AdsSequence.h"
#include "ads/adAvailable.h"
#include "platform/core/Log.h"

namespace game {

using engine::ads::AdEventType;

namespace {
void LogLoadFailure(const engine::ads::AdEvent& e) {
    if (e.type == AdEventType::FailedToLoad) engine::Log::Info("Veldt Ads: load failed: " + e.message);
}
}  // namespace

VeldtInit::VeldtInit(AdsSequence& service) : AdNetworkAdapter(service, "Veldt Ads") {}

void VeldtInit::initialize(const std::string& id) {
    const bool test = TestAds();
    if (test) engine::Log::Info("Veldt Test_Ads");
    sdk().Initialize(id, test);
    video_ = sdk().CreateUnit(engine::ads::AdFormat::Interstitial, kDefaultZone,
                              OnFrameThread([](const engine::ads::AdEvent& e) { LogLoadFailure(e); }));
    // A show that ends watched is the only "finished" result; skipped and failed raise nothing.
    rewardedVideo_ = sdk().CreateUnit(engine::ads::AdFormat::Rewarded, kRewardedZone,
                                      OnFrameThread([this](const engine::ads::AdEvent& e) {
                                          LogLoadFailure(e);
                                          if (e.type != AdEventType::Rewarded) return;
                                          if (auto* s = service()) s->onRewardedVideoAdCompleted();
                                      }));
    for (auto* u : {video_.get(), rewardedVideo_.get()}) {
        u->SetAutoReload(true);
        u->Load();
    }
}

engine::ads::AdUnit* VeldtInit::ZoneUnit(const std::string& zone) const {
    if (zone == kDefaultZone) return video_.get();
    if (zone == kRewardedZone) return rewardedVideo_.get();
    return nullptr;
}

bool VeldtInit::Show() {
    auto* u = ZoneUnit(kDefaultZone);
    return u && u->IsLoaded() && u->Show();
}

bool VeldtInit::ShowRewardedAd(const std::string& zone) {
    Zone = zone;
    auto* u = ZoneUnit(zone);
    return u && u->IsLoaded() && u->Show();
}

void VeldtInit::Loadreward() {
    // Before any rewarded request the zone to ask about is the rewarded one: asking about
    // no zone at all would keep the video buttons grey while Veldt Ads has a video ready.
    auto* u = ZoneUnit(Zone.empty() ? kRewardedZone : Zone);
    adAvailable::VeldtRewardLoaded = u && u->IsLoaded() ? "Loaded" : "Failed";
}

}  // namespace game
