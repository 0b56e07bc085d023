#pragma once
// Vungle: carried, never called.
#include <string>

#include "ads/AdNetworkAdapter.h"

namespace game {

class Vungle_Ads : public AdNetworkAdapter {
  public:
    explicit Vungle_Ads(AdsSequence& service);

    // Network-issued identifiers of the original set-up; nothing reads them.
    std::string appID = "000000000000000000000000";
    std::string placementID;
    std::string placementID1 = "DEFAULT0-0000000";
    std::string placementID2 = "DEFAULT1-0000000";
    bool adInited = false;

    void init(const std::string& id, const std::string& placementId);
};

}  // namespace game
