/*
 * Only passes the service and network name to the adapter base.
 */
#include "ads/FacebookInit.h"

namespace game {

FacebookInit::FacebookInit(AdsSequence& service) : AdNetworkAdapter(service, "Facebook Audience Network") {}

}  // namespace game
