/*
 * Only passes the service and network name to the adapter base.
 */
#include "ads/ChartboostInit.h"

namespace game {

ChartboostInit::ChartboostInit(AdsSequence& service) : AdNetworkAdapter(service, "Chartboost") {}

}  // namespace game
