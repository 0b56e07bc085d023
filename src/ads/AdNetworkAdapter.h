#pragma once
// What every ad network adapter shares: the network's SDK, test mode, and the road by
// which the SDK's events (raised on the network's own thread) reach the adapter on the
// frame thread, only while the service that owns the adapter still exists.
#include <functional>
#include <string>

#include "platform/core/Object.h"
#include "platform/services/ads/AdNetwork.h"

namespace game {

class AdsSequence;

class AdNetworkAdapter {
  public:
    AdNetworkAdapter(const AdNetworkAdapter&) = delete;
    AdNetworkAdapter& operator=(const AdNetworkAdapter&) = delete;
    virtual ~AdNetworkAdapter() = default;

  protected:
    AdNetworkAdapter(AdsSequence& service, const char* network);

    [[nodiscard]] engine::ads::AdNetwork& sdk() const { return *sdk_; }
    // The service's test mode (AdsSequence::instance's Test_Ads).
    [[nodiscard]] static bool TestAds();
    // The network's published test unit of a format ("interstitial", "rewarded", "banner").
    [[nodiscard]] std::string TestUnit(const char* format) const;
    [[nodiscard]] AdsSequence* service() const;

    // A listener for the SDK: each event is posted to the frame thread and handed to
    // `handler` there, unless the service has gone in between.
    engine::ads::AdListener OnFrameThread(std::function<void(const engine::ads::AdEvent&)> handler);

  private:
    engine::Ref<AdsSequence> service_;
    engine::ads::AdNetwork* sdk_;
};

}  // namespace game
