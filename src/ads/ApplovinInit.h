#pragma once
// AppLovin interstitials: one preloaded at start, shown once.
#include <memory>
#include <string>

#include "ads/AdNetworkAdapter.h"

namespace game {

class ApplovinInit : public AdNetworkAdapter {
  public:
    explicit ApplovinInit(AdsSequence& service);

    void initialize(const std::string& id);
    bool ShowInterstitial();

  private:
    std::shared_ptr<engine::ads::AdUnit> interstitial_;
};

}  // namespace game
