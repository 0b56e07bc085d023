/*
 * Hands the adapter base its name; init ignores both identifiers.
 */
#include "ads/Vungle_Ads.h"

namespace game {

Vungle_Ads::Vungle_Ads(AdsSequence& service) : AdNetworkAdapter(service, "Vungle") {}

void Vungle_Ads::init(const std::string& /*id*/, const std::string& /*placementId*/) {}

}  // namespace game
