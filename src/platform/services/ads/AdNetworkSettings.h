#pragma once
// How each house-ad network behaves on the desktop: content/ads/networks.json,
//
//   {"networks": [
//     {"name": "AdMob", "fillRate": 1, "loadDelay": 1.5, "failureRate": 0, "videoLength": 15,
//      "closableEarly": true, "closeDelay": 5,
//      "testUnits": {"interstitial": "...", "rewarded": "...", "banner": "..."}},
//     ...]}
//
// fillRate     chance that a load brings an ad, drawn when it answers (else "No fill"); a number, or
//              one per format: {"interstitial": 1, "rewarded": 0, "banner": 1} (absent ones 1)
// loadDelay    seconds of run time until a load answers
// failureRate  chance that showing a loaded ad fails (the ad is used up)
// videoLength  seconds a shown interstitial or rewarded video plays
// closableEarly whether the close button appears before the end, closeDelay seconds in
// testUnits    the unit ids the network publishes for test mode, by format
//
// Read when the engine starts (and at every Engine::Reset). A missing or broken file is
// logged once with what is wrong and every network gets the defaults above.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine::ads {

struct NetworkSettings {
    std::string name;
    float fillRate = 1.f;
    std::map<std::string, float> formatFillRate;  // by format name, over fillRate
    [[nodiscard]] float FillRate(const std::string& format) const {
        auto it = formatFillRate.find(format);
        return it == formatFillRate.end() ? fillRate : it->second;
    }
    float loadDelay = 1.5f;
    float failureRate = 0.f;
    float videoLength = 15.f;
    bool closableEarly = true;
    float closeDelay = 5.f;
    std::map<std::string, std::string> testUnits;  // "interstitial", "rewarded", "banner"
};

// Parses a settings document; false and *error (naming the JSON path) when it is not valid.
bool ParseNetworkSettings(const nlohmann::json& doc, std::vector<NetworkSettings>& out, std::string* error);

// Replaces the settings of this engine run (tests, tools); false changes nothing.
bool ConfigureNetworks(const nlohmann::json& doc, std::string* error = nullptr);
// Replaces the settings of one network for this engine run (tests).
void ConfigureNetwork(const NetworkSettings& settings);

}  // namespace engine::ads
