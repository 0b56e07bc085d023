/*
 * Builds a fresh request with the same settings for each load and starts it.
 */
#include "ads/AdRequest.h"

namespace game {

void LoadWithRequest(engine::ads::AdUnit& unit, const std::string& unitId) {
    engine::ads::AdRequest request;
    request.childDirected = false;
    request.extras["color_bg"] = "9B30FF";
    unit.Load(unitId, request);
}

}  // namespace game
