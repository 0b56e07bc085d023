#pragma once
// AdMob rewarded videos: the one shared video object, reloaded at opening, after a
// failed show and by the reload timer; its load state is published in adAvailable.
#include <memory>
#include <string>

#include "ads/AdNetworkAdapter.h"

namespace game {

class AdmobrewardedInit : public AdNetworkAdapter {
  public:
    explicit AdmobrewardedInit(AdsSequence& service);

    std::shared_ptr<engine::ads::AdUnit> rewarded;
    std::string adID;

    void initialize(const std::string& id);
    void Requestrewarded(const std::string& adUnitId);
    void Loadreward();
    // True when a video was shown; otherwise a new load starts.
    bool ShowAdmob();

  private:
    void OnEvent(const engine::ads::AdEvent& e);
};

}  // namespace game
