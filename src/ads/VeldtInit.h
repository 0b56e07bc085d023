#pragma once
// Veldt Ads: a default interstitial placement and the rewarded-video zone. The network
// loads its zones by itself once initialised and again after every show.
#include <memory>
#include <string>

#include "ads/AdNetworkAdapter.h"

namespace game {

class VeldtInit : public AdNetworkAdapter {
  public:
    static constexpr const char* kDefaultZone = "video";
    static constexpr const char* kRewardedZone = "rewardedVideo";

    explicit VeldtInit(AdsSequence& service);

    std::string Zone;  // the zone of the last rewarded request

    void initialize(const std::string& id);
    bool Show();
    bool ShowRewardedAd(const std::string& zone);
    void Loadreward();

  private:
    [[nodiscard]] engine::ads::AdUnit* ZoneUnit(const std::string& zone) const;
    std::shared_ptr<engine::ads::AdUnit> video_, rewardedVideo_;
};

}  // namespace game
