#pragma once
// AdMob interstitials.
#include <memory>
#include <string>

#include "ads/AdNetworkAdapter.h"

namespace game {

class AdmobInit : public AdNetworkAdapter {
  public:
    explicit AdmobInit(AdsSequence& service);

    std::shared_ptr<engine::ads::AdUnit> interstitial;

    void initialize(const std::string& id);
    void RequestInterstitial(const std::string& adUnitId);
    // True when an interstitial was shown; otherwise a new load starts.
    bool ShowAdmob();

  private:
    void OnEvent(const engine::ads::AdEvent& e);
};

}  // namespace game
