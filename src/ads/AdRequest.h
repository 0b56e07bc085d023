#pragma once
// The request AdMob interstitials and rewarded videos are loaded with.
#include <string>

#include "platform/services/ads/AdNetwork.h"

namespace game {

// Not child-directed, and the house colour as the one extra parameter.
void LoadWithRequest(engine::ads::AdUnit& unit, const std::string& unitId = {});

}  // namespace game
